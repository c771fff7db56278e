/*
 * Keeps two bounded queues of console messages and turns them into text. Each append feeds both:
 * the message, split at carriage returns, goes to the screen lines, and the whole message with its
 * date goes to the log; past the limits the oldest items drop out.
 */
#include "core/diagnostics/ConsoleLog.h"

#include <QLocale>
#include <QTimeZone>

namespace vellane::core {

void ConsoleLog::append(const QString& message, const QDateTime& when) {
    // A message of several lines counts as several console lines.
    for (const auto& line : message.split('\r')) lines_.push_back(line);
    while (lines_.size() > maxLines) lines_.pop_front();
    entries_.push_back(longDateText(when) + "\r\n" + message + "\r\n\r\n");
    while (entries_.size() > maxEntries) entries_.pop_front();
}

QString ConsoleLog::screenText() const {
    QStringList out(lines_.begin(), lines_.end());
    return out.join('\r');
}

QString ConsoleLog::logText() const {
    QString out;
    for (const auto& e : entries_) out += e;
    return out;
}

QString longDateText(const QDateTime& when) {
    const QLocale c = QLocale::c();
    const int offset = when.offsetFromUtc();
    // The sign is written apart so that the divisions work on a positive number: an offset of
    // -12600 seconds gives '-', 12600 / 3600 = 3 hours and 1800 / 60 = 30 minutes, so GMT-0330.
    const QString zone = QString("GMT%1%2%3")
                             .arg(offset < 0 ? '-' : '+')
                             .arg(std::abs(offset) / 3600, 2, 10, QChar('0'))
                             .arg(std::abs(offset) % 3600 / 60, 2, 10, QChar('0'));
    return c.toString(when, "ddd MMM d HH:mm:ss ") + zone + c.toString(when, " yyyy");
}

}  // namespace vellane::core
