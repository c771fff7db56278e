#pragma once

// A press on a set line's roll button: the dice are drawn, the roll goes to
// the game's chat when the dice roller is set to a game, and the shown sets
// are saved.

#include "dice/rules/Roll.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace vellane::chat {
class ChatStore;
}

namespace vellane::dice {

class DiceSetStore;

// Who rolls, and where.
struct Roller {
    std::int64_t gameId = -2;         // a game id, or -1 / -2 off a game
    std::int64_t selectedToken = -1;  // the placement row, -1 for none
    std::int64_t tokenDbId = -1;      // its Tokens id
    QString tokenLabel;               // its tray label or display name
    std::int64_t hostId = -1;         // the game's host, as the service named it
};

struct DiceRollerOptions {
    DiceSetStore* sets = nullptr;
    chat::ChatStore* chat = nullptr;
    RandomRange random;
    std::function<std::int64_t()> now;
    std::function<std::int64_t()> currentUser;
};

class DiceRoller {
public:
    explicit DiceRoller(DiceRollerOptions options);

    // Rolls the set; gives the roll, which the page and the overlay show.
    const Roll& clickRollIt(const RolledSet& set, const Roller& roller);

    // The last roll, for the view-again control; none before a roll and
    // after the page showed a new set list.
    const std::optional<Roll>& lastRoll() const { return last_; }
    const QString& lastRoller() const { return lastRoller_; }
    void forgetLastRoll() { last_.reset(); }

    // The room that the chat prefers when it next opens.
    std::int64_t newestChatRoom() const { return newestChatRoom_; }

private:
    void post(const Roll& roll, const Roller& roller, const QString& name);

    DiceRollerOptions options_;
    std::optional<Roll> last_;
    QString lastRoller_;
    std::int64_t newestChatRoom_ = 0;
};

}  // namespace vellane::dice
