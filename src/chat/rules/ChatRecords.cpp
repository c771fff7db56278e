/*
 * Converts chat records, room answers and chatter lists between JSON and the program's structs.
 * Both readers first take the one object out of the body with firstObject and then read its room
 * keys through roomKey. They differ in strictness: readChatAnswer refuses the whole body over one
 * entry that is no room, while chatterMap skips a key that is no number.
 */
#include "chat/rules/ChatRecords.h"

#include "storage/records/JsonFields.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace vellane::chat {

using namespace storage::json;

namespace {
std::optional<QString> optText(const QJsonValue& v) {
    // Null and a missing key both mean none; an empty string is still a value. A number is
    // accepted and becomes its digits, 12 giving "12".
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    return v.isString() ? v.toString() : QString::number(toInt(v));
}

QJsonValue orNull(const std::optional<QString>& v) {
    // None becomes an explicit JSON null, which optText reads back as none.
    return v ? QJsonValue(*v) : QJsonValue();
}

std::optional<QJsonObject> firstObject(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // The parse error is checked first, so broken JSON ends here as none. After that a plain
    // object and an array whose first element is an object count alike.
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    if (doc.isObject()) return doc.object();
    if (doc.isArray() && !doc.array().isEmpty() && doc.array().first().isObject())
        return doc.array().first().toObject();
    // Reached by an empty array or one that starts with something other than an object.
    return std::nullopt;
}

std::optional<RoomKey> roomKey(const QString& key) {
    bool ok = false;
    // The whole key has to be a number: "12" gives room 12, "error" gives none. Without the flag a
    // failed conversion would pass for 0, the general chat.
    const RoomKey k = key.toLongLong(&ok);
    return ok ? std::optional(k) : std::nullopt;
}
}  // namespace

ChatRecord ChatRecord::fromJson(const QJsonObject& o) {
    // The initializers have to follow the order in which the struct declares its fields. A missing
    // boolean reads as false.
    return {.id = toInt(o["id"]),
            .gameId = toInt(o["gameId"]),
            .fromId = optInt(o["fromId"]),
            .fromTokenName = toText(o["fromTokenName"]),
            .fromTokenId = toInt(o["fromTokenId"]),
            .fromAccount = toText(o["fromAccount"]),
            .fromDM = o["fromDM"].toBool(),
            .toTokenName = optText(o["toTokenName"]),
            .toAccount = toText(o["toAccount"]),
            .toAll = o["toAll"].toBool(),
            .secret = o["private"].toBool(),
            .verb = toText(o["verb"]),
            .text = toText(o["text"]),
            .timestamp = toInt(o["timestamp"]),
            .addedToDB = toInt(o["addedToDB"]),
            .tType = optText(o["tType"]),
            .pColor = toInt(o["pColor"]),
            .iColor = toInt(o["iColor"]),
            .rColor = toInt(o["rColor"]),
            .rStyle = toInt(o["rStyle"]),
            .rTexture = toInt(o["rTexture"]),
            .rRotation = toInt(o["rRotation"]),
            .tIcon = toText(o["tIcon"])};
}

QJsonObject ChatRecord::toJson() const {
    QJsonObject o{{"id", num(id)},
                  {"gameId", num(gameId)},
                  {"fromTokenName", fromTokenName},
                  {"fromTokenId", num(fromTokenId)},
                  {"fromAccount", fromAccount},
                  {"fromDM", fromDM},
                  {"toTokenName", orNull(toTokenName)},
                  {"toAccount", toAccount},
                  {"toAll", toAll},
                  {"private", secret},
                  {"verb", verb},
                  {"text", text},
                  {"timestamp", num(timestamp)},
                  {"addedToDB", num(addedToDB)},
                  {"tType", orNull(tType)},
                  {"pColor", num(pColor)},
                  {"iColor", num(iColor)},
                  {"rColor", num(rColor)},
                  {"rStyle", num(rStyle)},
                  {"rTexture", num(rTexture)},
                  {"rRotation", num(rRotation)},
                  {"tIcon", tIcon}};
    // Without a sender id the key is left out altogether, unlike toTokenName and tType, which are
    // written as null.
    if (fromId) o["fromId"] = num(*fromId);
    return o;
}

std::optional<ChatAnswer> readChatAnswer(const QByteArray& body) {
    const auto object = firstObject(body);
    if (!object) return std::nullopt;
    ChatAnswer answer;
    for (auto it = object->begin(); it != object->end(); ++it) {
        const auto key = roomKey(it.key());
        // {"error": "x"} fails here on its key, whereas {} has nothing to fail on and gives an
        // empty answer, not none.
        if (!key || !it.value().isArray()) return std::nullopt;  // an error body, not rooms
        std::vector<ChatRecord> records;
        // Elements that are not objects are passed over; the room itself is still reported, even
        // with no records.
        for (const auto& v : it.value().toArray())
            if (v.isObject()) records.push_back(ChatRecord::fromJson(v.toObject()));
        answer.emplace_back(*key, std::move(records));
    }
    return answer;
}

namespace {
std::map<RoomKey, std::vector<Chatter>> chatterMap(const QJsonValue& value) {
    std::map<RoomKey, std::vector<Chatter>> out;
    const QJsonObject rooms = value.toObject();
    for (auto it = rooms.begin(); it != rooms.end(); ++it) {
        const auto key = roomKey(it.key());
        if (!key) continue;
        // Creates the room's list before reading its entries, so a room where nobody is listed is
        // present with an empty list.
        auto& list = out[*key];
        for (const auto& v : it.value().toArray()) {
            const QJsonObject e = v.toObject();
            list.push_back({.tokenName = optText(e["tokenName"]),
                            .tokenId = toInt(e["tokenId"]),
                            .accountId = toInt(e["accountId"]),
                            .accountName = toText(e["accountName"])});
        }
    }
    return out;
}
}  // namespace

std::optional<Chatters> readChatters(const QByteArray& body) {
    const auto object = firstObject(body);
    // Both sides must be objects, though either may be empty; the result then still counts as
    // fetched.
    if (!object || !object->value("to").isObject() || !object->value("from").isObject()) return std::nullopt;
    return Chatters{
        .to = chatterMap(object->value("to")), .from = chatterMap(object->value("from")), .fetched = true};
}

}  // namespace vellane::chat
