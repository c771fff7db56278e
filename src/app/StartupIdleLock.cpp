/*
 * Locks the application after a spell without input. startIdleLock creates the watch and feeds it
 * mouse presses, and timeoutLockApp does the locking when the watch reports the spell over. A
 * pause and a resume let long work, such as a game's download, hold the watch off.
 */
#include "account/Accounts.h"
#include "account/IdleLock.h"
#include "account/LockTexts.h"
#include "account/RuneLock.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "maps/export/MapExport.h"
#include "maps/page/MapPage.h"
#include "net/StreamChannel.h"
#include "platform/io/Scheduler.h"
#include "platform/stage/Stage.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"

namespace vellane {

// The facts are gathered by a callback, so each question gets the present state of the session,
// the tutorial and the map export. Parts not yet built count as idle: no tutorial fading in, no
// picture being saved.
void Startup::startIdleLock() {
    idleLock_ = std::make_unique<account::IdleLock>(
        account::IdleLockHooks{.facts =
                                   [this] {
                                       const auto& session = shellParts_->accounts->session;
                                       const auto* tutorials = play_->tutorials;
                                       return account::IdleFacts{
                                           .appLocked = session.appLocked,
                                           .signedIn = session.currentUser != 0,
                                           .autoLockOn = session.options.autoLockOn,
                                           .tutorFadingIn = tutorials && tutorials->tutorOn(),
                                           .downloadingMap = play_->mapPage && play_->mapPage->mapExport &&
                                                             play_->mapPage->mapExport->savingPicture()};
                                   }},
        account::IdleLock::kSpell,
        // The user's idleness is counted on the wall clock: a test's virtual
        // clock runs ahead of it while waiting for the service.
        &io::realTime());
    idleLock_->spellEnded.connect([this] { timeoutLockApp(); });
    // The handler holds the bare address of the lock, so idleLock_ must not be replaced or freed
    // while this listener can still be called.
    registry_->addEL(stage_, stage::EventType::MouseDown,
                     stage::Handler(idleLock_.get(), &account::IdleLock::notInactiveAmI), "notInactiveAmI");
}

// Does nothing before startIdleLock has run, so a caller need not know whether the watch exists
// yet.
void Startup::pauseIdleLock() {
    if (idleLock_) idleLock_->stop();
}

// Resumes by the same call that a mouse press makes, so the end of the wait is treated as input
// from the user.
void Startup::resumeIdleLock() {
    if (idleLock_) idleLock_->notInactiveAmI();
}

// A running tutorial is ended before the lock goes up. The stream is closed last, once the lock
// and its message are in place.
void Startup::timeoutLockApp() {
    auto& accounts = *shellParts_->accounts;
    auto& sh = *shellParts_->shell;
    if (auto* tutorials = play_->tutorials; tutorials && tutorials->currentTutor()) tutorials->killTutor();
    accounts.lock().lockTheApp({.fromWhere = "timeoutlockapp"});
    // The user's name is read after the lock is set, so the message relies on locking to leave
    // that name in the session.
    const QString text =
        account::texts::idleLockMsgStart + accounts.session.currentUserName + account::texts::idleLockMsgEnd;
    sh.bottomBar().setUpBB(
        "BB", "message", sh.context().words(text), [&accounts] { accounts.recoverPC(); }, false, true);
    services_->stream->close();
}

}  // namespace vellane
