// Opening a map brings its rows up to date with the real service: the first
// time in bulk, later only what changed, and rows the service no longer
// holds go, unless they are still on their way to it.

#include "MapFixture.h"

#include "maps/open/MapRowSync.h"
#include "net/RestClient.h"
#include "support/RealService.h"
#include "support/WaitedCall.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>

using namespace mapstest;
using vellane::testing::RealService;
using vellane::testing::waitUntil;

namespace {

// The service is the one built beside this test (build/tests/test_maps).
const bool kServiceFound = [] {
    if (!qEnvironmentVariableIsSet("VELLANE_BUILD_DIR"))
        qputenv("VELLANE_BUILD_DIR",
                QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).dir().absolutePath().toUtf8() + "/..");
    return true;
}();

class MapRowSyncTest : public MapFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(RealService::program()) << "vellane-service is not beside the test programs";
        ASSERT_TRUE(service.ready()) << "the service did not start";
        const auto created = call({.method = net::Post,
                                   .page = net::RestPath("accounts") / "mapper" / "create",
                                   .body = QJsonObject{{"password", "1234"}, {"email", "m@example.net"}},
                                   .withResponse = true});
        const QJsonObject record = net::parseJSON(created).front().toObject();
        user = record.value("ID").toInteger();
        rest.setAuthToken(record.value("auth_token").toString());
        ASSERT_GT(user, 0) << created.body.toStdString();
    }

    net::RestReply call(net::RestCall request) {
        return vellane::testing::waitedCall(rest, std::move(request));
    }

    QJsonObject serviceRow(qint64 id, int x, qint64 time) {
        return {{"id", id},
                {"mapId", 7},
                {"XX", x},
                {"YY", 0},
                {"tileName", "barrel"},
                {"zOrder", id},
                {"blob", 0},
                {"rotationInt", 0},
                {"whichTile", 1},
                {"tType", "x"},
                {"mapObjectType", "tile"},
                {"tokenId", 0},
                {"tokenOwner", user},
                {"shiftX", 0},
                {"shiftY", 0},
                {"lastModified", time}};
    }
    void putRows(const QJsonArray& rows) {
        const auto r = call({.method = net::Put,
                             .page = "accounts/" + QString::number(user) + "/mapSwath/7",
                             .body = rows,
                             .conditional = {{"timestamp", std::int64_t{1000}}}});
        ASSERT_LT(r.status, 300) << r.body.toStdString();
    }
    // Runs one sync to its end.
    bool sync(std::function<bool(qint64)> held = {}) {
        bool opened = false, failed = false;
        maps::MapRowSync::syncMapData(
            {.rest = &rest,
             .db = &db,
             .currentUser = user,
             .mapId = 7,
             .now = [] { return qint64(5000); },
             .heldForUpload = std::move(held)},
            [&] { opened = true; }, [&](int) { failed = true; });
        EXPECT_TRUE(waitUntil([&] { return opened || failed; }));
        return opened;
    }
    std::vector<qint64> allIds() {
        std::vector<qint64> out;
        for (const auto& r :
             db.callDB(storage::Db::User, "mapData", "id", {"WHERE mapId = 7 ORDER BY id", {}}))
            out.push_back(r["id"].toInt());
        return out;
    }

    RealService service;
    io::HttpClient http;
    net::RestClient rest{{.apiBase = service.base() + "api/", .http = &http}};
    qint64 user = 0;
};

}  // namespace

TEST_F(MapRowSyncTest, TheFirstOpeningWritesEveryRowAndLaterOnesOnlyTheChanges) {
    putRows(QJsonArray{serviceRow(1, 0, 1000), serviceRow(2, 100, 1000), serviceRow(3, 200, 1000)});
    ASSERT_TRUE(sync());
    EXPECT_EQ(allIds(), (std::vector<qint64>{1, 2, 3}));

    // A row changed elsewhere replaces the local one whole.
    putRows(QJsonArray{serviceRow(2, 300, 90000000000000)});
    ASSERT_TRUE(sync());
    const auto moved = db.callDB(storage::Db::User, "mapData", "XX", {"WHERE mapId = 7 AND id = 2", {}});
    EXPECT_EQ(moved.front()["XX"].toInt(), 300);
    EXPECT_EQ(allIds().size(), 3u);
}

TEST_F(MapRowSyncTest, RowsTheServiceLostGoUnlessTheyAreOnTheirWayToIt) {
    putRows(QJsonArray{serviceRow(1, 0, 1000)});
    addRow(8, 0, 100, "barrel", 8, tiles::TileKind::Object);  // gone from the service
    addRow(9, 0, 200, "barrel", 9, tiles::TileKind::Object);  // still queued for upload
    ASSERT_TRUE(sync([](qint64 id) { return id == 9; }));
    EXPECT_EQ(allIds(), (std::vector<qint64>{1, 9}));
}

// Reopening a map that changed nowhere takes in no row, even when all its
// rows share one time; what was stored since comes, whatever the clock of
// the device that made it, and a device that lost its rows gets them all.
TEST_F(MapRowSyncTest, AReopeningTakesInOnlyWhatWasStoredSince) {
    putRows(QJsonArray{serviceRow(1, 0, 1000), serviceRow(2, 100, 1000), serviceRow(3, 200, 1000)});
    ASSERT_TRUE(sync());
    // Marked here, so that a row sent again would show.
    auto xOf = [&](qint64 id) {
        return db.callDB(storage::Db::User, "mapData", "XX", {"WHERE mapId = 7 AND id = ?", {id}})
            .front()["XX"]
            .toInt();
    };
    db.updateDB(storage::Db::User, 0, "mapData", {{"XX", 999}}, {"WHERE mapId = 7", {}}, storage::Stamp::Off);
    ASSERT_TRUE(sync());
    EXPECT_EQ(xOf(1), 999);
    EXPECT_EQ(xOf(3), 999);

    putRows(QJsonArray{serviceRow(4, 400, 10), serviceRow(5, 500, 90000000000000)});
    ASSERT_TRUE(sync());
    EXPECT_EQ(allIds(), (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(xOf(4), 400);
    EXPECT_EQ(xOf(1), 999);

    db.deleteFromDB(0, storage::Db::User, "mapData", {"WHERE mapId = 7", {}}, storage::Stamp::Off);
    ASSERT_TRUE(sync());
    EXPECT_EQ(allIds(), (std::vector<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(xOf(1), 0);
}
