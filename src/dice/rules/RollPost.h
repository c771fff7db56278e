#pragma once

// A roll made while the dice roller is set to a game goes to that game's
// chat: to every account in it, or, hidden, to the host alone.

#include "chat/rules/ChatRecords.h"
#include "dice/rules/Roll.h"

#include <QtCore/QJsonObject>

#include <cstdint>
#include <optional>

namespace vellane::dice {

// "17:,42:": each account that can be addressed in the game, once, in the
// order first met.
QString everyoneIn(const chat::Chatters& chatters, chat::RoomKey game);

struct RollPost {
    std::int64_t fromId = 0;                  // the signed-in account
    std::optional<std::int64_t> fromTokenId;  // the token that rolls
    std::int64_t gameId = 0;
    std::int64_t hostId = 0;  // the game's owner, from the local game row
    QString to;               // for a public roll: everyoneIn
    std::int64_t whichToken = 0;
    std::int64_t ts = 0;
};

QJsonObject rollPostBody(const Roll& roll, const RollPost& post);

}  // namespace vellane::dice
