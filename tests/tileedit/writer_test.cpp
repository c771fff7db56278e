#include "tiles/rows/RowWriter.h"

#include "net/OutgoingQueue.h"
#include "net/SyncFixture.h"

#include <QJsonArray>

using namespace vellane;
using namespace vellane::tiles;
using namespace vellane::net::testing;
using storage::Db;
using storage::Value;

namespace {

class WriterTest : public SyncFixture {
protected:
    void SetUp() override {
        SyncFixture::SetUp();
        queue = std::make_unique<net::OutgoingQueue>(db, queueContext());
        writer = std::make_unique<RowWriter>(RowWriterContext{.db = db,
                                                              .queue = *queue,
                                                              .send = service.sender(),
                                                              .currentUser = [] { return 7; },
                                                              .now = [this] { return now(); }});
        db.insertDB(Db::User, 1, "maps", {"id", "mapName", "lastModified"}, {3, "Crypt", 1});
    }
    // The queue of a device signed in as account 7 with map 3 open (or a
    // game on it); a second one over the same database is the next start of
    // the application.
    net::QueueContext queueContext() {
        return {.now = [this] { return now(); },
                .send = service.sender(),
                .currentUser = [] { return 7; },
                .usingMapFor = [this] { return openUse; },
                .currentMapId = [] { return 3; },
                .currentGameId = [this] { return openGame; }};
    }
    TileRow row(qint64 id, const char* name, int kind = 1, qint64 owner = 7) {
        TileRow r;
        r.id = id;
        r.mapId = 3;
        r.XX = 100 * static_cast<int>(id);
        r.tileName = name;
        r.zOrder = id;
        r.blob = kind;
        r.tType = "0000";
        r.mapObjectType = kind == 999 ? "token" : "tile";
        r.tokenOwner = owner;
        r.lastModified = now();
        return r;
    }
    QStringList stored() {
        QStringList out;
        for (const auto& r : rows("mapData", "ORDER BY id, tileName")) out << r["tileName"].toText();
        return out;
    }
    std::unique_ptr<net::OutgoingQueue> queue;
    std::unique_ptr<RowWriter> writer;
    const RowScope scope{.mapId = 3, .owner = 7};
    net::MapUse openUse = net::MapUse::Map;
    qint64 openGame = 0;
};

}  // namespace

TEST_F(WriterTest, APressIsStoredStampedAndQueued) {
    writer->write(scope,
                  {{RowChange::Kind::Insert, row(1, "grass")}, {RowChange::Kind::Insert, row(2, "moss")}});
    TileRow changed = row(1, "grass");
    changed.tType = "0101";
    writer->write(scope, {{RowChange::Kind::Update, changed}, {RowChange::Kind::Delete, row(2, "moss")}});
    EXPECT_EQ(stored(), (QStringList{"grass"}));
    EXPECT_EQ(rows("mapData", "WHERE id = 1").front()["tType"].toText(), "0101");
    EXPECT_EQ(rows("maps", "WHERE id = 3").front()["lastModified"].toInt(), changed.lastModified + 1);
    // The deletion sends the queued rows first, then goes to the delete path.
    EXPECT_EQ(queue->queued(), 0u);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3");
    service.answer(200);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3/delete");
}

TEST_F(WriterTest, InAGameAnotherPlayersTokenWithTheTilesIdIsNeverTaken) {
    const RowScope game{.mapId = 3, .gameId = 9, .inGame = true, .owner = 7};
    db.insertDB(Db::User, 1, "gameData",
                {"id", "mapId", "gameId", "tileName", "blob", "tokenOwner", "zOrder"},
                {2, 3, 9, "token", 999, 77, 2});
    TileRow tile = row(2, "moss");
    tile.gameId = 9;
    writer->write(game, {{RowChange::Kind::Insert, tile}});
    tile.tType = "0011";
    writer->write(game, {{RowChange::Kind::Update, tile}});
    writer->write(game, {{RowChange::Kind::Delete, tile}});
    const auto left = db.callDB(Db::User, "gameData", "*", {"WHERE gameId = 9", {}});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front()["tileName"].toText(), "token");
    EXPECT_EQ(left.front()["tType"].toText(), "");
}

