#pragma once

// The lock after a spell without input: a one-shot timer that every press on
// the stage starts afresh. When it runs out the application locks itself,
// unless something makes that unwise just then, in which case it waits a
// full spell again.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "platform/io/Scheduler.h"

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

    // The start-up wires it.
    void listUnset(core::UnsetHooks& unset) const { VELLANE_NEED_HOOKS(unset, "IdleLockHooks", facts); }
};

class IdleLock {
public:
    static constexpr std::chrono::milliseconds kSpell{300'000};

    // `scheduler` unset: the application's clock.
    explicit IdleLock(IdleLockHooks hooks, std::chrono::milliseconds spell = kSpell,
                      io::Scheduler* scheduler = nullptr);
    ~IdleLock() { timer_.cancel(); }
    IdleLock(const IdleLock&) = delete;
    IdleLock& operator=(const IdleLock&) = delete;

    // Every press on the stage, and the end of a download that held the lock off.
    void notInactiveAmI();
    // A download that must not be cut short by the lock.
    void stop();
    bool running() const { return timer_.pending(); }
    const IdleLockHooks& hooks() const { return hooks_; }
    // A spell ran out at a moment when locking is due (the lock itself, its
    // bar words and the stream's close follow).
    core::Signal<> spellEnded;

private:
    void timeoutLockApp();
    void startSpell();

    IdleLockHooks hooks_;
    std::chrono::milliseconds spell_;
    io::Scheduler& scheduler_;
    io::Scheduler::Handle timer_;
};

}  // namespace vellane::account
