#pragma once

#include "core/diagnostics/ErrorReport.h"

#include <functional>

namespace vellane::net {
class RestClient;
}
namespace vellane::storage {
class Database;
}
namespace vellane::stage {
class Event;
}

namespace vellane::core {

// Catches what nothing else handled: the error is stored in the application
// database, posted to the service's "error" endpoint with the facts of the
// device and the run, and the application ends. A report that could not be
// sent goes out at the next start.
class ErrorReporter {
public:
    struct Hooks {
        std::function<RunFacts()> runFacts;
        std::function<void()> exitApp;
        std::function<std::int64_t()> now;
    };

    ErrorReporter(storage::Database& db, net::RestClient& rest, DeviceFacts device, Hooks hooks)
        : db_(db), rest_(rest), device_(std::move(device)), hooks_(std::move(hooks)) {}

    // The handler of the uncaught-error hook.
    void uncaughtErrors(stage::Event& event);

    // Posts one report; with `exit`, the application ends once it is
    // confirmed, or when it failed for any other reason than the report
    // endpoint itself.
    void tryToSendUncaughtErrors(const QString& message, const QString& stackTrace, bool exit);

private:
    storage::Database& db_;
    net::RestClient& rest_;
    DeviceFacts device_;
    Hooks hooks_;
};

}  // namespace vellane::core
