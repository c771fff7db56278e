// The library's reads and writes of the maps table on a real SQLite file.

#include "maps/room/MapsTable.h"
#include "platform/io/Json.h"
#include "platform/stage/testing/Application.h"
#include "storage/Schema.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellane;
using maps::MapSort;
using storage::Db;

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with empty tables in a file of
// its own and can reuse small ids.
class MapsTableTest : public ::testing::Test {
protected:
    MapsTableTest() {
        stage::testing::ensureApplication();
        db.openUser(dir.filePath("user.db"));
        for (const char* t : {"maps", "mapData", "lastModifieds", "userData"})
            db.createTableDB(Db::User, *storage::schema::findUserTable(t));
    }
    // Writes past MapsTable, so storedName must already be in its encoded form. The row is written
    // at time 1, which mapsTime returns until something later is written.
    void add(std::int64_t id, const QString& storedName, std::int64_t category) {
        db.insertDB(Db::User, 1, "maps", {"id", "mapName", "tableName", "category", "backgroundColor"},
                    {id, storedName, "mapData", category, 0});
    }
    QStringList names(const maps::LiveCategories& live, MapSort sort) {
        QStringList out;
        for (const auto& m : table.listMaps(live, sort)) out << m.name;
        return out;
    }
    std::int64_t mapsTime() { return table.mapsTime(); }

    // Members are destroyed from last to first: the table goes before the database it was built
    // on, and the database before the directory that holds its file.
    QTemporaryDir dir;
    storage::Database db;
    maps::MapsTable table{db};
};

}  // namespace

// Category 11 lies outside the known 0 to 10, so "Lost" appears neither among the categories nor
// in the lists. Chrono puts the row added last first. The expected names are plain text because
// listMaps decodes what the row stores.
TEST_F(MapsTableTest, TheListKeepsToKnownCategoriesInEitherOrder) {
    add(1, "bog", 4);
    add(2, "Abbey", 8);
    add(3, "<SINGLE-QUOTE>Twas", 4);
    add(4, "Lost", 11);
    add(5, "zed", 0);
    EXPECT_EQ(table.categoriesWithMaps(), (std::vector<int>{0, 4, 8}));
    const maps::LiveCategories all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(names(all, MapSort::Chrono), (QStringList{"zed", "'Twas", "Abbey", "bog"}));
    // By the stored names, without regard to case: the encoded quote sorts as "<".
    EXPECT_EQ(names(all, MapSort::Alpha), (QStringList{"'Twas", "Abbey", "bog", "zed"}));
    EXPECT_EQ(names({4}, MapSort::Chrono), (QStringList{"'Twas", "bog"}));
    EXPECT_EQ(table.listMaps({4}, MapSort::Chrono).front().background, 1);  // a stored 0 reads as 1
}

// Given the id of an earlier attempt, createMap overwrites that row instead of adding another, so
// a retry leaves one map. The row then shows the second call's name and zoom under the first
// call's id.
TEST_F(MapsTableTest, ARetriedCreateCompletesItsFirstRowAgain) {
    const maps::MapFields first{
        .name = "Fen & Fell", .category = 4, .description = "It's wet", .background = 2};
    const auto id = table.createMap(first, 2, 100);
    const maps::MapFields renamed{.name = "Fen & Moor", .category = 5, .background = 3};
    EXPECT_EQ(table.createMap(renamed, 1, 200, id), id);
    const auto rows = db.callDB(Db::User, "maps", "*");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["mapName"].toText(), "Fen <AMPERSAND> Moor");
    EXPECT_EQ(rows[0]["tableName"].toText(), "mapData");
    EXPECT_EQ(rows[0]["lastZoom"].toInt(), 1);
    // newMapBody works from the fields it is given and not from the row, so it still says Fell
    // after the row became Moor. The id goes out as text, while category and zoom stay numbers.
    const auto body = maps::MapsTable::newMapBody(id, first, 2, 100);
    EXPECT_EQ(body.value("mapId").toString(), QString::number(id));
    EXPECT_EQ(body.value("mapDescription").toString(), "It<SINGLE-QUOTE>s wet");
    // The keys go out in the order the service reads them.
    EXPECT_EQ(
        io::jsonText(body, maps::MapsTable::newMapKeys()),
        QString(R"({"mapId":"%1","mapName":"Fen <AMPERSAND> Fell","mapDescription":"It<SINGLE-QUOTE>s wet",)"
                R"("category":4,"lastZoom":2,"backgroundColor":2,"lastModified":100})")
            .arg(id)
            .toUtf8());
    // A row of an attempt that has gone since is not brought back: a new one is made.
    db.deleteFromDB(300, Db::User, "maps", {"WHERE id = ?", {id}});
    EXPECT_NE(table.createMap(first, 2, 400, id), 0);
    EXPECT_EQ(db.callDB(Db::User, "maps", "id").size(), 1u);
}

