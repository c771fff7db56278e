/*
 * Reads one JSON object from the account service into an AccountRecord. Three small readers turn
 * values of mixed JSON types into a truth, a whole number or a text, and fromJson picks one for
 * each key. A missing key raises no error and ends as false, 0, an empty text or, for the exists
 * flag, no value.
 */
#include "account/AccountRecord.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace vellane::account {

namespace {
// The truth of a value: false for false, 0, "", null and a missing key.
bool truth(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::Bool:
            return v.toBool();
        case QJsonValue::Double:
            return v.toDouble() != 0 && !std::isnan(v.toDouble());
        case QJsonValue::String:
            return !v.toString().isEmpty();
        case QJsonValue::Array:
        case QJsonValue::Object:
            return true;
        default:
            return false;
    }
}

// A number is cut toward zero, so 7.9 gives 7 and -7.9 gives -7. A string has to be a whole number
// in full: "12" gives 12, "7.9" gives 0.
std::int64_t whole(const QJsonValue& v) {
    if (v.isDouble()) return static_cast<std::int64_t>(std::trunc(v.toDouble()));
    if (v.isString()) return v.toString().toLongLong();
    return 0;
}

QString text(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    // Seventeen digits are enough to keep a double exact, and 'g' writes 42 without decimals.
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    return {};
}
}  // namespace

AccountRecord AccountRecord::fromJson(const QJsonObject& o) {
    AccountRecord r;
    // Only a real boolean sets the flag; 0 or "false" leaves it empty, so a caller can tell a
    // missing answer from a no.
    if (o.value("Exists").isBool()) r.exists = o.value("Exists").toBool();
    r.sessID = text(o.value("SessID"));
    r.newUser = truth(o.value("newUser"));
    r.mapSort = text(o.value("mapSort"));
    r.lastLoginDays = static_cast<std::int32_t>(whole(o.value("lastLogon")));
    r.id = whole(o.value("ID"));
    r.userName = text(o.value("userName"));
    r.email = text(o.value("EmailAddress"));
    r.locked = truth(o.value("locked"));
    auto& p = r.options;
    p.alwaysLockOn = truth(o.value("alwaysLock"));
    p.autoLockOn = truth(o.value("lockTimeout"));
    p.tokenWobbleOn = truth(o.value("wiggleToken"));
    p.foeTokenRingRandomOn = truth(o.value("foeTokenRingRandom"));
    p.dragMomentumOn = truth(o.value("dragMomentum"));
    p.mapLockDeviceOn = truth(o.value("mapLockDevice"));
    p.useMaskingOn = truth(o.value("useMasking"));
    p.rememberMeOn = truth(o.value("rememberMe"));
    p.realisticFOW = truth(o.value("realisticFOW"));
    p.readabilityMode = truth(o.value("readabilityMode"));
    p.mapCenterPinOn = truth(o.value("mapCenterPin"));
    p.mapZoomedInOn = truth(o.value("mapZoomedIn"));
    p.soundsOn = truth(o.value("soundsOn"));
    // Clamped before the cast to unsigned, so -3 becomes 0 and 14 becomes 10. A missing key gives
    // 0, not the default 8.
    p.currentVolume =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(whole(o.value("currentVolume")), 0, 10));
    p.playerTokenIndicatorOn = truth(o.value("playerTokenIndicator"));
    p.displayIA = truth(o.value("iaAlert"));
    r.authToken = text(o.value("auth_token"));
    return r;
}

}  // namespace vellane::account
