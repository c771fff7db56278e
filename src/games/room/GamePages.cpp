/*
 * Builds the game room, the game set-up and the invitation check on one set of services and ties
 * them to the shell. The set-up reports its progress through signals, which are turned here into
 * blockers, dialogs and the loading overlay, up to the moment a game is entered. The invitation
 * check pulls its view of the pages through hooks and hands back an outcome to apply. Signing out
 * clears the user's state but keeps this wiring for the next user.
 */
#include "games/room/GamePages.h"

#include "core/play/PlayState.h"
#include "games/room/RoomVisit.h"
#include "shell/Random.h"
#include "shell/Shell.h"

namespace vellane::games {

// The parameter is moved into `services_` first, so the parts after it must read the member and
// not the emptied parameter. This rests on the order of the fields in the class, not on the order
// written here.
GamePages::GamePages(shell::Shell& shell, core::PlayState& play, fws::RandomSource& random,
                     GamePagesServices services)
    : shell_(shell),
      play_(play),
      random_(random),
      services_(std::move(services)),
      room_(services_.db,
            {.now = services_.now, .send = services_.send, .currentUser = services_.currentUser}),
      setup_(services_.db, {.now = services_.now,
                            .send = services_.send,
                            .currentUser = services_.currentUser,
                            .currentUserName = services_.currentUserName}),
      check_(services_.send, services_.currentUser,
             CheckHooks{.iconReady = [this] { return gameRoomIcon() != nullptr; },
                        .view =
                            [this] {
                                // Read when the check asks, not at construction: `currentGIds_` is
                                // declared after `check_` and does not exist yet while `check_` is
                                // being built.
                                return CheckView{.currentPage = shell_.pages().currentPg(),
                                                 .gamesOnSlides = currentGIds_,
                                                 .currentGameId = play_.open.gameId(),
                                                 .prevGameId = play_.open.builtGame().id(),
                                                 .gameGoneShowing = gameDeletedMsgUp};
                            },
                        .apply = [this](const CheckOutcome& outcome) { applyCheck(outcome); }}) {
    wireSetup();
    auto& pages = shell_.pages();
    pages.registerSetUp(core::PageSetUp::setUpGameRoom, [this] { setUpGameRoom(); });
    pages.registerSetUp(core::PageSetUp::setUpGameOptions, [this] { setUpGameOptions(); });
}

// What the shell shows of a set-up on its way to the service and back.
void GamePages::wireSetup() {
    setup_.sending.connect([this] { shell_.blockers().hitBlockersOn("gameSetup"); });
    setup_.settled.connect([this] { shell_.blockers().hitBlockersOff("gameSetup"); });
    // `go` becomes the action of the dialog's button, so entering without invitees waits for the
    // user's tap.
    setup_.noInvitees.connect([this](const std::function<void()>& go) {
        shell_.dialog("Game Options", kNoInviteesText, {.btnTxt = "Enter Game"}, go);
    });
    setup_.unknownInvitees.connect([this](const QStringList&) {
        auto notice = shell_.pages().getTheContent("unknownInvitees")->child("enterBP");
        const QString text = kUnknownInviteesText;
        notice->setVisible(true);
        notice->setAlpha(1);
        shell_.context().formatTxt(notice->field("txt"), &text);
        // Both the chosen and the open game are set to the set-up's id before the names are
        // checked.
        play_.selectedGame.choose(setup_.gameId());
        play_.open.selectGame(setup_.gameId());
        checkBadNames();
    });
    setup_.unmailedAddresses.connect([this](const std::function<void()>& invite) {
        shell_.dialog("BB", kUnknownEmailsText, {.btnTxt = "Invite Them"}, invite);
    });
    setup_.allAddressesMailed.connect([this] { shell_.dialog("BB", kAllMailedText, {.btnTxt = QString()}); });
    setup_.accepted.connect([this] {
        shell_.loading().loadingOn({.where = "enterGame",
                                    .msg = shell::pickOne(random_, shell::LoadingOverlay::loadingMapMsg(
                                                                       shell_.context().isDesktop())),
                                    .loadingBarOn = true});
    });
    setup_.stayed.connect([this] {
        // The set-up can stay when no overlay was raised, hence the test.
        if (shell_.loading().loadingIsOn()) shell_.loading().loadingOff("gameSetup");
    });
    setup_.entered.connect([this](const EnteredGame& game) { gameEntered(game); });
}

// The room and the set-up take their hooks from `services_`, so only the check has further ones to
// list.
void GamePages::listUnset(core::UnsetHooks& unset) const {
    services_.listUnset(unset);
    check_.hooks().listUnset(unset);
}

GamePages::~GamePages() {
    *alive_ = false;
    // An id of 0 means no task is pending.
    if (loadingTask_) stage::Clock::current().cancel(loadingTask_);
}

void GamePages::checkInviteChatStatus(bool doRest) {
    check_.checkInviteChatStatus(doRest);
}

void GamePages::signOut() {
    // Back to the defaults of the fields, such as a background colour of 1 and an invited-players
    // index of 1.
    state = {};
    play_.selectedGame.forget();
    totalpopup = false;
    gameDeletedMsgUp = false;
    currentGIds_.clear();
    setup_.reset();
    check_.reset();
}

}  // namespace vellane::games
