#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace vellane::device {

// The device and runtime as reports name them, read once at start-up.
struct DeviceFacts {
    QString deviceOS;                 // the system's name, or the `deviceOS` setting
    QString deviceManu;               // the runtime's maker
    QString deviceVer;                // the runtime's version
    QString deviceRes;                // screen pixels as "1920X1080"
    std::int64_t deviceMemTotal = 0;  // memory the process uses, in bytes
    std::int64_t deviceMemFree = 0;   // memory it holds but does not use, in bytes
    bool isIOS = false;
    std::optional<QString> deviceID;  // a hardware address; none on iOS
    QString appName = QStringLiteral("FWS theVellane");
    QString versionT;  // a version prefix, empty
    QString versionN;  // the application's version

    // `osOverride` (the setting) stands in for the system's name when set.
    static DeviceFacts read(const QString& osOverride = {});
};

// The tests on the system's name, made on its lower-cased form. Linux counts
// as a desktop, as Windows and macOS do, unless it is Android.
bool isDesktopOS(const QString& os);
bool isWindowsOS(const QString& os);
bool isIOSOS(const QString& os);

}  // namespace vellane::device
