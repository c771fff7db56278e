/*
 * Turns a JSON answer into a count and the count into what a badge displays.
 */
#include "chat/rules/Badge.h"

#include "storage/records/JsonFields.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace vellane::chat {

Badge badgeFor(std::int64_t count) {
    if (count == 0) return {};
    // A count of 9 still reads "9", while 10 and above read "!".
    return {.frame = 2, .text = count > 9 ? QStringLiteral("!") : QString::number(count), .flashing = true};
}

std::int64_t newChatsIn(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // Of an array only the first element counts.
    const QJsonObject o = doc.isArray() ? doc.array().first().toObject() : doc.object();
    return storage::json::toInt(o.value("newChats"));
}

}  // namespace vellane::chat
