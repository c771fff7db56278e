#pragma once

#include <QString>
#include <QStringList>

namespace vellane::story {

// Every generated name, town and hook is one text of parts joined by this
// separator; no word list entry holds a "+".
inline constexpr QLatin1StringView splitStr{"++"};

QStringList entryParts(const QString& entry);

// What a name or town entry shows: all its parts joined with nothing between.
QString shownText(const QString& entry);
// What a hook entry shows: its first three parts; the plural flag is not shown.
QString shownHookText(const QString& entry);

// True when the first character, in lower case, is one of a, e, i, o, u.
bool startsWithVowel(const QString& word);

// Hooks show on two lines: carriage returns become blanks, a line break goes
// in place of the blank after word ceil(n / 2) of n, and double blanks are
// reduced to one.
QString splitIntoTwoLines(const QString& text);

// The text with its first character in upper case.
QString capitalised(QString text);

}  // namespace vellane::story
