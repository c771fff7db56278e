#pragma once

// What the composer offers: the names the user may speak under and the
// recipients, in "Tokens" or "Accounts" mode, and the preview of the
// sentence that the bubble will carry.

#include "chat/rules/ChatRecords.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <vector>

namespace vellane::chat {

enum class ShowWhich { Tokens, Accounts };

// One name offered, with the chatters entry it stands for.
struct Offered {
    QString name;  // decoded, as shown
    Chatter chatter;
};

struct ComposerInput {
    const std::vector<Chatter>* to = nullptr;
    const std::vector<Chatter>* from = nullptr;
    std::vector<std::int64_t> ownTokens;  // ids of the user's Tokens rows
    bool ownsGame = false;
    std::int64_t account = 0;  // the signed-in account
    QString userName;
};

// In "Tokens" mode the tokens of other accounts and the user's own designs,
// each name once; in "Accounts" mode every account.
std::vector<Offered> recipientsFor(ShowWhich mode, const ComposerInput& in);
// "Tokens": the owner first as himself (-99), then his tokens in the game;
// "Accounts": his account entries.
std::vector<Offered> speakersFor(ShowWhich mode, const ComposerInput& in);

inline const QString kChatAll = QStringLiteral("--->the Group<---");

// "Zed whispers to Ilsa and Corwin (secretly),"; `chosen` empty for the group.
QString previewLine(const QString& speaker, const QString& verb, const QStringList& chosen, bool secret);

// The fourteen verbs, in the order the arrows step through them.
const QStringList& chatVerbs();
// The placeholders of the message field.
const QStringList& defaultChatMsg();

// Pages of recipient slots: "Page 2 of 3"; the page count for a list.
int pageCount(std::size_t recipients, int perPage);
// A page step that wraps at both ends.
int stepPage(int page, int step, int pages);

}  // namespace vellane::chat
