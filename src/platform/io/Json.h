#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <optional>

namespace vellane::io {

// JSON text of any value, scalars included; whole numbers, 64-bit ones too,
// are written as plain decimal digits.
QByteArray jsonText(const QJsonValue& value);

// Any JSON value, scalars included; none for empty text or text that is not
// JSON. Whole numbers keep all 64 bits.
std::optional<QJsonValue> parseJson(const QByteArray& text);

}  // namespace vellane::io
