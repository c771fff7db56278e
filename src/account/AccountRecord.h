#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace vellane::account {

// The options of an account, as the service keeps them and the options
// page changes them one key at a time.
struct UserOptions {
    bool alwaysLockOn = true;
    bool autoLockOn = true;
    bool tokenWobbleOn = true;
    bool foeTokenRingRandomOn = true;
    bool dragMomentumOn = true;
    bool mapLockDeviceOn = false;
    bool useMaskingOn = true;
    bool rememberMeOn = false;
    bool realisticFOW = true;
    bool readabilityMode = false;
    bool mapCenterPinOn = true;
    bool mapZoomedInOn = true;
    bool soundsOn = true;
    std::uint32_t currentVolume = 8;
    bool playerTokenIndicatorOn = true;
    bool displayIA = false;
};

// The first element of the answer of the account look-up (and of the
// creation, which adds the token). A missing key gives its type's empty value.
struct AccountRecord {
    std::optional<bool> exists;  // nothing when the answer has no flag
    QString sessID;
    bool newUser = false;
    QString mapSort;
    std::int32_t lastLoginDays = 0;
    std::int64_t id = 0;
    QString userName;
    QString email;
    bool locked = false;
    UserOptions options;  // every option read as the truth of its key
    QString authToken;

    static AccountRecord fromJson(const QJsonObject& object);
};

}  // namespace vellane::account
