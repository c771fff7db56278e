/*
 * Connects the application to the desktop: links go to the system's handler, save paths come from
 * Qt's file dialog, and the screen is kept awake over the session's D-Bus. Links pass
 * isOpenableLink before they are handed on. The screen-saver hold lasts from a successful Inhibit
 * call until its cookie is given back.
 */
#include "platform/device/SystemServices.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace vellane::device {

bool isOpenableLink(const QString& address) {
    if (address.trimmed().isEmpty()) return false;
    // Mail links arrive already escaped ("%0D%0A" for line breaks) and go
    // out as they are.
    const QUrl url = QUrl::fromEncoded(address.trimmed().toUtf8(), QUrl::TolerantMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "mailto") return true;
    return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool SystemLinks::open(const QString& address) {
    if (!isOpenableLink(address)) return false;
    return QDesktopServices::openUrl(QUrl::fromEncoded(address.trimmed().toUtf8(), QUrl::TolerantMode));
}

std::optional<QString> SystemSaveDialog::ask(const SaveRequest& request) {
    const QString proposed =
        request.folder.isEmpty() ? request.fileName : request.folder + '/' + request.fileName;
    const QString path = QFileDialog::getSaveFileName(nullptr, request.title, proposed, request.filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

namespace {
QDBusInterface screenSaver() {
    return QDBusInterface("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                          "org.freedesktop.ScreenSaver", QDBusConnection::sessionBus());
}
}  // namespace

DesktopIdleMode::~DesktopIdleMode() {
    // Gives back a hold that is still active when the object goes away.
    setKeepAwake(false);
}

void DesktopIdleMode::setKeepAwake(bool awake) {
    // Recorded before the bus is tried, so keepAwake() tells what was asked for, even where no
    // service answers.
    awake_ = awake;
    if (!QDBusConnection::sessionBus().isConnected()) return;
    // The cookie marks an active hold, so repeated calls take only one. After a failed call it
    // stays empty, and the next setKeepAwake(true) tries again.
    if (awake && !cookie_) {
        QDBusInterface saver = screenSaver();
        if (!saver.isValid()) return;
        const QDBusReply<unsigned> reply =
            saver.call("Inhibit", QStringLiteral("Vellane"), QStringLiteral("A game is open"));
        if (reply.isValid()) cookie_ = reply.value();
    } else if (!awake && cookie_) {
        QDBusInterface saver = screenSaver();
        // The service identifies the hold to release by the cookie that Inhibit returned.
        if (saver.isValid()) saver.call("UnInhibit", *cookie_);
        cookie_.reset();
    }
}

}  // namespace vellane::device
