#pragma once

// The records of the chat as the service sends them, and the answers that
// carry them: rooms keyed by game id, and who can talk in each room.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vellane::chat {

inline constexpr const char* kRollVerb = "rolled";

struct ChatRecord {
    std::int64_t id = 0;
    std::int64_t gameId = 0;
    std::optional<std::int64_t> fromId;  // none for the greeting placeholder
    QString fromTokenName;               // may carry the stored form of ' and &
    std::int64_t fromTokenId = 0;
    QString fromAccount;
    bool fromDM = false;
    std::optional<QString> toTokenName;  // none when addressed to accounts
    QString toAccount;
    bool toAll = false;
    bool secret = false;  // "private" on the wire
    QString verb;
    QString text;
    std::int64_t timestamp = 0;
    std::int64_t addedToDB = 0;
    std::optional<QString> tType;  // none: spoken without a token
    // The sender's token look, as stored for tokens.
    std::int64_t pColor = 0, iColor = 0, rColor = 0, rStyle = 0, rTexture = 0, rRotation = 0;
    QString tIcon;

    bool isRoll() const { return verb == QLatin1String(kRollVerb); }
    static ChatRecord fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
};

using RoomKey = std::int64_t;  // a game id; 0 is the general chat

// Game id to its records, oldest first, in the order the answer names them.
using ChatAnswer = std::vector<std::pair<RoomKey, std::vector<ChatRecord>>>;
// None when the text is no chat answer (an error body, not JSON).
std::optional<ChatAnswer> readChatAnswer(const QByteArray& body);

struct Chatter {
    std::optional<QString> tokenName;  // none: the account itself
    std::int64_t tokenId = 0;
    std::int64_t accountId = 0;  // "to" entries only
    QString accountName;
};

struct Chatters {
    std::map<RoomKey, std::vector<Chatter>> to;
    std::map<RoomKey, std::vector<Chatter>> from;
    bool fetched = false;
};
std::optional<Chatters> readChatters(const QByteArray& body);

}  // namespace vellane::chat
