#pragma once

// The invitation check: keeps the game-room icon telling whether
// invitations wait or games exist, reopens the game room when its list
// changed under it, and tells a user inside a game that the game is gone.

#include "core/hooks/RequiredHooks.h"
#include "core/pages/PageKey.h"
#include "games/GameRecord.h"
#include "net/ServiceCall.h"
#include "platform/io/Scheduler.h"

#include <memory>

namespace vellane::games {

inline const QString kGameGoneText = QStringLiteral(
    "Apparently, this game no longer exists. Were you to remain, your character would be relegated to an "
    "eternal "
    "oblivion.");

struct InviteCounts {
    int invitations = 0;  // pI
    int otherGames = 0;   // oG: named games that are not invitations
    std::vector<std::int64_t> ids;
};
InviteCounts countInvites(const std::vector<GameRecord>& records);

// The icon: frame 1 plain, frame 2 with a badge whose count shows only for
// invitations.
struct IconLook {
    int frame = 1;
    bool countShown = false;
    bool operator==(const IconLook&) const = default;
};

enum class CheckAction { None, ReopenGameRoom, GameGone };

// What the check reads of the screens.
struct CheckView {
    std::optional<core::PageKey> currentPage;
    std::vector<std::int64_t> gamesOnSlides;  // currentGIds
    std::int64_t currentGameId = 0;
    std::int64_t prevGameId = 0;
    bool gameGoneShowing = false;  // gameDeletedMsgUp
};

struct CheckOutcome {
    IconLook icon;
    CheckAction action = CheckAction::None;
    bool forgetBuiltGame = false;  // prevGameId = 0: the next game is built afresh
};

// The counters that outlive one check.
struct CheckCounts {
    int pI = 0;
    int oG = 0;
    int newInviteAmt = 0;
    int oldInviteAmt = 0;
    int openGameAmt = 0;
};

// Decides from the counts. Only a fresh list of the service (`listed`) can
// tell that a game is gone; a check without one judges the icon alone.
CheckOutcome decideInvites(CheckCounts& counts, const CheckView& view,
                           const std::optional<std::vector<std::int64_t>>& listed);

struct CheckHooks {
    std::function<bool()> iconReady;
    std::function<CheckView()> view;
    std::function<void(const CheckOutcome&)> apply;

    // The game pages wire every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "CheckHooks", iconReady, view, apply);
    }
};

class InvitationCheck {
public:
    InvitationCheck(net::ServiceSend send, std::function<std::int64_t()> currentUser, CheckHooks hooks,
                    io::Scheduler* scheduler = nullptr);
    ~InvitationCheck();
    const CheckHooks& hooks() const { return hooks_; }

    // With `doRest`, asks the service for the list of games; without, counts
    // one invitation fewer (enter was pressed on a title page).
    void checkInviteChatStatus(bool doRest = true);
    const CheckCounts& counts() const { return counts_; }
    // Leaving a game lowers the counts that the icon stands for.
    CheckCounts& counts() { return counts_; }
    void reset();

private:
    void decideWhenIconExists(const std::optional<std::vector<std::int64_t>>& listed);

    net::ServiceSend send_;
    std::function<std::int64_t()> currentUser_;
    CheckHooks hooks_;
    io::Scheduler* scheduler_;
    CheckCounts counts_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::games
