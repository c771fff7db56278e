/*
 * Gathers one snapshot of the system's name, the runtime, the screen, memory and a network
 * hardware address for reports. DeviceFacts::read settles the system's name first, from the
 * override or from Qt, and the iOS test on that name then decides whether a hardware address is
 * looked up. Facts that cannot be read become zero, "0X0" or none, so a snapshot always comes
 * back.
 */
#include "platform/device/DeviceFacts.h"

#include <vellane/BuildConfig.h>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QScreen>
#include <QSysInfo>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vellane::device {

namespace {

// Resident memory from /proc where there is one.
std::int64_t residentBytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads like "VmRSS:   2048 kB": past the six-character label, the first word is
        // 2048, and times 1024 that gives 2097152 bytes.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

std::int64_t heldButFreeBytes() {
#if defined(__GLIBC__)
    // fordblks counts the free bytes the allocator still holds; other C libraries report 0.
    return static_cast<std::int64_t>(mallinfo2().fordblks);
#else
    return 0;
#endif
}

std::optional<QString> hardwareAddress() {
    std::optional<QString> id;
    // The last interface with an address wins; the loopback's zeros are none.
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        const QString address = nif.hardwareAddress();
        if (!address.isEmpty() && address != QLatin1String("00:00:00:00:00:00")) id = address;
    }
    return id;
}

}  // namespace

bool isWindowsOS(const QString& os) {
    return os.toLower().contains("windows");
}

bool isIOSOS(const QString& os) {
    const QString lower = os.toLower();
    for (const char* name : {"iphone os", "ipados", "iphoneos", "ios"}) {
        if (lower.contains(QLatin1String(name))) return true;
    }
    return false;
}

bool isDesktopOS(const QString& os) {
    const QString lower = os.toLower();
    if (lower.contains("windows") || lower.contains("mac")) return true;
    // Android names can mention Linux too, so "Linux" passes and "Android Linux" does not.
    return lower.contains("linux") && !lower.contains("android");
}

DeviceFacts DeviceFacts::read(const QString& osOverride) {
    DeviceFacts facts;
    facts.deviceOS = osOverride.isEmpty() ? QSysInfo::prettyProductName() : osOverride;
    facts.deviceManu = QStringLiteral("Qt ") + QSysInfo::kernelType();
    facts.deviceVer = QString::fromLatin1(qVersion());
    // The cast gives null without a GUI application, as in a console program, and the screen is
    // then not asked for.
    if (auto* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                           ? QGuiApplication::primaryScreen()
                           : nullptr) {
        // Qt sizes a screen in logical pixels: 1280 by 720 at a ratio of 1.5 is reported as
        // "1920X1080".
        const QSize pixels = screen->size() * screen->devicePixelRatio();
        facts.deviceRes = QStringLiteral("%1X%2").arg(pixels.width()).arg(pixels.height());
    } else {
        facts.deviceRes = QStringLiteral("0X0");
    }
    facts.deviceMemTotal = residentBytes();
    facts.deviceMemFree = heldButFreeBytes();
    facts.isIOS = isIOSOS(facts.deviceOS);
    // Needs isIOS set just above; an override that names iOS therefore also leaves the address
    // out.
    if (!facts.isIOS) facts.deviceID = hardwareAddress();
    facts.versionN = QString::fromUtf8(build::version);
    return facts;
}

}  // namespace vellane::device
