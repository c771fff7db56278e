// How long the square-by-square reads of a map build take over a large map,
// with the tile rows' square index and without it.

#include "Bench.h"
#include "storage/Database.h"
#include "storage/Schema.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

using namespace vellane::storage;

namespace {

// Sends one query for each square, side × side in all, and drops the rows it gets. The map id and
// the step of 100 must match what run() stores, or the queries would time empty results.
double readEverySquare(Database& db, int side) {
    QElapsedTimer t;
    t.start();
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            db.callDB(Db::User, "mapData", "*",
                      {"WHERE mapId = ? AND XX = ? AND YY = ? ORDER BY zOrder", {1, x * 100, y * 100}});
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

int run(const bench::Report& report) {
    QTemporaryDir dir;
    Database db;
    db.openUser(dir.filePath("bench.db"));
    db.createTableDB(Db::User, *schema::findUserTable("mapData"));
    db.createTableDB(Db::User, *schema::findUserTable("lastModifieds"));
    const int side = 100;  // 100 × 100 squares, two rows each: 20,000 rows
    {
        // All 20,000 rows are gathered first, then written in one transaction, which is over
        // before the first timing starts.
        auto t = db.transaction(Db::User);
        int id = 0;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                for (int z = 0; z < 2; ++z)
                    db.batchDB({"id", "mapId", "XX", "YY", "tileName", "zOrder"},
                               {++id, 1, x * 100, y * 100, "cairn", z});
        db.batchDBWrite(Db::User, 0, "mapData", Stamp::Off);
        t.commit();
    }
    report.put("rows", side * side * 2);
    report.put("without_index_ms", readEverySquare(db, side));
    // Created only after the first reading, so both readings see the same rows and differ by the
    // index. Indexes of other tables are left out, as they play no part in these queries.
    for (const IndexDef& index : schema::userIndexes())
        if (index.table == "mapData") db.createIndexDB(Db::User, index);
    report.put("with_index_ms", readEverySquare(db, side));
    return 0;
}

const bench::Register reg("square_lookup",
                          "reads of every square of a 20,000-row map, without and with the index", run);

}  // namespace
