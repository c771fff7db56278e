/*
 * Counts a user's invitations and other named games from the service's answer, and turns the
 * counts into an icon look and at most one action for the screens. A check enters through
 * checkInviteChatStatus, stores fresh counts in counts_, waits until the icon is ready, and only
 * then has decideInvites compare them with what the screens show. The counts stay between checks,
 * because a change is found by comparing the last amount with the new one.
 */
#include "games/InvitationCheck.h"

#include <algorithm>

namespace vellane::games {

using namespace std::chrono_literals;

// A pending invite wins over a name, so a game is counted once at most. A game with neither still
// gives its id, since the missing-game test needs the whole list.
InviteCounts countInvites(const std::vector<GameRecord>& records) {
    InviteCounts c;
    for (const GameRecord& r : records) {
        c.ids.push_back(r.id);
        if (r.pendingInvite)
            ++c.invitations;
        else if (r.named)
            ++c.otherGames;
    }
    return c;
}

CheckOutcome decideInvites(CheckCounts& counts, const CheckView& view,
                           const std::optional<std::vector<std::int64_t>>& listed) {
    CheckOutcome out;
    // Saved before the new amount is written, so the two can differ below: with newInviteAmt at 2
    // and pI at 3, old becomes 2 and new 3, and an open game room is reopened.
    counts.oldInviteAmt = counts.newInviteAmt;
    if (counts.pI > 0) {
        out.icon = {2, true};
        counts.newInviteAmt = counts.pI;
    } else if (counts.oG > 0) {
        out.icon = {2, false};
        counts.openGameAmt = counts.oG;
    }
    auto unlisted = [&](std::int64_t id) {
        // Without a list this is false for every id; with an empty list it is true for every id.
        return listed && std::find(listed->begin(), listed->end(), id) == listed->end();
    };
    bool slideMissing = false;
    for (std::int64_t id : view.gamesOnSlides)
        if (unlisted(id)) {
            slideMissing = true;
            if (id == view.prevGameId) out.forgetBuiltGame = true;
        }
    const bool onRoom = view.currentPage == core::PageKey::gameRoom;
    if (onRoom && counts.oldInviteAmt != counts.newInviteAmt) {
        out.action = CheckAction::ReopenGameRoom;
    } else if (onRoom && slideMissing) {
        out.forgetBuiltGame = true;
        counts.newInviteAmt = --counts.oldInviteAmt;
        out.action = CheckAction::ReopenGameRoom;
    } else if ((view.currentPage == core::PageKey::gameActual ||
                view.currentPage == core::PageKey::gameTitlePage) &&
               unlisted(view.currentGameId) && !view.gameGoneShowing) {
        out.action = CheckAction::GameGone;
    }
    return out;
}

InvitationCheck::InvitationCheck(net::ServiceSend send, std::function<std::int64_t()> currentUser,
                                 CheckHooks hooks, io::Scheduler* scheduler)
    : send_(std::move(send)),
      currentUser_(std::move(currentUser)),
      hooks_(std::move(hooks)),
      scheduler_(scheduler ? scheduler : &io::applicationClock()) {}

InvitationCheck::~InvitationCheck() {
    *alive_ = false;
}

void InvitationCheck::reset() {
    counts_ = {};
}

void InvitationCheck::checkInviteChatStatus(bool doRest) {
    if (!doRest) {
        if (counts_.pI > 0) --counts_.pI;
        return decideWhenIconExists(std::nullopt);
    }
    const std::int64_t user = currentUser_();
    if (user == 0) return decideWhenIconExists(std::nullopt);
    // The answer may come after this object is gone, so the flag is tested before any member is
    // touched.
    std::weak_ptr<bool> alive = alive_;
    send_({.page = QStringLiteral("accounts/%1/games").arg(user),
           .success =
               [this, alive](const net::RestReply& r) {
                   if (!alive.lock() || !*alive.lock()) return;
                   // An answer that is no list of games changes nothing.
                   const auto list = gameListFrom(r.status, r.body);
                   if (!list) return;
                   const InviteCounts c = countInvites(*list);
                   counts_.pI = c.invitations;
                   counts_.oG = c.otherGames;
                   decideWhenIconExists(c.ids);
               },
           .loadingOverlay = false,
           .turnLoadingOff = false,
           .tag = QStringLiteral("inviteCheck")});
}

void InvitationCheck::decideWhenIconExists(const std::optional<std::vector<std::int64_t>>& listed) {
    if (!hooks_.iconReady()) {
        std::weak_ptr<bool> alive = alive_;
        // The list is captured by value to last through repeated waits. The view is read only once
        // the icon is ready, so the decision rests on the screens of that moment.
        scheduler_->after(100ms, [this, alive, listed] {
            if (auto a = alive.lock(); a && *a) decideWhenIconExists(listed);
        });
        return;
    }
    hooks_.apply(decideInvites(counts_, hooks_.view(), listed));
}

}  // namespace vellane::games
