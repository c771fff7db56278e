#pragma once

#include "platform/io/Scheduler.h"

#include <chrono>
#include <functional>

namespace vellane::account {

// What the idle timer looks at when it runs out.
struct IdleFacts {
    bool appLocked = false;
    bool signedIn = false;
    bool autoLockOn = false;  // the account's "Lock on Idle" option
    bool tutorOn = false;     // a tutorial is fading in
    bool downloadingMap = false;
};

// Whether the application locks itself now; otherwise the timer only starts over.
bool idleLockDue(const IdleFacts& facts);

struct IdleLockHooks {
    std::function<IdleFacts()> facts;
    std::function<void()> lock;
};

// The auto-lock: five minutes after the last press on the stage, the lock
// comes up when the account asks for it.
class IdleLock {
public:
    static constexpr std::chrono::milliseconds kIdle{300'000};

    IdleLock(io::Scheduler& scheduler, IdleLockHooks hooks);
    ~IdleLock();
    IdleLock(const IdleLock&) = delete;
    IdleLock& operator=(const IdleLock&) = delete;

    // Every press on the stage (and the start): the five minutes start over.
    void notInactiveAmI();

private:
    void timeoutLockApp();

    io::Scheduler& scheduler_;
    IdleLockHooks hooks_;
    io::Scheduler::Handle timer_;
};

}  // namespace vellane::account
