#pragma once

// The map library's reads and writes of the user database: the list of the
// board, the chips, one map's row, creating, changing, copying, deleting and
// importing maps. Names and descriptions are stored encoded; the shown forms
// go in and come out here.

#include "maps/room/MapLibraryRules.h"
#include "storage/Database.h"
#include "storage/records/MapRecord.h"

#include <QJsonArray>

#include <optional>
#include <vector>

namespace vellane::maps {

// A sheaf of the board: one listed map.
struct MapSheaf {
    std::int64_t id = 0;
    QString name;  // shown form
    int category = 0;
    int background = 1;  // a stored 0 reads as 1
};

// A map's properties as the options page edits them, in shown form.
struct MapFields {
    QString name;
    int category = 0;
    QString description;
    int background = 1;
};

// One change sent in a property list.
struct MapProperty {
    QString property;
    QJsonValue value;
};

class MapsTable {
public:
    MapsTable(storage::Database& db) : db_(db) {}

    // The categories that have maps, ascending, each once (only those of the table).
    std::vector<int> categoriesWithMaps();
    // The listed maps of the shown categories, in the sort's order.
    std::vector<MapSheaf> listMaps(const LiveCategories& live, MapSort sort);
    std::optional<storage::MapRecord> row(std::int64_t id);

    // The stored sort ("chrono" when it cannot be read) and its change.
    MapSort storedSort();
    void storeSort(MapSort sort, std::int64_t now);

    // Writes a new map: a first row, then the completing update. `reuse` is
    // the row of an earlier attempt whose create the service did not confirm:
    // it is completed again instead of adding a second. Gives the id.
    std::int64_t createMap(const MapFields& fields, int lastZoom, std::int64_t now,
                           std::optional<std::int64_t> reuse = std::nullopt);
    // The body of the new-map request.
    static QJsonObject newMapBody(std::int64_t id, const MapFields& fields, int lastZoom, std::int64_t now);
    // The order in which the service reads the new map's keys.
    static const QStringList& newMapKeys();

    // The columns that differ, written with a fresh time; the property list
    // to send (lastModified last), or nothing when only the time would change.
    std::vector<MapProperty> changeMap(std::int64_t id, const MapFields& before, const MapFields& after,
                                       std::int64_t now);
    static QJsonArray propertyList(const std::vector<MapProperty>& changes);

    // The copy's row, under the first free forgery name; gives its id and name.
    struct Copy {
        std::int64_t id = 0;
        QString name;  // shown form
        QString base;
    };
    Copy addCopy(std::int64_t sourceId, const MapFields& fields, std::int64_t panX, std::int64_t panY,
                 int lastZoom, std::int64_t now);
    // Copies the source's tile rows under the copy's id, all columns kept.
    void copyRows(std::int64_t sourceId, std::int64_t copyId, std::int64_t now);

    // After the service deleted the map: its row and its tile rows, stamped
    // with the service's time.
    void deleteMap(std::int64_t id, std::int64_t serviceTime);

    // Writes the records of a map list answer; gives the newest (the first
    // of equals), whose time becomes the maps' time when above 0.
    std::optional<storage::MapRecord> writeRecords(const QJsonArray& records, std::int64_t now);
    std::int64_t mapsTime();

private:
    storage::Database& db_;
};

}  // namespace vellane::maps
