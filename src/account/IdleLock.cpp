#include "account/IdleLock.h"

namespace vellane::account {

bool idleLockDue(const IdleFacts& f) {
    return !f.appLocked && f.signedIn && f.autoLockOn && !f.tutorFadingIn && !f.downloadingMap;
}

IdleLock::IdleLock(IdleLockHooks hooks, std::chrono::milliseconds spell) : hooks_(std::move(hooks)) {
    timer_.setSingleShot(true);
    timer_.setInterval(spell);
    QObject::connect(&timer_, &QTimer::timeout, [this] { timeoutLockApp(); });
    timer_.start();
}

void IdleLock::notInactiveAmI() {
    timer_.start();
}

void IdleLock::stop() {
    timer_.stop();
}

void IdleLock::timeoutLockApp() {
    if (hooks_.facts && idleLockDue(hooks_.facts())) {
        if (hooks_.lock) hooks_.lock();
        return;
    }
    timer_.start();
}

}  // namespace vellane::account
