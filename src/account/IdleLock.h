#pragma once

// The lock after a spell without input: a one-shot timer that every press on
// the stage starts afresh. When it runs out the application locks itself,
// unless something makes that unwise just then, in which case it waits a
// full spell again.

#include "core/hooks/RequiredHooks.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace vellane::account {

// What decides, at the end of a spell, whether the application locks.
struct IdleFacts {
    bool appLocked = false;
    bool signedIn = false;
    bool autoLockOn = false;  // the account's "Lock on Idle"
    bool tutorFadingIn = false;
    bool downloadingMap = false;
};

bool idleLockDue(const IdleFacts& facts);

struct IdleLockHooks {
    std::function<IdleFacts()> facts;
    std::function<void()> lock;  // the lock itself, its bar words and the stream closed

    // The start-up wires both.
    void listUnset(core::UnsetHooks& unset) const { VELLANE_NEED_HOOKS(unset, "IdleLockHooks", facts, lock); }
};

class IdleLock {
public:
    static constexpr std::chrono::milliseconds kSpell{300'000};

    explicit IdleLock(IdleLockHooks hooks, std::chrono::milliseconds spell = kSpell);

    // Every press on the stage, and the end of a download that held the lock off.
    void notInactiveAmI();
    // A download that must not be cut short by the lock.
    void stop();
    bool running() const { return timer_.isActive(); }
    const IdleLockHooks& hooks() const { return hooks_; }

private:
    void timeoutLockApp();

    IdleLockHooks hooks_;
    QTimer timer_;
};

}  // namespace vellane::account
