#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QStringList>
#include <optional>

namespace vellane::io {

// JSON text of any value, scalars included; whole numbers, 64-bit ones too,
// are written as plain decimal digits.
QByteArray jsonText(const QJsonValue& value);

// The same, with the keys of every object, at any depth, in the order of
// `keyOrder` where it names them, for readers that expect a set order; keys
// that it does not name follow in alphabetical order.
QByteArray jsonText(const QJsonValue& value, const QStringList& keyOrder);

// Any JSON value, scalars included; none for empty text or text that is not
// JSON. Whole numbers keep all 64 bits.
std::optional<QJsonValue> parseJson(const QByteArray& text);

}  // namespace vellane::io
