/*
 * Parses stored JSON text by wrapping it in an array and unwrapping the result.
 */
#include "storage/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

namespace vellane::storage {

std::vector<QJsonValue> parseJSONstring(const QString& text) {
    // Wrapping the text lets a bare number or string parse as well.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &error);
    // The size check rejects text that parses only because of the wrapping: empty text gives no
    // element, and "1,2" gives two.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        throw JsonError(("Not JSON: " + error.errorString()).toStdString());
    const QJsonValue value = doc.array().first();
    if (value.isArray() && !value.toArray().isEmpty()) {
        const QJsonArray array = value.toArray();
        return {array.begin(), array.end()};
    }
    return {value};
}

}  // namespace vellane::storage
