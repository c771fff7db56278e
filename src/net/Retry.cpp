/*
 * Judges busy statuses by RestRetry's lists and runs a Retry's attempts as one pending scheduler
 * task at a time.
 */
#include "net/Retry.h"

#include <algorithm>

namespace vellane::net {

bool RestRetry::isBusy(int status) const {
    return std::find(busyStatuses.begin(), busyStatuses.end(), status) != busyStatuses.end();
}

int RestRetry::failuresAfterBusy() const {
    // kUnlimited is -1, so the subtraction below would turn it into 0; 5 attempts give 4.
    if (failure.attempts == RetryPolicy::kUnlimited) return RetryPolicy::kUnlimited;
    return std::max(failure.attempts - 1, 0);
}

bool Retry::later(std::function<void()> attempt) {
    if (!policy_.allowsAfter(made_)) return false;
    pending_.cancel();
    // Counted when scheduled, so a cancelled attempt still uses one up.
    ++made_;
    pending_ = scheduler_->after(policy_.delay, std::move(attempt));
    return true;
}

}  // namespace vellane::net
