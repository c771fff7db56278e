/*
 * Turns story entries and stat blocks into mail text and into two ways of sending it, a relay
 * request or a mailto link. planMail picks the count and the opening; storyMailText or
 * statsMailText puts the entries under an opening, and both end in finish, which adapts the
 * wording when num is 1. relayUrl and relayBody together carry one RelayMail, while mailLink turns
 * its HTML text back into plain text.
 */
#include "story/rules/StoryMail.h"

#include "story/rules/StoryEntry.h"

#include <QUrl>
#include <array>

namespace vellane::story {

namespace {

// The rows must stand in the order of StoryTool: toolInfo uses the enumerator as an index, and
// toolFromWhatStory casts the index back.
const std::array<ToolInfo, 4> kTools{{
    {"Character Names", core::PageKey::stName, 100, "Send Character Names",
     "Email yourself (or someone else) a list of character names for later use."},
    {"Town Names", core::PageKey::stTown, 100, "Send Town Names",
     "Email yourself (or someone else) a list of town names for later use."},
    {"Adventure Hooks", core::PageKey::stHook, 100, "Send Adventure Hooks",
     "Email yourself (or someone else) a list of ideas for later use."},
    {"Character Stat Rolls", core::PageKey::stStats, 10, "Send Character Stats",
     "Email yourself (or someone else) your stat rolls for later use."},
}};

const QString kStatRule = "<br>--------------------------------------<br>";

// A lone entry gets no number, and an empty list gives an empty string.
QString numbered(const QStringList& entries) {
    if (entries.size() < 2) return entries.join("<br>");
    QStringList lines;
    for (qsizetype i = 0; i < entries.size(); ++i) lines << QString::number(i + 1) + ". " + entries[i];
    return lines.join("<br>");
}

QString finish(const QString& opening, const QString& entries, int num) {
    QString text = opening + "<br><br>" + entries + "<br><br><br><br>";
    text.remove("++");
    // planMail writes "Here are the 1 town name" for a single entry; this makes it "Here is the
    // town name".
    if (num == 1) text.replace("are the 1", "is the");
    return text;
}

QString dieHtml(const QString& stored) {
    // The first four characters are the "low-" mark that StatRow::stored puts on the dropped die:
    // "low-2" becomes "(2)".
    return stored.startsWith("low-") ? "(" + stored.mid(4) + ")" : stored;
}

}  // namespace

const ToolInfo& toolInfo(StoryTool tool) {
    return kTools[static_cast<std::size_t>(tool)];
}

std::optional<StoryTool> toolFromWhatStory(const QString& whatStory) {
    for (std::size_t i = 0; i < kTools.size(); ++i)
        if (kTools[i].whatStory == whatStory) return static_cast<StoryTool>(i);
    return std::nullopt;
}

QString kindWords(StoryTool tool) {
    return toolInfo(tool).whatStory.toLower();
}

QString singularKind(const QString& kind) {
    for (const char* plural : {"names", "hooks", "rolls"})
        if (kind.endsWith(QLatin1String(plural))) return kind.chopped(1);
    return kind;
}

bool isEmailGood(const QString& address) {
    if (address.count('@') != 1) return false;
    // A full stop before the at sign does not count: "a.b@c" fails.
    return address.mid(address.indexOf('@') + 1).contains('.');
}

// runningCount matters only for a running list of names, towns or hooks; a random list takes its
// size from the tool's table row, and the latest stats roll counts as one.
MailPlan planMail(StoryTool tool, bool random, int runningCount) {
    const QString kind = kindWords(tool);
    MailPlan plan;
    QString further;
    if (random) {
        plan.count = toolInfo(tool).randomCount;
        plan.instruction =
            "Send " + QString::number(plan.count) + " unique " + kind + "\rto the email address above.";
        if (tool == StoryTool::Names)
            further = "<br>Any surnames filters that were applied are reflected in this list.";
    } else if (tool == StoryTool::Stats) {
        plan.count = 1;
        plan.instruction = "Send your latest stats roll\rto the email address above.";
    } else {
        plan.count = runningCount;
        plan.instruction = "Send your running list of " + kind + "\rto the email address above.";
    }
    const QString what = plan.count == 1 ? singularKind(kind) : kind;
    plan.opening = "Here are the " + QString::number(plan.count) + " " + what + " you requested." + further;
    return plan;
}

QString senderLines(const QString& userName, const QString& ownAddress, const QString& productUrl) {
    return "This message was sent to you by " + userName.toHtmlEscaped() + " using <a href=\"" +
           productUrl.toHtmlEscaped() +
           "\">the Vellane</a>.<br>Replying to this email will send a message to them at " +
           ownAddress.toHtmlEscaped() + ".<br><br>-----<br><br>";
}

bool isOwnAddress(const QString& recipient, const QString& ownAddress) {
    return recipient.toLower() == ownAddress.toLower();
}

QString statBlockHtml(const StatBlock& block) {
    QStringList rows;
    for (const StatRow& row : block) {
        const QStringList stored = row.stored();
        QString total = QString::number(row.total());
        // Pads a one-digit total on both sides, so that a 9 takes up room closer to that of a 12.
        if (total.size() == 1) total = "&nbsp;" + total + "&nbsp;";
        QStringList dice;
        // Takes the four dice only; the fifth stored value is the total, already shown in front.
        for (int i = 0; i < 4; ++i) dice << dieHtml(stored[i]);
        rows << "<b>" + total + "</b> &nbsp; - &nbsp; " + dice.join("&nbsp; &nbsp;");
    }
    return rows.join("<BR>");
}

QString mailedEntry(StoryTool tool, const QString& entry) {
    if (tool != StoryTool::Hooks) return entry;
    QStringList parts = entry.split(splitStr);
    // The last part of a hook is its plural flag. An entry without a separator has a single part
    // and is kept whole.
    if (parts.size() > 1) parts.removeLast();
    return parts.join(splitStr);
}

QString storyMailText(const QString& opening, const QStringList& entries, int num) {
    return finish(opening, numbered(entries), num);
}

QString statsMailText(const QString& opening, const std::vector<StatBlock>& blocks, int num) {
    QStringList parts;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        QString block = statBlockHtml(blocks[i]);
        // The rule goes between blocks, so the last block gets none.
        if (i + 1 < blocks.size()) block += "<BR>" + kStatRule;
        parts << block;
    }
    return finish(opening, parts.join("<br>"), num);
}

