/*
 * Keeps each account's synced rows as JSON text in one records table, and converts between Qt's
 * JSON values, standard strings and 64-bit integers. The record functions run inside the caller's
 * transaction and commit nothing themselves, so a row and its table's change time are kept
 * together or not at all. Writes and deletions both end in touchTable, which is what lets a device
 * learn that a table changed without reading its rows.
 */
#include "Store.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

#include "Credentials.h"

namespace vellane::service {

bool isSyncTable(const std::string& name) {
    return std::any_of(std::begin(kSyncTables), std::end(kSyncTables),
                       [&](const char* t) { return name == t; });
}

// Malformed text, or text whose top level is not an object, gives an empty object rather than an
// error.
QJsonObject parseObject(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

std::string toText(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string toText(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

std::string str(const QJsonValue& value) {
    if (value.isString()) return value.toString().toStdString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Below 9e15 a double still holds whole numbers exactly, so they print as plain digits:
        // 1234567 stays 1234567, where the six significant digits of QString::number would give
        // 1.23457e+06.
        if (std::floor(d) == d && std::fabs(d) < 9e15) return std::to_string(static_cast<std::int64_t>(d));
        return QString::number(d).toStdString();
    }
    if (value.isBool()) return value.toBool() ? "1" : "0";
    return {};
}

namespace {

// Whether a number has a 64-bit integer value: casting any other is undefined.
bool fitsInteger(double d) {
    // The upper bound is exclusive because 2^63 is one past the largest 64-bit integer, while
    // -2^63 is the smallest and fits. NaN fails the comparisons.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    return d >= -kLimit && d < kLimit;
}

}  // namespace

bool inRange(const QJsonValue& value) {
    return !value.isDouble() || fitsInteger(value.toDouble());
}

bool isInteger(const QJsonValue& value) {
    if (value.isDouble())
        return fitsInteger(value.toDouble()) && std::floor(value.toDouble()) == value.toDouble();
    if (value.isString()) {
        bool ok = false;
        // The whole string must parse: "7" passes, "7.0" and an empty string do not.
        value.toString().toLongLong(&ok);
        return ok;
    }
    return false;
}

// A fractional number is cut towards zero, so 2.9 gives 2, but the string "2.9" does not parse and
// gives the fallback.
std::int64_t integer(const QJsonValue& value, std::int64_t fallback) {
    if (value.isDouble())
        return fitsInteger(value.toDouble()) ? static_cast<std::int64_t>(value.toDouble()) : fallback;
    if (value.isBool()) return value.toBool() ? 1 : 0;
    if (value.isString()) {
        bool ok = false;
        const qlonglong n = value.toString().toLongLong(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

void touchTable(Tx& tx, std::int64_t account, const std::string& table, std::int64_t when) {
    // The later time wins: with 500 stored, a touch at 400 leaves 500.
    tx.exec(
        "INSERT INTO table_times(account, tbl, changed) VALUES(?, ?, ?) "
        "ON CONFLICT(account, tbl) DO UPDATE SET changed = max(changed, excluded.changed)",
        account, table, when);
}

void putRecord(Tx& tx, std::int64_t account, const std::string& table, const std::string& key,
               const QJsonObject& body, std::int64_t now) {
    // Two times are kept: lastModified as the body states it, or now if it states none, and
    // stored, which is the service's own time of the write.
    tx.exec(
        "INSERT INTO records(account, tbl, key, body, lastModified, stored) VALUES(?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(account, tbl, key) DO UPDATE SET body = excluded.body, "
        "lastModified = excluded.lastModified, stored = excluded.stored",
        account, table, key, toText(body), integer(body.value("lastModified"), now), now);
    touchTable(tx, account, table, now);
}

bool deleteRecord(Tx& tx, std::int64_t account, const std::string& table, const std::string& key,
                  std::int64_t now) {
    tx.exec("DELETE FROM records WHERE account = ? AND tbl = ? AND key = ?", account, table, key);
    // Deleting a key that is not there leaves the change time alone.
    const bool removed = tx.changes() > 0;
    if (removed) touchTable(tx, account, table, now);
    return removed;
}

std::optional<QJsonObject> getRecord(Tx& tx, std::int64_t account, const std::string& table,
                                     const std::string& key) {
    auto body =
        tx.text("SELECT body FROM records WHERE account = ? AND tbl = ? AND key = ?", account, table, key);
    if (!body) return std::nullopt;
    return parseObject(*body);
}

// After a last stamp of 1000 and a step of 1, a clock at 990 gives 1001 and a clock at 1200 gives
// 1200. The stamp is used up only if the caller commits.
std::int64_t nextStamp(Tx& tx, const std::string& counter, std::int64_t minimumStep) {
    const std::int64_t last = tx.integer("SELECT value FROM counters WHERE name = ?", counter).value_or(0);
    const std::int64_t next = std::max(nowMs(), last + minimumStep);
    tx.exec(
        "INSERT INTO counters(name, value) VALUES(?, ?) ON CONFLICT(name) DO UPDATE SET value = "
        "excluded.value",
        counter, next);
    return next;
}

}  // namespace vellane::service
