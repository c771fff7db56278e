/*
 * Puts together the sentence of a bubble from a chat record. bubbleInfoLine starts with the
 * decoded sender, adds the verb and, unless it is a roll, the joined recipients with a closing
 * comma. The later replacements look for a name followed by a comma, so that comma must be in
 * place before they run.
 */
#include "chat/rules/BubbleWords.h"

#include "storage/Text.h"

namespace vellane::chat {

namespace {
// Replaces the first occurrence only.
bool replaceFirst(QString& text, const QString& what, const QString& with, qsizetype from = 0) {
    const auto at = text.indexOf(what, from);
    if (at < 0) return false;
    text.replace(at, what.size(), with);
    return true;
}
}  // namespace

QString bubbleSender(const ChatRecord& record, const Viewer& viewer) {
    QString sender = storage::unDBizeText(record.fromTokenName);
    if (record.fromId && *record.fromId == viewer.account) sender += QStringLiteral(" (YOU)");
    return sender;
}

QString bubbleRecipients(const ChatRecord& record) {
    // The account text steps in only when there is no token name at all; an empty token name stays
    // empty.
    QString to = storage::unDBizeText(record.toTokenName.value_or(record.toAccount));
    // A message to everyone in the game names nobody in particular.
    if (to.isEmpty() && record.toAll) return QStringLiteral("the Group");
    to.replace(QStringLiteral("(You)"), QStringLiteral("(YOU)"));
    if (to == QLatin1String("the group")) to = QStringLiteral("the Group");
    // A name such as "Sir Bors, the Bold" keeps its comma.
    return joinNames(splitRecipients(to));
}

QString bubbleInfoLine(const ChatRecord& record, const Viewer& viewer, const QStringList& speakNames) {
    const QString sender = bubbleSender(record, viewer);
    QString line = sender + " " + record.verb;
    if (!record.verb.startsWith(QLatin1String(kRollVerb))) line += " " + bubbleRecipients(record) + ",";

    // The viewer among the recipients.
    if (!replaceFirst(line, " " + viewer.userName + ",", QStringLiteral(" YOU,"), sender.size())) {
        // Names are tried only when the account's own name was not found. The search starts behind
        // the sender, so a sender of the same name stays as written.
        for (const QString& name : speakNames)
            replaceFirst(line, " " + name + ",", QStringLiteral(" YOU,"), sender.size());
    }
    replaceFirst(line, QStringLiteral(" You,"), QStringLiteral(" YOU,"));
    replaceFirst(line, QStringLiteral("You,"), QStringLiteral("YOU,"));

    // Another player talking to himself.
    const bool own = record.fromId && *record.fromId == viewer.account;
    // "Ilsa asks Ilsa," has its match at index 9, behind the sender's 4 letters, and becomes "Ilsa
    // asks themself,".
    if (!own) replaceFirst(line, " " + sender + ",", QStringLiteral(" themself,"), sender.size());

    if (record.secret) {
        // "Ilsa asks YOU," becomes "Ilsa asks YOU (secretly),"; a line without a comma stays
        // unmarked.
        const auto comma = line.lastIndexOf(',');
        if (comma >= 0) line.insert(comma, QStringLiteral(" (secretly)"));
    }
    return line;
}

QString greetingText(RoomKey room, const QString& gameName) {
    if (room == 0) return QStringLiteral("Welcome to your general chat.");
    // Decoding comes after the insertion, so a game name in stored form is decoded too.
    return storage::unDBizeText(
        QStringLiteral("Herein are the messages associated with the game so named <GN>.")
            .replace(QStringLiteral("<GN>"), gameName));
}

}  // namespace vellane::chat
