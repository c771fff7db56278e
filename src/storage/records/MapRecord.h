#pragma once

// One map of the user's library: a row of maps and the mapRecord of the
// service, whose "MapName" fills mapName.

#include "platform/io/Sqlite.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <cstdint>

namespace vellane::storage {

struct MapRecord {
    std::int64_t id = 0;  // made on the device: the next free id
    QString mapName;      // encoded
    QString tableName;
    std::int64_t category = 0;
    QString mapDescription;  // encoded
    std::int64_t mapPanX = 0;
    std::int64_t mapPanY = 0;
    std::int64_t lastZoom = 1;
    std::int64_t lastModified = 0;
    std::int64_t backgroundColor = 1;  // a stored 0 reads as 1

    static MapRecord fromRow(const sqlite::Row& row);
    static MapRecord fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    static const QStringList& columns();
    std::vector<sqlite::Value> values() const;
    bool operator==(const MapRecord&) const = default;
};

}  // namespace vellane::storage
