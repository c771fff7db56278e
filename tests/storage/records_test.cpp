/*
 * Takes each storage record through its two conversions, to a table row and back and to JSON and
 * back, and compares the results. The row tests use real tables, so a record whose columns differ
 * from the schema fails at the insert. The JSON tests need no database and pin down the places
 * where wire names and types differ from the fields.
 */
#include "storage/Database.h"
#include "storage/records/DiceSetRecord.h"
#include "storage/records/MapRecord.h"
#include "storage/records/TileRow.h"
#include "storage/records/TokenRecord.h"

#include "TempDir.h"

using namespace vellane::storage;

namespace {

// Each record's columns are its table's, and it comes back from a row as it
// went in.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.openUser(tmp.file("r.db"));
        for (const char* t : {"Tokens", "maps", "diceSets", "mapData", "gameData", "lastModifieds"})
            db.createTableDB(Db::User, *schema::findUserTable(t));
    }
    template <typename R>
    R roundTrip(const QString& table, const R& record) {
        // columns() and values() must list the fields in the same order, since they are paired by
        // position. The table must be empty beforehand, as the first row is read back.
        db.insertDB(Db::User, 1, table, R::columns(), record.values());
        return R::fromRow(db.callDB(Db::User, table, "*").front());
    }
    TempDir tmp;
    Database db;
};

TEST_F(RecordsTest, RowsComeBackAsTheyWentIn) {
    const TokenRecord token{.id = 4,
                            .tokenName = "Orc",
                            .typeId = "foe",
                            .tSize = 2,
                            .rTexture = 3,
                            .tIcon = "orc.png",
                            .deleted = true,
                            .displayOrder = 1,
                            .lastModified = 99};
    EXPECT_EQ(roundTrip("Tokens", token), token);
    const MapRecord map{
        .id = 2, .mapName = "Crypt", .category = 3, .mapPanX = -50, .lastZoom = 4, .lastModified = 7};
    EXPECT_EQ(roundTrip("maps", map), map);
    // The name "007" would come back as "7" if it were ever treated as a number.
    const DiceSetRecord dice{.id = 1, .dsName = "007", .amt = 3, .dieValue = 6, .bonus = -2, .tokenId = -99};
    EXPECT_EQ(roundTrip("diceSets", dice), dice);
    MapDataRow tile;
    tile.id = 5;
    tile.mapId = 2;
    tile.tType = "0111door";
    tile.tokenOwner = 7;  // tokenId stays NULL
    EXPECT_EQ(roundTrip("mapData", tile), tile);
    GameDataRow gameTile;
    gameTile.id = 1;
    gameTile.gameId = 8;
    gameTile.tileName = "moss";
    EXPECT_EQ(roundTrip("gameData", gameTile), gameTile);
}

TEST(RecordJsonTest, WireFormsFollowTheService) {
    const TokenRecord token{.tokenName = "Orc", .rTexture = 3, .rRotation = 90, .lastModified = 5};
    const QJsonObject body = token.toJson();
    // Some numbers travel as strings, and fromJson has to turn them back into integers.
    EXPECT_EQ(body["rTexture"].toString(), "3");
    EXPECT_EQ(body["rRotation"].toString(), "90");
    EXPECT_FALSE(body.contains("id"));
    // The incoming key is tokenId, but it fills the field id.
    EXPECT_EQ(TokenRecord::fromJson(QJsonObject{{"tokenId", 12}, {"rTexture", "3"}}).id, 12);
    EXPECT_EQ(TokenRecord::fromJson(QJsonObject{{"tokenId", 12}, {"rTexture", "3"}}).rTexture, 3);

    const MapRecord map = MapRecord::fromJson({{"id", 3}, {"MapName", "Keep"}, {"backgroundColor", 0}});
    EXPECT_EQ(map.mapName, "Keep");
    // A background colour of 0 is read as 1.
    EXPECT_EQ(map.backgroundColor, 1);
    EXPECT_EQ(map.toJson()["MapName"].toString(), "Keep");

    MapDataRow tile;
    tile.id = 1;
    // Too large for 32 bits, but below 2^53, so a JSON double holds it exactly.
    tile.lastModified = 1735430000123;
    const MapDataRow back = MapDataRow::fromJson(tile.toJson());
    EXPECT_EQ(back, tile);
    EXPECT_TRUE(tile.toJson()["tokenId"].isNull());
}

}  // namespace
