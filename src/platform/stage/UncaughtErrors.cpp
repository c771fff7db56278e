/*
 * Turns a caught exception into text and passes it to the listeners of one shared dispatcher, or
 * to the log when nobody listens or a report is already being delivered.
 */
#include "UncaughtErrors.h"

#include <QtGlobal>

namespace vellane::stage {

UncaughtErrors& UncaughtErrors::instance() {
    static UncaughtErrors hook;
    return hook;
}

QString UncaughtErrors::messageOf(const std::exception_ptr& error) {
    try {
        // A null pointer rethrows nothing and, like an exception not derived from std::exception,
        // ends at the fallback text.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

void UncaughtErrors::report(const std::exception_ptr& error, std::string_view where) {
    const QString message = messageOf(error);
    const QString place = QString::fromUtf8(where.data(), static_cast<qsizetype>(where.size()));
    if (reporting_ || !hasEventListener(EventType::UncaughtError)) {
        qCritical("Uncaught error in %s: %s", qPrintable(place), qPrintable(message));
        return;
    }
    // Set during delivery, so an error reported by a listener is logged instead of dispatched
    // again without end.
    reporting_ = true;
    Event e(EventType::UncaughtError);
    e.text = place.isEmpty() ? message : message + QStringLiteral(" (in ") + place + QStringLiteral(")");
    e.error = error;
    // A listener that throws is logged by the guard below rather than reported again.
    try {
        dispatchEvent(e);
    } catch (...) {
        qCritical("Uncaught error while reporting one: %s", qPrintable(messageOf(std::current_exception())));
    }
    reporting_ = false;
}

}  // namespace vellane::stage
