/*
 * Draws a roll, remembers it with its roller for later display, and passes it to the game's chat
 * if there is a game. Saving the sets comes last and does not depend on whether the roll was
 * posted.
 */
#include "dice/DiceRoller.h"

#include "chat/ChatStore.h"
#include "dice/DiceSetStore.h"
#include "dice/rules/RollPost.h"

namespace vellane::dice {

DiceRoller::DiceRoller(DiceRollerOptions options) : options_(std::move(options)) {}

// The result refers to last_, so it holds only until the next roll or forgetLastRoll.
const Roll& DiceRoller::clickRollIt(const RolledSet& set, const Roller& roller) {
    newestChatRoom_ = roller.gameId;
    last_ = roll(set, options_.random);
    lastRoller_ = rollerName(roller.selectedToken, roller.tokenLabel);
    if (roller.gameId >= 0) post(*last_, roller, lastRoller_);
    if (options_.sets) options_.sets->saveDSValues();
    return *last_;
}

void DiceRoller::post(const Roll& roll, const Roller& roller, const QString& name) {
    RollPost post{.fromId = options_.currentUser(),
                  .fromTokenId = roller.selectedToken == -1 ? std::nullopt : std::optional(roller.tokenDbId),
                  .gameId = roller.gameId,
                  .whichToken = roller.selectedToken == -1 ? 0 : copyNumber(name)};
    // A hidden roll carries the host's id and needs no list of chatters, so it goes out at once.
    if (!roll.set.visible) {
        post.hostId = roller.hostId;
        post.ts = options_.now();
        options_.chat->postRoll(rollPostBody(roll, post));
        return;
    }
    // The recipients may have to be fetched first, so the lambda keeps its own copies of the roll
    // and the post. The time is taken when the message is sent, not when the dice fall.
    auto send = [this, roll, post]() mutable {
        post.to = everyoneIn(options_.chat->chatters(), post.gameId);
        post.ts = options_.now();
        options_.chat->postRoll(rollPostBody(roll, post));
    };
    if (options_.chat->chatters().fetched)
        send();
    else
        options_.chat->fetchChatters(send);
}

}  // namespace vellane::dice
