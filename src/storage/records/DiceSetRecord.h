#pragma once

// One dice set of a token: a row of diceSets and the diceSetRecord sent to
// the service.

#include "platform/io/Sqlite.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <cstdint>

namespace vellane::storage {

struct DiceSetRecord {
    std::int64_t id = 0;  // made on the device
    QString dsName;       // plain text on the wire
    std::int64_t amt = 1;
    std::int64_t dieValue = 0;
    std::int64_t bonus = 0;
    std::int64_t dieVisible = 1;
    std::int64_t tokenId = 0;  // a Tokens id, -99 or -1
    std::int64_t color = 0;
    std::int64_t displayOrder = 0;
    std::int64_t lastModified = 0;

    static DiceSetRecord fromRow(const sqlite::Row& row);
    static DiceSetRecord fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    static const QStringList& columns();
    std::vector<sqlite::Value> values() const;
    bool operator==(const DiceSetRecord&) const = default;
};

}  // namespace vellane::storage
