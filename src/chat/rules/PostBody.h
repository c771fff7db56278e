#pragma once

// What the composer sends: the body of a chat post, from who speaks, to
// whom, and how.

#include "chat/rules/ChatRecords.h"

#include <QtCore/QJsonObject>

#include <variant>
#include <vector>

namespace vellane::chat {

inline constexpr std::int64_t kHostSelf = -99;  // the game's owner as himself

// Everyone offered in the composer's current mode, or the ones chosen.
struct WholeGroup {
    std::vector<Chatter> offered;
};
struct Chosen {
    std::vector<Chatter> recipients;  // in the order chosen
};

struct Composed {
    std::int64_t fromId = 0;
    std::int64_t fromTokenId = 0;  // kHostSelf, a token's id, or the account entry's tokenId
    std::variant<WholeGroup, Chosen> to;
    RoomKey room = 0;
    bool secret = false;
    QString verb;
    QString text;  // as typed
    std::int64_t ts = 0;
};

// "12:,57:" for the group (each account once); "12:4,57:0" for those chosen.
QString toList(const std::variant<WholeGroup, Chosen>& to);

QJsonObject chatPostBody(const Composed& c);

// A secret is for chosen ears: the whole group cannot be whispered to.
inline bool canBeSecret(const std::variant<WholeGroup, Chosen>& to) {
    return std::holds_alternative<Chosen>(to);
}

}  // namespace vellane::chat
