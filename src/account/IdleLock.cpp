#include "account/IdleLock.h"

namespace vellane::account {

bool idleLockDue(const IdleFacts& f) {
    return !f.appLocked && f.signedIn && f.autoLockOn && !f.tutorOn && !f.downloadingMap;
}

IdleLock::IdleLock(io::Scheduler& scheduler, IdleLockHooks hooks)
    : scheduler_(scheduler), hooks_(std::move(hooks)) {}

IdleLock::~IdleLock() {
    timer_.cancel();
}

void IdleLock::notInactiveAmI() {
    timer_.cancel();
    timer_ = scheduler_.after(kIdle, [this] { timeoutLockApp(); });
}

void IdleLock::timeoutLockApp() {
    if (hooks_.facts && idleLockDue(hooks_.facts())) {
        if (hooks_.lock) hooks_.lock();
        return;
    }
    notInactiveAmI();
}

}  // namespace vellane::account
