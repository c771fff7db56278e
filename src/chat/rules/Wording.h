#pragma once

// How the chat words who spoke to whom: the recipients line of a bubble and
// of the new-message popup, and the popup's three lines.

#include "chat/rules/ChatRecords.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace vellane::chat {

// Names split at each "," that no blank follows: "Sir Bors, the Bold" stays
// one name, "Ann,Bob" is two.
QStringList splitRecipients(const QString& names);

// "A", "A and B", "A, B, and C".
QString joinNames(const QStringList& names);

// Every occurrence of `word` standing as a word of its own becomes
// `replacement`; inside a longer word it stays.
QString replaceWholeWord(QString text, const QString& word, const QString& replacement);

struct Viewer {
    std::int64_t account = 0;
    QString userName;
};

// The recipients as a line shows them, ending in ",": "YOU(secretly),".
QString recipientsText(const ChatRecord& record, const Viewer& viewer);

struct PopupLines {
    QString first;   // who said it to whom, or who rolled
    QString big;     // the message, or the roll's total
    QString second;  // the rest of a roll
    bool roll = false;
    bool starburst = false;
};

// The popup for the newest record of the open game; none for the user's own
// message or a record without a verb.
std::optional<PopupLines> popupLines(const ChatRecord& record, const Viewer& viewer);

}  // namespace vellane::chat
