/*
 * Reads the catalogue's JSON lists from disk afresh on each call and finds tile names in them by a
 * linear search.
 */
#include "Catalogue.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace vellane::service::catalogue {

QJsonArray readList(const std::string& catalogueDir, const char* list) {
    QFile file(QString::fromStdString(catalogueDir + "/" + list));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

std::string tileName(const std::string& catalogueDir, std::int64_t id) {
    for (const auto& entry : readList(catalogueDir, kTileList)) {
        const QJsonObject tile = entry.toObject();
        // An entry without an integer id reads as -1, so it can match only a search for -1.
        if (tile.value("id").toInteger(-1) == id) return tile.value("name").toString().toStdString();
    }
    return {};
}

}  // namespace vellane::service::catalogue
