#pragma once

#include "EventDispatcher.h"

#include <exception>
#include <string_view>
#include <utility>

namespace vellane::stage {

// The one place that hears of an exception that escaped an event listener,
// a timer, a tween's callback, a clock task or a network callback. It sends
// UncaughtError (text: the message and where it was caught; error: the
// exception) to its listeners; with none listening the message goes to the
// error log. An exception thrown while that is being reported is only logged.
class UncaughtErrors : public EventDispatcher {
public:
    static UncaughtErrors& instance();

    void report(const std::exception_ptr& error, std::string_view where);
    // The message of any exception, "unknown error" for one that is no std::exception.
    static QString messageOf(const std::exception_ptr& error);

private:
    UncaughtErrors() = default;
    bool reporting_ = false;
};

// Runs `fn`, sending whatever it throws to the uncaught-error hook. For
// callbacks that the event loop calls (network answers, sound, dialogs).
template <class F>
void guarded(std::string_view where, F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
    } catch (...) {
        UncaughtErrors::instance().report(std::current_exception(), where);
    }
}

}  // namespace vellane::stage
