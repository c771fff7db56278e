#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <limits>

namespace vellane::core {

// The device's clock in milliseconds since the Unix epoch: the time of every
// database write, every lastModified it makes and every timestamp header.
double getNow();

// Readable log time stamps. A stamp that follows the previous one by more
// than a second starts with a carriage return, so that bursts read as blocks.
class HumanClock {
public:
    using Source = std::function<QDateTime()>;
    static constexpr qint64 hnThreshhold = 1000;

    explicit HumanClock(Source now = &QDateTime::currentDateTime) : now_(std::move(now)) {}

    // "yyyy-MM-dd HH:mm:ss." and the milliseconds of the second without
    // leading zeros, in local time.
    QString getHumanNow();

    qint64 prevHumanNow() const { return prevHumanNow_; }

private:
    Source now_;
    qint64 prevHumanNow_ = 0;
};

// The one trace call of the application. It considers only messages that
// matter (importance above the threshold, or always) and, as released,
// writes nothing: a passing message only takes its time stamp.
class Trace {
public:
    static constexpr int threshold = 100;
    static constexpr int always = std::numeric_limits<int>::max();

    explicit Trace(HumanClock& clock) : clock_(clock) {}

    bool qrTracing = true;

    // Whether the message passed the filter.
    bool qrTrace(const QString& message, int importance = 0);

private:
    HumanClock& clock_;
};

}  // namespace vellane::core
