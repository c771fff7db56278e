#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QStringList>
#include <optional>

namespace vellane::io {

// JSON text of any value, scalars included; whole numbers, 64-bit ones too,
// are written as plain decimal digits.
QByteArray jsonText(const QJsonValue& value);
// The same, but the keys of an object that `keyOrder` names come first, in
// that order, for a receiver that reads them in order (QJsonObject keeps its
// keys sorted); its other keys follow, sorted. Nested values keep sorted keys.
QByteArray jsonText(const QJsonValue& value, const QStringList& keyOrder);

// Any JSON value, scalars included; none for empty text or text that is not
// JSON. Whole numbers keep all 64 bits.
std::optional<QJsonValue> parseJson(const QByteArray& text);

}  // namespace vellane::io
