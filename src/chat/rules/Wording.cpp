/*
 * Turns a chat record into the words a reader sees. recipientsText picks a raw name string, swaps
 * in wording for the viewer or the speaker, and sends it through splitRecipients and joinNames.
 * popupLines uses that line for speech and makes its own split of the text for rolls. No state is
 * kept between calls.
 */
#include "chat/rules/Wording.h"

#include "storage/Text.h"

#include <QtCore/QRegularExpression>

namespace vellane::chat {

QStringList splitRecipients(const QString& names) {
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A comma at the very end splits too, so "Ann," gives "Ann" and an empty name.
        const bool splits = names[i] == ',' && (i + 1 >= names.size() || names[i + 1] != ' ');
        if (splits) {
            out << current;
            current.clear();
        } else {
            current += names[i];
        }
    }
    out << current;
    return out;
}

QString joinNames(const QStringList& names) {
    if (names.size() <= 1) return names.value(0);
    if (names.size() == 2) return names[0] + " and " + names[1];
    return names.sliced(0, names.size() - 1).join(", ") + ", and " + names.last();
}

QString replaceWholeWord(QString text, const QString& word, const QString& replacement) {
    // The lookarounds consume nothing, so the characters beside the word stay, and the Unicode
    // option counts accented letters as part of a word.
    const QRegularExpression whole("(?<![\\w])" + QRegularExpression::escape(word) + "(?![\\w])",
                                   QRegularExpression::UseUnicodePropertiesOption);
    return text.replace(whole, replacement);
}

QString recipientsText(const ChatRecord& record, const Viewer& viewer) {
    QString r = record.toTokenName.value_or(record.toAccount);
    if (r.isEmpty() && record.toAll) r = QStringLiteral("the group");
    if (r == viewer.userName) r = QStringLiteral("YOU");
    if (r == record.fromTokenName) r = QStringLiteral("themselves");
    // Added before the split, the mark lands on the last name: "Ann,Bob" becomes "Ann and
    // Bob(secretly),".
    if (record.secret) r += QStringLiteral("(secretly)");
    return joinNames(splitRecipients(r)) + ",";
}

std::optional<PopupLines> popupLines(const ChatRecord& record, const Viewer& viewer) {
    if (record.verb.isEmpty() || record.fromId == viewer.account) return std::nullopt;
    PopupLines p;
    if (record.isRoll()) {
        // The first blank parts total from remainder: "17 maximum" gives big "17" and second
        // "maximum". Without a blank the whole text is the total.
        const auto blank = record.text.indexOf(' ');
        p.roll = true;
        p.big = blank < 0 ? record.text : record.text.left(blank);
        p.second = blank < 0 ? QString() : record.text.mid(blank + 1);
        p.first = replaceWholeWord(record.fromTokenName + " rolled", "You", "YOU");
        p.starburst = p.second.contains(QStringLiteral("maximum"));
    } else {
        p.first = record.fromTokenName + " " + record.verb + " " + recipientsText(record, viewer);
        p.big = record.text;
    }
    p.first = replaceWholeWord(p.first, "the group", "the Group");
    p.first = storage::unDBizeText(p.first);
    p.big = storage::unDBizeText(p.big);
    p.second = storage::unDBizeText(p.second);
    return p;
}

}  // namespace vellane::chat
