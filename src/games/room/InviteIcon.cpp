// The invitation check on screen: the right bar's game-room icon with its
// badge, reopening the room, and the notice that the game shown is gone.

#include "games/room/GamePages.h"

#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "platform/stage/Stage.h"
#include "shell/Shell.h"

namespace vellane::games {

// Walks down from the bar to the icon by name and gives null as soon as a step is absent. The bar
// may not be on screen, so callers test the result.
stage::ClipPtr GamePages::gameRoomIcon() const {
    const auto& bar = shell_.rightBar().clip();
    if (!bar) return nullptr;
    auto parchment = std::dynamic_pointer_cast<stage::Clip>(bar->find("parchment"));
    auto column = parchment ? std::dynamic_pointer_cast<stage::Clip>(parchment->find("rb")) : nullptr;
    return column ? std::dynamic_pointer_cast<stage::Clip>(column->find("RB_gameRoom")) : nullptr;
}

// The frame is set even when the icon has no badge. The number comes from the check's current
// counts, not from the look passed in.
void GamePages::showIcon(const IconLook& look) {
    auto icon = gameRoomIcon();
    if (!icon) return;
    icon->gotoAndStop(look.frame);
    auto badge = std::dynamic_pointer_cast<stage::Clip>(icon->find("numberOf"));
    if (!badge) return;
    badge->setVisible(look.countShown);
    if (auto count = std::dynamic_pointer_cast<stage::TextField>(badge->find("txt")))
        count->setText(QString::number(check_.counts().newInviteAmt));
}

void GamePages::invitationTapped() {
    auto& counts = check_.counts();
    // Guarded so that the count cannot fall below zero. Going from 2 to 1 ends at the next line;
    // going from 1 to 0, or starting at 0, continues to the icon.
    if (counts.newInviteAmt > 0) --counts.newInviteAmt;
    if (counts.newInviteAmt > 0) return;
    if (auto icon = gameRoomIcon()) {
        icon->gotoAndStop(2);
        if (auto badge = icon->find("numberOf")) badge->setVisible(false);
    }
}

void GamePages::applyCheck(const CheckOutcome& outcome) {
    showIcon(outcome.icon);
    // Done before the action, so the built game is already forgotten when the room reopens or the
    // notice appears.
    if (outcome.forgetBuiltGame) play_.open.forgetBuiltGame();
    switch (outcome.action) {
        case CheckAction::None:
            break;
        case CheckAction::ReopenGameRoom:
            tapGameRoomIcon();
            break;
        case CheckAction::GameGone:
            showGameGone();
            break;
    }
}

// Runs the click the right bar holds for its icon, so the user lands where a real tap would lead.
// If no entry has one, the room page is set up directly.
void GamePages::tapGameRoomIcon() {
    for (const auto& entry : shell_.rightBar().rbIcons)
        if (entry.icon == QLatin1String("RB_gameRoom") && entry.click) return entry.click();
    shell_.setUpPage(core::PageKey::gameRoom);
}

void GamePages::showGameGone() {
    shownGameGone.notify();
    // Whatever drag is under way ends where the pointer is.
    auto& stage = shell_.context().stage;
    stage.pointerUp(stage.root()->mousePosition());
    // The dialog's button and a click on the overlay share one answer. The first to arrive lowers
    // this flag, and a second one then returns without doing anything.
    gameDeletedMsgUp = true;
    std::weak_ptr<bool> alive = alive_;
    auto answer = [this, alive] {
        if (!alive.lock() || !gameDeletedMsgUp) return;
        gameDeletedMsgUp = false;
        // The registry needs the handler that was registered, which is why it is kept in
        // goneHandler_.
        if (auto overlay = shell_.overlay().clip(); overlay && goneHandler_)
            shell_.context().registry.removeEL(overlay, stage::EventType::Click, *goneHandler_);
        goneHandler_.reset();
        // The game is gone: the icon leads to the room, not back into it.
        shell_.rightBar().leadToRoom(net::MapUse::Game);
        shell_.overlay().removeCancelOverlay();
        // Must follow leadToRoom, because the tap runs whatever click the icon holds at that
        // moment.
        tapGameRoomIcon();
    };
    shell_.dialog("Game Room", kGameGoneText, {.addListener = false, .btnTxt = "Leave Game"}, answer);
    goneHandler_ = std::make_unique<stage::Handler>(answer);
    shell_.context().registry.addEL(shell_.overlay().clip(), stage::EventType::Click, *goneHandler_,
                                    "gameGoneAnswer");
}

}  // namespace vellane::games
