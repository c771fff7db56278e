/*
 * Splits stored entries at splitStr and shapes their text for display; the other story rules build
 * on these helpers.
 */
#include "story/rules/StoryEntry.h"

namespace vellane::story {

QStringList entryParts(const QString& entry) {
    return entry.split(splitStr);
}

QString shownText(const QString& entry) {
    return entryParts(entry).join(QString());
}

QString shownHookText(const QString& entry) {
    return entryParts(entry).mid(0, 3).join(QString());
}

bool startsWithVowel(const QString& word) {
    return !word.isEmpty() && QStringLiteral("aeiou").contains(word.front().toLower());
}

QString splitIntoTwoLines(const QString& text) {
    QString flat = text;
    flat.replace(u'\r', u' ');
    const QStringList words = flat.split(u' ');
    // Five words break after the third. For a single word this gives 1, an index the loop never
    // reaches, so no break is added. Neighbouring blanks yield empty words, which count too.
    const qsizetype breakAfter = (words.size() + 1) / 2;
    QString lines;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0) lines += i == breakAfter ? u'\r' : u' ';
        lines += words[i];
    }
    while (lines.contains(QLatin1String("  "))) lines.replace(QLatin1String("  "), QLatin1String(" "));
    return lines;
}

QString capitalised(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

}  // namespace vellane::story