// The live sync judges older answers by the removed copy's own time, so it
// must hear of a game row's removal, tile or token, while that copy is stored.
TEST_F(WriterTest, AGameRowIsAnnouncedGoneWhileItsCopyIsStillStored) {
    const RowScope game{.mapId = 3, .gameId = 9, .inGame = true, .owner = 7};
    TileRow tile = row(2, "moss");
    TileRow token = row(5, "token", 999, 77);
    for (TileRow* r : {&tile, &token}) r->gameId = 9;
    writer->write(game, {{RowChange::Kind::Insert, tile}});
    db.insertDB(Db::User, 1, "gameData", {"id", "mapId", "gameId", "tileName", "blob", "tokenOwner"},
                {5, 3, 9, "token", 999, 77});
    writer->write(scope, {{RowChange::Kind::Insert, row(1, "grass")}});
    std::vector<std::tuple<qint64, int, qint64, std::size_t>> heard;  // id, kind, owner, copies then
    writer->removing().connect([&](const storage::GameDataRow& r, std::int64_t) {
        heard.emplace_back(
            r.id, r.blob, r.tokenOwner.value_or(0),
            rows("gameData", QStringLiteral("WHERE id = %1 AND blob = %2").arg(r.id).arg(r.blob)).size());
    });

    writer->write(scope, {{RowChange::Kind::Delete, row(1, "grass")}});
    EXPECT_TRUE(heard.empty()) << "a map has no live sync";
    writer->write(game, {{RowChange::Kind::Delete, tile}});
    writer->write(game, {{RowChange::Kind::Delete, token}});
    const decltype(heard) expected{{2, 1, 7, 1u}, {5, 999, 77, 1u}};
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(rows("gameData", "WHERE gameId = 9").empty());
}

TEST_F(WriterTest, BatchesOfOtherRowsGoSideBySideAndAFailedBatchGoesIntoTheQueue) {
    writer->writeBatch(3, {.time = 10, .localDeletes = {1, 2}, .rows = {row(1, "grass"), row(2, "grass")}});
    writer->writeBatch(
        3, {.time = 11, .localDeletes = {3, 4}, .serviceDeletes = {4}, .rows = {row(3, "grass")}});
    EXPECT_EQ(stored(), (QStringList{"grass", "grass", "grass"}));  // both stored at once
    ASSERT_EQ(service.sent.size(), 2u);                             // they share no row
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3");
    EXPECT_EQ(header(service.sent.front(), "timestamp"), "10");
    EXPECT_EQ(bodyOf(service.sent.front()).toArray().size(), 2);
    EXPECT_EQ(pageOf(service.sent.back()), "accounts/7/mapSwath/3/delete");
    EXPECT_EQ(bodyOf(service.sent.back()).toArray(), QJsonArray{4});
    service.answer(500);  // the first refused: its rows go into the map queue
    EXPECT_EQ(queue->queued(), 2u);
    service.answer(200);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3");
    service.answer(200);
    EXPECT_EQ(writer->batchesInFlight(), 0u);
    queue->checkDataQueues();  // the queue sends the failed batch's rows
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(bodyOf(service.sent.front()).toArray().size(), 2);
}

// A batch refused after its user went into a game on the same map: its
// deletions still go to the map, never as removals of the game's rows of
// those ids, and stay owed until the service has them.
TEST_F(WriterTest, ARefusedBatchOfAMapGoesToTheMapThoughAGameIsOpenByThen) {
    writer->writeBatch(
        3, {.time = 10, .localDeletes = {1, 4}, .serviceDeletes = {4}, .rows = {row(1, "grass")}});
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3/delete");
    openUse = net::MapUse::Game;
    openGame = 9;
    service.answer(500);
    service.awaitRequest();
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3/delete");
    EXPECT_EQ(bodyOf(service.sent.front()).toArray(), QJsonArray{4});
    EXPECT_EQ(queue->deletedMapRows(3), std::set<std::int64_t>{4});
    EXPECT_TRUE(queue->holdsMapRow(3, 1)) << "the batch's row waits in the map queue";
}

