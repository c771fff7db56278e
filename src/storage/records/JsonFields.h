#pragma once

// Reading fields of records that cross the wire: the service is loose with
// kinds (a number may come as text and the reverse), so readers are too.

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <cstdint>
#include <optional>

namespace vellane::storage::json {

inline std::optional<std::int64_t> optInt(const QJsonValue& v) {
    if (v.isDouble()) return static_cast<std::int64_t>(v.toDouble());
    if (v.isBool()) return v.toBool() ? 1 : 0;
    if (v.isString()) {
        bool ok = false;
        const auto i = v.toString().trimmed().toLongLong(&ok);
        if (ok) return i;
        const auto d = v.toString().trimmed().toDouble(&ok);
        if (ok) return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

inline std::int64_t toInt(const QJsonValue& v, std::int64_t fallback = 0) {
    return optInt(v).value_or(fallback);
}

inline double toReal(const QJsonValue& v, double fallback = 0) {
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (ok) return d;
    }
    return fallback;
}

inline QString toText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A flag that may come as true/false or as a number.
inline bool toFlag(const QJsonValue& v) {
    return v.isBool() ? v.toBool() : toInt(v) != 0;
}

inline QJsonValue fromOpt(const std::optional<std::int64_t>& v) {
    return v ? QJsonValue(static_cast<double>(*v)) : QJsonValue(QJsonValue::Null);
}

inline QJsonValue num(std::int64_t v) {
    return QJsonValue(static_cast<double>(v));
}

}  // namespace vellane::storage::json
