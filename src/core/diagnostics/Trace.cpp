/*
 * Reads the device's clock as a number and as a log stamp, and filters trace messages by
 * importance.
 */
#include "core/diagnostics/Trace.h"

#include <QLocale>

namespace vellane::core {

double getNow() {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch());
}

QString HumanClock::getHumanNow() {
    const QDateTime now = now_();
    const qint64 ms = now.toMSecsSinceEpoch();
    // After a stamp at 5000 ms, one at 6000 gets no carriage return and one at 6001 does; the
    // first call compares with 0.
    const bool pause = ms - prevHumanNow_ > hnThreshhold;
    prevHumanNow_ = ms;
    const QString stamp =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(now, "yyyy-MM-dd HH:mm:ss") + "." +
        QString::number(now.time().msec());
    return pause ? "\r" + stamp : stamp;
}

bool Trace::qrTrace(const QString&, int importance) {
    if (!qrTracing || importance <= threshold) return false;
    // Called only to move the clock's previous stamp on; the text is dropped.
    clock_.getHumanNow();
    return true;
}

}  // namespace vellane::core
