#include "account/IdleLock.h"

namespace vellane::account {

bool idleLockDue(const IdleFacts& f) {
    return !f.appLocked && f.signedIn && f.autoLockOn && !f.tutorFadingIn && !f.downloadingMap;
}

IdleLock::IdleLock(IdleLockHooks hooks, std::chrono::milliseconds spell, io::Scheduler* scheduler)
    : hooks_(std::move(hooks)), spell_(spell), scheduler_(scheduler ? *scheduler : io::applicationClock()) {
    startSpell();
}

// A spell starts afresh: the one under way is forgotten.
void IdleLock::startSpell() {
    timer_.cancel();
    timer_ = scheduler_.after(spell_, [this] { timeoutLockApp(); });
}

void IdleLock::notInactiveAmI() {
    startSpell();
}

void IdleLock::stop() {
    timer_.cancel();
}

void IdleLock::timeoutLockApp() {
    if (hooks_.facts && idleLockDue(hooks_.facts())) {
        spellEnded.notify();
        return;
    }
    startSpell();
}

}  // namespace vellane::account