// changeMap compares the two sets of fields it is given. Equal sets write nothing, so the time
// stays at 1 instead of moving to 50. In the second call name and background differ, which gives
// two entries plus lastModified, three in all.
TEST_F(MapsTableTest, OnlyRealChangesAreWrittenAndTheTimeGoesLast) {
    add(1, "Keep", 2);
    const maps::MapFields before{.name = "Keep", .category = 2, .description = "", .background = 1};
    EXPECT_TRUE(table.changeMap(1, before, before, 50).empty());
    EXPECT_EQ(mapsTime(), 1);
    auto after = before;
    // The background is assigned before the name, yet the name comes first in the list: the order
    // doesn't follow the assignments.
    after.background = 4;
    after.name = "Keep's End";
    const auto list = maps::MapsTable::propertyList(table.changeMap(1, before, after, 60));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toObject().value("property").toString(), "mapName");
    EXPECT_EQ(list[0].toObject().value("value").toString(), "Keep<SINGLE-QUOTE>s End");
    EXPECT_EQ(list[1].toObject().value("property").toString(), "backgroundColor");
    EXPECT_EQ(list[2].toObject().value("property").toString(), "lastModified");
    EXPECT_EQ(table.row(1)->backgroundColor, 4);
    EXPECT_EQ(mapsTime(), 60);
}

// The maps time comes from the newest record, 900, and not from the 5000 passed in. Record 3
// replaces the row already there while 9 and 10 are added, so three rows remain. Names arrive
// encoded and are stored unchanged.
TEST_F(MapsTableTest, ImportedRecordsReplaceByIdAndTheNewestSetsTheMapsTime) {
    add(3, "Old", 1);
    const QJsonArray records{
        QJsonObject{{"id", 3}, {"MapName", "Old <AMPERSAND> New"}, {"category", 2}, {"lastModified", 700}},
        QJsonObject{{"id", 9}, {"MapName", "Ferry<SINGLE-QUOTE>s"}, {"category", 6}, {"lastModified", 900}},
        QJsonObject{{"id", 10}, {"MapName", "Same time"}, {"category", 6}, {"lastModified", 900}}};
    const auto newest = table.writeRecords(records, 5000);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->id, 9);  // the first of equals
    EXPECT_EQ(mapsTime(), 900);
    EXPECT_EQ(table.row(3)->mapName, "Old <AMPERSAND> New");
    EXPECT_EQ(db.callDB(Db::User, "maps", "id").size(), 3u);
    // An empty batch has no newest record, so the result is empty and the 6000 passed in doesn't
    // reach the maps time.
    EXPECT_FALSE(table.writeRecords({}, 6000));
    EXPECT_EQ(mapsTime(), 900);
}

// Both tile rows have id 1 and differ only in their map, so a deletion by row id alone would take
// the tile of map 2 as well. The tiles were written at 800, and the deletion's earlier 300 leaves
// mapsTime there.
TEST_F(MapsTableTest, ADeletionTakesTheTileRowsAndNeverMovesTheTimeBack) {
    add(1, "Keep", 0);
    db.insertDB(Db::User, 800, "mapData", {"id", "mapId", "XX", "YY"}, {1, 1, 0, 0});
    db.insertDB(Db::User, 800, "mapData", {"id", "mapId", "XX", "YY"}, {1, 2, 0, 0});
    table.deleteMap(1, 300);
    EXPECT_FALSE(table.row(1));
    EXPECT_EQ(db.callDB(Db::User, "mapData", "mapId").size(), 1u);
    EXPECT_EQ(mapsTime(), 800);
}
