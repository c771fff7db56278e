// A run killed while its rows waited in the upload queue: the next start
// opens the map without losing them, and they still reach the service.

#include "RoomFixture.h"

#include "storage/records/TileRow.h"

using vellane::core::PageKey;

using namespace roomtest;

namespace {

class UncleanExit : public RoomFixture {
protected:
    UncleanExit() {
        mine.db.createTableDB(Db::User, *storage::schema::findUserTable("mapDataQueue"));
        for (int id : {1, 2}) mine.db.insertDB(Db::User, 0, "mapDataQueue", {"id", "lastModified"}, {id, 0});
    }
    // `reaches` false: a run whose requests never leave the device.
    std::unique_ptr<net::OutgoingQueue> makeQueue(bool reaches = true) {
        return std::make_unique<net::OutgoingQueue>(
            mine.db, net::QueueContext{.now = [this] { return ++clock; },
                                       .send =
                                           [this, reaches](net::RestCall c) {
                                               if (reaches) rest.restAPI(std::move(c));
                                           },
                                       .currentUser = [this] { return mine.id; },
                                       .usingMapFor = [] { return net::MapUse::Map; },
                                       .currentMapId = [] { return std::int64_t{4}; },
                                       .currentGameId = [] { return std::int64_t{0}; }});
    }
    void writeRow(std::int64_t id, const QString& tileName) {
        storage::MapDataRow row;
        row.id = id;
        row.mapId = 4;
        row.XX = 100 * id;
        row.tileName = tileName;
        row.zOrder = id;
        row.lastModified = ++clock;
        mine.db.insertOrUpdateDB(Db::User, row.lastModified, "mapData", storage::MapDataRow::columns(),
                                 row.values());
    }
    std::set<std::int64_t> ids(const std::function<storage::Rows()>& read) {
        std::set<std::int64_t> out;
        for (const auto& r : read()) out.insert(r["id"].toInt());
        return out;
    }
    std::set<std::int64_t> serviceIds() {
        const auto reply = call({.page = "accounts/" + QString::number(mine.id) + "/mapData/4",
                                 .conditional = {{"If-Modified-Since", std::int64_t{0}}}});
        std::set<std::int64_t> out;
        const auto answer = net::parseJSON(reply);
        if (answer.size() >= 2)
            for (const auto& v : answer[1].toArray()) out.insert(v.toObject().value("id").toInteger());
        return out;
    }
    void openTheMap() {
        const int shown = mapPageShown;
        open(PageKey::mapRoom);
        tapAndSettle(std::dynamic_pointer_cast<stage::Clip>(holder(0)->childAt(holder(0)->numChildren() - 1))
                         ->child("loadMapBtn"));
        ASSERT_TRUE(until([&] { return mapPageShown > shown; }));
        waitForService();
    }
};

TEST_F(UncleanExit, QueuedRowsOfAKilledRunSurviveTheNextOpeningAndReachTheService) {
    addMap(4, "Keep", 1);
    // Two rows that reached the service on an earlier day.
    {
        auto earlier = makeQueue();
        queue = earlier.get();
        for (int id : {1, 2}) {
            writeRow(id, "barrel");
            earlier->pushQueue({.itemId = id, .scope = {.mapId = 4}});
        }
        earlier->checkDataQueues();
        ASSERT_TRUE(until([&] { return earlier->inFlight() == 0 && serviceIds().size() == 2; }));
    }
    // A tile and a token placed, then the run killed before they went out.
    {
        auto killed = makeQueue();
        writeRow(3, "barrel");
        killed->pushQueue({.itemId = 3, .scope = {.mapId = 4}});
        writeRow(4, "token");
        killed->pushQueue({.itemId = 4, .scope = {.mapId = 4}});
    }
    const auto local = [&] {
        return mine.db.callDB(Db::User, "mapData", "id", {"WHERE mapId = ?", {std::int64_t{4}}});
    };

    // The next start opens the map before its stored queue was taken up.
    auto next = makeQueue();
    queue = next.get();
    openTheMap();
    EXPECT_EQ(ids(local), (std::set<std::int64_t>{1, 2, 3, 4}));

    // Taken up and sent, the rows reach the service and a later opening keeps them.
    next->sendStoredQueue(net::QueueType::Map);
    ASSERT_TRUE(until([&] { return next->inFlight() == 0 && next->queued() == 0; }));
    EXPECT_EQ(serviceIds(), (std::set<std::int64_t>{1, 2, 3, 4}));
    openTheMap();
    EXPECT_EQ(ids(local), (std::set<std::int64_t>{1, 2, 3, 4}));
}

// Tiles erased by a run that was killed before their deletions went out:
// the next opening does not take the service's copies back in, and once the
// stored queue is sent the service forgets them too.
TEST_F(UncleanExit, RowsErasedByAKilledRunStayErasedAndTheServiceForgetsThem) {
    addMap(4, "Keep", 1);
    {
        auto earlier = makeQueue();
        queue = earlier.get();
        for (int id : {1, 2, 3}) {
            writeRow(id, "barrel");
            earlier->pushQueue({.itemId = id, .scope = {.mapId = 4}});
        }
        earlier->checkDataQueues();
        ASSERT_TRUE(until([&] { return earlier->inFlight() == 0 && serviceIds().size() == 3; }));
    }
    {
        auto killed = makeQueue(false);
        queue = killed.get();
        for (int id : {2, 3}) {
            mine.db.deleteFromDB(++clock, Db::User, "mapData", {"WHERE mapId = 4 AND id = ?", {id}});
            killed->pushQueue({.itemId = id, .scope = {.mapId = 4}, .verb = net::Verb::Delete});
        }
    }
    const auto local = [&] {
        return mine.db.callDB(Db::User, "mapData", "id", {"WHERE mapId = ?", {std::int64_t{4}}});
    };

    auto next = makeQueue();
    queue = next.get();
    openTheMap();
    EXPECT_EQ(ids(local), (std::set<std::int64_t>{1}));

    next->sendStoredQueue(net::QueueType::Map);
    ASSERT_TRUE(until([&] { return next->deletedMapRows(4).empty(); }));
    EXPECT_EQ(serviceIds(), (std::set<std::int64_t>{1}));
    openTheMap();
    EXPECT_EQ(ids(local), (std::set<std::int64_t>{1}));
}

}  // namespace
