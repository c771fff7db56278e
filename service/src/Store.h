#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <optional>
#include <string>

#include "Database.h"

namespace vellane::service {

using Tx = Database::Transaction;

// The per-account tables the client downloads by name.
inline constexpr const char* kSyncTables[] = {"maps",          "Tokens",        "diceSets",
                                              "favoriteTiles", "commonFriends", "tutors"};
bool isSyncTable(const std::string& name);

QJsonObject parseObject(const std::string& text);
std::string toText(const QJsonObject& object);
std::string toText(const QJsonArray& array);
QString qs(const std::string& text);
std::string str(const QJsonValue& value);  // text of a string or a number
std::int64_t integer(const QJsonValue& value, std::int64_t fallback = 0);
bool isInteger(const QJsonValue& value);  // a whole number within 64 bits
bool inRange(const QJsonValue& value);    // anything but a number beyond 64 bits

// Rows of the per-account tables, kept as the client sent them. Every change
// also moves the table's change time, deletions included.
void touchTable(Tx& tx, std::int64_t account, const std::string& table, std::int64_t when);
void putRecord(Tx& tx, std::int64_t account, const std::string& table, const std::string& key,
               const QJsonObject& body, std::int64_t now);
bool deleteRecord(Tx& tx, std::int64_t account, const std::string& table, const std::string& key,
                  std::int64_t now);
std::optional<QJsonObject> getRecord(Tx& tx, std::int64_t account, const std::string& table,
                                     const std::string& key);

// A monotonic service clock: strictly rising across the service, in ms.
std::int64_t nextStamp(Tx& tx, const std::string& counter, std::int64_t minimumStep = 1);

}  // namespace vellane::service