QString mailSubject(const QString& whatStory) {
    return "The Vellane: " + whatStory;
}

QByteArray relayUrl(const QString& base, const QString& code, const RelayMail& mail) {
    // Trailing slashes go first, so that a base ending in "/api/" also meets the "/api" test
    // below.
    QString root = base;
    while (root.endsWith('/')) root.chop(1);
    // The relay's base is the service's address; one given as the service's
    // API root ("…/api", as the other addresses are often written) would
    // otherwise ask for "/api/api/FWSMailer" and never reach it.
    if (root.endsWith(QLatin1String("/api"))) root.chop(4);
    const auto enc = [](const QString& v) { return QUrl::toPercentEncoding(v); };
    // The text parameter stays empty because relayBody carries the mail's text.
    return root.toUtf8() + "/api/FWSMailer?code=" + enc(code) + "&recipient=" + enc(mail.recipient) +
           "&subject=" + enc(mail.subject) + "&text=&replyTo=" + enc(mail.replyTo);
}

QByteArray relayBody(const RelayMail& mail) {
    return "<HTML>" + mail.text.toUtf8() + "</HTML>";
}

QString mailLink(const RelayMail& mail) {
    QString body = mail.text;
    // Raw line breaks must become blanks before the tags become line breaks; the other way round,
    // the breaks made from "<br>" would be lost.
    body.replace('\r', ' ').replace('\n', ' ');
    body.replace("<br>", "\n").replace("<BR>", "\n").replace("&nbsp;", " ");
    // Tags are handled before the entities are turned back, so that a "<b>" the user typed,
    // escaped until then, is not removed as markup.
    body.remove("<b>").remove("</b>");
    // A mail program shows the link's text as it stands: the names escaped
    // for the HTML mail read as typed again ("&amp;" last, so that an
    // escaped "&lt;" that the user typed stays as typed).
    body.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
    const auto enc = [](const QString& v, const QByteArray& keep = {}) {
        return QString::fromLatin1(QUrl::toPercentEncoding(v, keep));
    };
    // The at sign of the recipient is kept as it is; in the subject and body it is escaped like
    // other reserved characters.
    return "mailto:" + enc(mail.recipient, "@") + "?subject=" + enc(mail.subject) + "&body=" + enc(body);
}

}  // namespace vellane::story
