/*
 * Closure ids start at 1, so none equals a method key's 0.
 */
#include "Handler.h"

#include <atomic>

namespace vellane::stage {

std::uint64_t Handler::nextClosureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

}  // namespace vellane::stage