// A run that ends while a batch is on its way: the next start sends its rows
// and the opening's prune spares them, since they were stored as unconfirmed
// with the rows themselves.
TEST_F(WriterTest, ABatchOnItsWayIsStoredUntilTheServiceConfirmsIt) {
    writer->writeBatch(3, {.time = 10, .rows = {row(1, "grass"), row(2, "grass")}});
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_TRUE(queue->holdsMapRow(3, 1));
    const QString stored = rows("mapDataQueue", "WHERE id = 1").front()["jSON"].toText();
    EXPECT_TRUE(stored.contains("\"id\":1") && stored.contains("\"id\":2")) << stored.toStdString();
    {
        net::OutgoingQueue next(db, queueContext());
        next.sendStoredQueue(net::QueueType::Map);
        ASSERT_EQ(service.sent.size(), 2u);
        EXPECT_EQ(bodyOf(service.sent.back()).toArray().size(), 2);
    }
    service.answer(200);  // the batch's own request
    EXPECT_FALSE(queue->holdsMapRow(3, 1));
    EXPECT_EQ(rows("mapDataQueue", "WHERE id = 1").front()["jSON"].toText(), "");
}

// A swath erase whose batch holds only deletions, the run ended before the
// service answered: the next start sends them, and no download brings the
// erased rows back meanwhile.
TEST_F(WriterTest, AnErasingBatchOnItsWayIsStoredUntilTheServiceConfirmsIt) {
    writer->writeBatch(3, {.time = 10, .localDeletes = {1, 2}, .serviceDeletes = {1, 2}});
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3/delete");
    service.drop();
    net::OutgoingQueue next(db, queueContext());
    EXPECT_EQ(next.deletedMapRows(3), (std::set<std::int64_t>{1, 2}));
    next.sendStoredQueue(net::QueueType::Map);
    ASSERT_EQ(service.sent.size(), 2u);  // deletions of two rows, side by side
    for (const QJsonArray& ids : {QJsonArray{1}, QJsonArray{2}}) {
        EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3/delete");
        EXPECT_EQ(bodyOf(service.sent.front()).toArray(), ids);
        service.answer(200);
    }
    EXPECT_TRUE(next.deletedMapRows(3).empty());
    EXPECT_EQ(rows("mapDataQueue", "WHERE id = 1").front()["jSON"].toText(), "");
}

// A batch waiting its turn behind another of the same row while that row is
// erased: the row does not go out again, since the service, keeping no
// deletions, would take it back in after its deletion had gone ahead.
TEST_F(WriterTest, ARowErasedWhileItsBatchWaitsDoesNotGoOut) {
    writer->writeBatch(3, {.time = 10, .rows = {row(1, "grass"), row(3, "moss")}});
    writer->writeBatch(3, {.time = 11, .localDeletes = {3}, .rows = {row(2, "grass"), row(3, "grass")}});
    ASSERT_EQ(service.sent.size(), 1u);  // the second shares row 3: it waits
    db.deleteFromDB(now(), Db::User, "mapData", {"WHERE mapId = 3 AND id = 3", {}});
    queue->pushQueue({.itemId = 3, .scope = {.mapId = 3}, .verb = net::Verb::Delete});
    ASSERT_EQ(service.sent.size(), 1u);  // the deletion waits for both batches
    service.answer(200);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3");
    ASSERT_EQ(bodyOf(service.sent.front()).toArray().size(), 1);
    EXPECT_EQ(bodyOf(service.sent.front()).toArray()[0].toObject()["id"].toInt(), 2);
    service.answer(200);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3/delete");
    EXPECT_EQ(bodyOf(service.sent.front()).toArray(), QJsonArray{3});
}

TEST_F(WriterTest, ErasingTheMapLeavesNothingQueuedToSendLater) {
    writer->write(scope,
                  {{RowChange::Kind::Insert, row(1, "grass")}, {RowChange::Kind::Insert, row(2, "moss")}});
    ASSERT_EQ(queue->queued(), 2u);
    ASSERT_FALSE(rows("mapDataQueue", "WHERE id = 1").front()["jSON"].toText().isEmpty());
    queue->clearMapQueue();
    EXPECT_EQ(queue->queued(), 0u);
    EXPECT_EQ(rows("mapDataQueue", "WHERE id = 1").front()["jSON"].toText(), "");
    queue->checkDataQueues();
    EXPECT_TRUE(service.sent.empty());
}
