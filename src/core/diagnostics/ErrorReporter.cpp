/*
 * Turns an unhandled error into a stored record and a post to the service, then ends the
 * application. uncaughtErrors reads the event, stores the report before anything goes over the
 * network and passes it on; tryToSendUncaughtErrors posts it and decides from the reply whether to
 * clear the stored records and whether to exit.
 */
#include "core/diagnostics/ErrorReporter.h"

#include "net/RestClient.h"
#include "platform/stage/DisplayObject.h"
#include "platform/stage/Event.h"
#include "platform/stage/UncaughtErrors.h"
#include "storage/AppDatabase.h"

namespace vellane::core {

namespace {

struct Caught {
    QString message;
    QString stackTrace;
};

Caught describe(const stage::Event& event) {
    Caught c;
    if (event.error) {
        c.message = stage::UncaughtErrors::messageOf(event.error);
        c.stackTrace = event.text;
    } else {
        c.message = event.text;
        const auto target = event.targetObject();
        c.stackTrace = target ? QString::fromStdString(target->name()) : event.text;
    }
    // An event with neither error nor text still gets a message: with a target named "map", both
    // fields become "map".
    if (c.message.isEmpty()) c.message = c.stackTrace;
    return c;
}

}  // namespace

void ErrorReporter::uncaughtErrors(stage::Event& event) {
    const Caught caught = describe(event);
    try {
        storage::storeErrorReport(db_, {.errorString = caught.message, .stackTrace = caught.stackTrace});
    } catch (...) {
        // The report still goes out; only its stored copy is missing.
    }
    const RunFacts run = hooks_.runFacts ? hooks_.runFacts() : RunFacts{};
    tryToSendUncaughtErrors(caught.message, caught.stackTrace + "\r\r" + run.iaFeedback, true);
}

void ErrorReporter::tryToSendUncaughtErrors(const QString& message, const QString& stackTrace, bool exit) {
    QJsonObject body;
    try {
        // Should gathering the facts throw, the body shrinks to that exception's text, so that
        // something is still posted.
        body = errorReport(message, stackTrace, device_, hooks_.runFacts ? hooks_.runFacts() : RunFacts{});
    } catch (const std::exception& e) {
        body = QJsonObject{{"errorText", QString::fromUtf8(e.what())}};
    }
    // Keeps this until the reply comes, so the reporter must outlive the request.
    const auto end = [this, exit] {
        if (exit && hooks_.exitApp) hooks_.exitApp();
    };
    rest_.restAPI({
        .method = net::Post,
        .page = "error",
        .success =
            [this, end](const net::RestReply&) {
                // Only a confirmed post clears the stored records; the fail path leaves them in
                // the database.
                storage::clearErrorReports(db_);
                end();
            },
        .body = body,
        // A report about the report endpoint itself must not end the run.
        .fail =
            [message, end](const net::RestFailure&) {
                if (!message.contains("/api/error")) end();
            },
        .loadingOverlay = false,
        .tag = "uncaughtErrors",
    });
}

}  // namespace vellane::core
