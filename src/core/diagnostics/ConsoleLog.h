#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>

namespace vellane::core {

// The in-app console's two memories: the lines on screen (the newest 35) and
// the dated log that error and feedback reports carry (the newest 99).
class ConsoleLog {
public:
    static constexpr int maxLines = 35;
    static constexpr int maxEntries = 99;

    // Empties the lines on screen; the log keeps its entries.
    void resetLines() { lines_.clear(); }

    void append(const QString& message, const QDateTime& when);

    // The console's text, one line a message, as the text field shows it.
    QString screenText() const;

    // The log as reports carry it: date, CR LF, message, CR LF CR LF, oldest first.
    QString logText() const;

    int lineCount() const { return int(lines_.size()); }
    int entryCount() const { return int(entries_.size()); }

private:
    std::deque<QString> lines_;
    std::deque<QString> entries_;
};

// The platform's long date form: weekday, month, day, time, zone offset, year.
QString longDateText(const QDateTime& when);

}  // namespace vellane::core
