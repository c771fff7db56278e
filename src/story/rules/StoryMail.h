#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/pages/PageKey.h"
#include "story/rules/StatRolls.h"

namespace vellane::story {

// The four story tools, as the pages and the mail know them.
enum class StoryTool { Names, Towns, Hooks, Stats };

struct ToolInfo {
    QString whatStory;   // "Character Names" ...
    core::PageKey page;  // the tool's page
    int randomCount;     // entries of a random list
    QString mailTitle;   // the e-mail page's bottom-bar title and message
    QString mailMessage;
};

const ToolInfo& toolInfo(StoryTool tool);
std::optional<StoryTool> toolFromWhatStory(const QString& whatStory);

// The tool's kind in running text: "character names", "town names" ...
QString kindWords(StoryTool tool);
// The kind with its last word singular: "town name", "adventure hook".
QString singularKind(const QString& kind);

// One at sign, and a full stop somewhere after it; nothing is trimmed.
bool isEmailGood(const QString& address);

// What the e-mail page says and sends for the chosen list.
struct MailPlan {
    int count = 0;
    QString instruction;
    QString opening;  // HTML
};
MailPlan planMail(StoryTool tool, bool random, int runningCount);

// The lines in front of a mail to somebody else. The user's name and address
// are written as HTML text, never as markup.
QString senderLines(const QString& userName, const QString& ownAddress, const QString& productUrl);
bool isOwnAddress(const QString& recipient, const QString& ownAddress);

// One mailed stat block: six rows, the dropped die in brackets.
QString statBlockHtml(const StatBlock& block);

// The mail's text (without the HTML wrapper): the opening, the entries
// numbered when there are two or more, every "++" removed.
QString storyMailText(const QString& opening, const QStringList& entries, int num);
// The same for stat blocks, joined by rows of hyphens.
QString statsMailText(const QString& opening, const std::vector<StatBlock>& blocks, int num);
// A name, town or hook entry as mailed: a hook's number flag is left out.
QString mailedEntry(StoryTool tool, const QString& entry);

QString mailSubject(const QString& whatStory);

struct RelayMail {
    QString recipient;
    QString subject;
    QString text;
    QString replyTo;
};
// The relay's address with its query, each value escaped; `base` may end in "/".
QByteArray relayUrl(const QString& base, const QString& code, const RelayMail& mail);
QByteArray relayBody(const RelayMail& mail);
// The mail link that the system's mail program takes when the relay fails;
// the recipient, subject and text are escaped, the text's markup turned into
// line breaks and blanks.
QString mailLink(const RelayMail& mail);

}  // namespace vellane::story
