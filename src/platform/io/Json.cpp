#include "platform/io/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vellane::io {

QByteArray jsonText(const QJsonValue& value) {
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // Qt writes documents only; a scalar goes out as the inside of a
    // one-element array.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

QByteArray jsonText(const QJsonValue& value, const QStringList& keyOrder) {
    if (keyOrder.isEmpty() || !(value.isArray() || value.isObject())) return jsonText(value);
    QByteArray text;
    if (value.isArray()) {
        text += '[';
        for (const QJsonValue& element : value.toArray()) {
            if (text.size() > 1) text += ',';
            text += jsonText(element, keyOrder);
        }
        return text + ']';
    }
    const QJsonObject object = value.toObject();
    QStringList keys;
    for (const QString& key : keyOrder)
        if (object.contains(key) && !keys.contains(key)) keys << key;
    for (const QString& key : object.keys())
        if (!keys.contains(key)) keys << key;
    text += '{';
    for (const QString& key : keys) {
        if (text.size() > 1) text += ',';
        text += jsonText(QJsonValue(key)) + ':' + jsonText(object.value(key), keyOrder);
    }
    return text + '}';
}

std::optional<QJsonValue> parseJson(const QByteArray& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    // Qt parses documents only, so a scalar is read as the one element of an
    // array; "1, 2" then has two elements and is refused.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
    const QJsonArray wrapper = document.array();
    if (wrapper.size() != 1) return std::nullopt;
    return wrapper.first();
}

}  // namespace vellane::io
