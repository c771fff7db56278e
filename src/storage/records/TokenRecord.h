#pragma once

// A token design: a row of Tokens, and the tokenRecord that carries it to
// and from the service.

#include "platform/io/Sqlite.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <cstdint>

namespace vellane::storage {

struct TokenRecord {
    std::int64_t id = 0;  // made by the service
    QString tokenName;    // encoded, as stored and sent
    QString typeId;       // "pc", "npc", "foe"
    std::int64_t tSize = 0;
    std::int64_t pColor = 0;
    std::int64_t iColor = 0;
    std::int64_t rStyle = 0;
    std::int64_t rColor = 0;
    std::int64_t rTexture = 0;
    std::int64_t rRotation = 0;
    QString tIcon;
    QString tokenDesc;  // encoded
    bool deleted = false;
    std::int64_t displayOrder = 0;
    std::int64_t lastModified = 0;

    static TokenRecord fromRow(const sqlite::Row& row);
    // The service's rows carry the design's id as "id" or "tokenId".
    static TokenRecord fromJson(const QJsonObject& o);
    // The body of a new or edited design: rTexture and rRotation go as text.
    QJsonObject toJson() const;
    static const QStringList& columns();
    std::vector<sqlite::Value> values() const;
    bool operator==(const TokenRecord&) const = default;
};

}  // namespace vellane::storage
