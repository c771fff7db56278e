#pragma once

// How soon and how often the application tries a thing again after it did
// not work out: a request without an answer, a stream that broke, a check
// made before what it reads is ready. The REST client holds the policies of
// its re-sends; the other parts that try again describe theirs the same way
// and run them on the application's clock through `Retry`.

#include <chrono>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/io/Scheduler.h"

namespace vellane::net {

struct RetryPolicy {
    static constexpr int kUnlimited = -1;

    // Further attempts after the first; kUnlimited for no end.
    int attempts = kUnlimited;
    // The wait before each further attempt.
    std::chrono::milliseconds delay{0};

    // Whether another attempt may follow `made` further attempts so far.
    bool allowsAfter(int made) const { return attempts == kUnlimited || made < attempts; }
};

// The REST client's policies: how a request is sent again after a failure
// without any status, and after an answer that says the service is busy.
struct RestRetry {
    // Each re-send counts down the call's `retries`; the last offers the user
    // a tap to try again. A change sent without waiting for its answer goes
    // again at once, the others after the delay.
    RetryPolicy failure{.attempts = 5, .delay = std::chrono::milliseconds{1000}};
    // Busy answers are sent again after the delay for as long as they come;
    // each such re-send has a full count of failures less one left.
    RetryPolicy busy{.attempts = RetryPolicy::kUnlimited, .delay = std::chrono::milliseconds{10000}};
    // The statuses that mean "busy, try later".
    std::vector<int> busyStatuses{403, 502, 503};

    bool isBusy(int status) const;
    int failuresAfterBusy() const;
};

// One thing tried again under a policy on a scheduler: `later` runs the next
// attempt after the policy's delay while attempts remain. Dropping the Retry
// or calling cancel() stops a pending attempt.
class Retry {
public:
    Retry(RetryPolicy policy, io::Scheduler& scheduler) : policy_(policy), scheduler_(&scheduler) {}
    ~Retry() { cancel(); }
    Retry(const Retry&) = delete;
    Retry& operator=(const Retry&) = delete;

    // Schedules the next attempt in place of any pending one; false, with
    // nothing changed, once the attempts are used up.
    bool later(std::function<void()> attempt);
    void cancel() { pending_.cancel(); }
    // It worked: the next failure starts a fresh count.
    void succeeded() { made_ = 0; }

    bool pending() const { return pending_.pending(); }
    int made() const { return made_; }
    const RetryPolicy& policy() const { return policy_; }

private:
    RetryPolicy policy_;
    io::Scheduler* scheduler_;
    io::Scheduler::Handle pending_;
    int made_ = 0;
};

}  // namespace vellane::net
