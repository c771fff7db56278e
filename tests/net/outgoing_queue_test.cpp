/*
 * Drives the outgoing queue with a database and a scripted service that keeps each call in `sent`
 * until the test answers or drops it. A map change is written to the database, queued by its id
 * and sent in a batch, while a stored copy stays in row 1 of `mapDataQueue` until the service
 * confirms it. Game rows skip the waiting and go out one by one. Writes of the same row keep their
 * order, and writes of different rows may travel side by side. A batch that stays unanswered comes
 * back into the queue after the put-back time, and the stored copy lets a new queue on the same
 * database carry on.
 */
#include "net/OutgoingQueue.h"
#include "storage/Json.h"

#include "SyncFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

using namespace vellane;
using namespace vellane::net;
using namespace vellane::storage;
using namespace vellane::net::testing;

namespace {

// The queue's hooks read the fixture's fields at each call, so a test switches account, map or
// game by assigning them. `service.answer` settles the oldest call in `sent`.
class OutgoingQueueTest : public SyncFixture {
protected:
    void SetUp() override {
        SyncFixture::SetUp();
        makeQueue();
    }
    // Kept apart from SetUp so that a test can build a second queue on the same database, which
    // plays the part of a restart. The put-back time is cut to 150 ms, and the tests wait 300 ms
    // to be past it.
    void makeQueue() {
        // The new queue is built before the assignment would let go of an old one, so the restart
        // tests empty the pointer first and two queues never share the database.
        queue = std::make_unique<OutgoingQueue>(db,
                                                QueueContext{.now = [this] { return now(); },
                                                             .send = service.sender(),
                                                             .currentUser = [this] { return user; },
                                                             .usingMapFor = [this] { return use; },
                                                             .currentMapId = [this] { return mapId; },
                                                             .currentGameId = [this] { return gameId; },
                                                             .hitBlockersOff = [this] { ++blockersOff; }},
                                                QueueTimings{.putBackMs = 150});
    }
    // Uses one time both for the write and for the row's `lastModified`. The casts give Value a
    // `long long`, as std::int64_t is plain `long` on some platforms.
    void writeTile(std::int64_t id, std::int64_t onMap, const QString& name, std::int64_t time) {
        db.insertOrUpdateDB(Db::User, time, "mapData",
                            {"id", "mapId", "XX", "YY", "tileName", "lastModified"},
                            {Value(static_cast<long long>(id)), Value(static_cast<long long>(onMap)), 100,
                             200, name, Value(static_cast<long long>(time))});
    }
    void change(std::int64_t id, const QString& name = "cairn") {
        const auto t = now();
        // The row has to be in the database before the push, because the push carries only its id
        // and map and the queue gets the contents from there.
        writeTile(id, mapId, name, t);
        queue->pushQueue({.itemId = id, .scope = {.mapId = mapId}, .verb = Verb::Put});
    }
    // Where the test's changes are made: the map or game it has open.
    ChangeScope here() const { return {.use = use, .mapId = mapId, .gameId = gameId}; }
    std::vector<QJsonObject> bodyRows(const RestCall& r) {
        std::vector<QJsonObject> out;
        for (const auto& v : bodyOf(r).toArray()) out.push_back(v.toObject());
        return out;
    }
    // Reads what a restart would find, as opposed to `mapQueue()`, which is what waits in memory.
    // The two differ while a batch is on its way.
    std::vector<MapDataRow> storedQueue() {
        const QString text = rows("mapDataQueue", "WHERE id = 1").front()["jSON"].toText();
        std::vector<MapDataRow> out;
        // A queue with nothing left is stored as an empty text and not as "[]", so there is
        // nothing to parse.
        if (text.isEmpty()) return out;
        for (const auto& v : parseJSONstring(text)) out.push_back(MapDataRow::fromJson(v.toObject()));
        return out;
    }

    std::unique_ptr<OutgoingQueue> queue;
    std::int64_t user = 7, mapId = 3, gameId = 0;
    MapUse use = MapUse::Map;
    int blockersOff = 0;
};

// The limit counts rows, not changes: ten changes of nine rows send nothing, and the tenth row
// sends them all.
TEST_F(OutgoingQueueTest, TenthRowSendsTheBatchAndRowsStayStoredUntilConfirmed) {
    for (int id = 1; id <= 9; ++id) change(id);
    change(4, "moss");  // a second change of a queued row replaces it
    EXPECT_TRUE(service.sent.empty());
    EXPECT_EQ(queue->queued(), 9u);
    change(10);
    ASSERT_EQ(service.sent.size(), 1u);
    const RestCall& flush = service.sent.front();
    EXPECT_EQ(flush.method, Method::Put);
    EXPECT_EQ(pageOf(flush), "accounts/7/mapSwath/3");
    EXPECT_TRUE(!header(flush, "timestamp").isEmpty());
    const auto sent = bodyRows(flush);
    ASSERT_EQ(sent.size(), 10u);
    // The second change of row 4 took over the first one's place, so it is still fourth in the
    // batch.
    EXPECT_EQ(sent[3]["tileName"].toString(), "moss");
    EXPECT_EQ(sent[3]["mapId"].toInt(), 3);
    EXPECT_EQ(queue->queued(), 0u);
    EXPECT_EQ(storedQueue().size(), 10u);  // sent, not yet confirmed
    service.answer(200);
    EXPECT_TRUE(storedQueue().empty());
    EXPECT_EQ(rows("mapDataQueue", "WHERE id = 1").front()["jSON"].toText(), "");
}

// The deletion does not wait for ten rows: it pushes out the short batch at once and follows when
// that is answered. Sent side by side, a batch arriving late could bring the deleted row back at
// the service.
TEST_F(OutgoingQueueTest, DeletionWaitsForTheBatchThatCarriesTheRow) {
    change(1);
    change(2);
    // The row is gone from the database before the push, so the batch below can only carry the
    // copy taken when it was queued.
    db.deleteFromDB(now(), Db::User, "mapData", {"WHERE id = ? AND mapId = ?", {2, 3}});
    queue->pushQueue({.itemId = 2, .scope = {.mapId = 3}, .verb = Verb::Delete});
    ASSERT_EQ(service.sent.size(), 1u);  // the deletion waits its turn
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3");
    const auto batch = bodyRows(service.sent.front());
    ASSERT_EQ(batch.size(), 2u) << "the queued copy of the deleted row goes first";
    EXPECT_EQ(batch[1]["id"].toInt(), 2);
    service.answer(200);
    ASSERT_EQ(service.sent.size(), 1u);
    const RestCall& del = service.sent.front();
    EXPECT_EQ(del.method, Method::Post);
    EXPECT_EQ(pageOf(del), "accounts/7/mapSwath/3/delete");
    // A map deletion sends a bare list of ids, here [2], where a batch sends whole rows.
    EXPECT_EQ(bodyOf(del).toArray(), QJsonArray{2});
    EXPECT_TRUE(!header(del, "timestamp").isEmpty());
}

// Writes of different rows go side by side: an unanswered batch holds back
// only what concerns its own rows, the deletion of one of them above all.
TEST_F(OutgoingQueueTest, AnUnansweredBatchHoldsBackOnlyWritesOfItsOwnRows) {
    // Settles a call picked by page and body text, as this test answers a later call while an
    // earlier one is still open. It returns false when nothing matches, which the callers assert
    // on.
    auto answerCall = [&](const QString& page, const QString& id, int status) {
        for (auto it = service.sent.begin(); it != service.sent.end(); ++it)
            if (pageOf(*it) == page && QString::fromUtf8(io::jsonText(bodyOf(*it))).contains(id)) {
                // Copied first, since erasing ends the life of the entry and the callback may add
                // new calls to `sent`.
                RestCall r = *it;
                service.sent.erase(it);
                status < 400 ? r.success({status, {}}) : r.fail({status, {}, {}});
                QCoreApplication::processEvents();
                return true;
            }
        return false;
    };
    auto pages = [&] {
        QStringList out;
        for (const RestCall& r : service.sent)
            out << pageOf(r) + " " + QString::fromUtf8(io::jsonText(bodyOf(r)));
        return out;
    };
    // Row 6 is confirmed beforehand, so its deletion later has no open batch to wait for.
    change(6);
    queue->checkDataQueues();
    service.answer(200);  // 6 is at the service

    change(1);
    change(2);
    queue->checkDataQueues();
    ASSERT_EQ(service.sent.size(), 1u);  // the batch of 1 and 2, unanswered
    change(3);
    queue->checkDataQueues();
    ASSERT_EQ(service.sent.size(), 2u) << "a later batch of other rows goes at once";
    EXPECT_EQ(bodyRows(service.sent.back()).front()["id"].toInt(), 3);

    // The deletion of 6 goes at once; that of 3 waits for the batch carrying 3.
    for (int id : {3, 6}) {
        db.deleteFromDB(now(), Db::User, "mapData", {"WHERE id = ? AND mapId = ?", {id, 3}});
        queue->pushQueue({.itemId = id, .scope = {.mapId = 3}, .verb = Verb::Delete});
    }
    // The three are the batch of 1 and 2, the batch of 3 and the deletion of 6. That of 3 is held
    // back.
    ASSERT_EQ(service.sent.size(), 3u) << pages().join("\n").toStdString();
    EXPECT_EQ(pageOf(service.sent.back()), "accounts/7/mapSwath/3/delete");
    EXPECT_EQ(bodyOf(service.sent.back()).toArray(), QJsonArray{6});
    // The quote before `id` matters: the rows also carry "mapId":3, which this text does not
    // match. Answering this batch frees the deletion of 3, so the number of open calls stays at
    // three.
    ASSERT_TRUE(answerCall("accounts/7/mapSwath/3", "\"id\":3", 200));
    ASSERT_EQ(service.sent.size(), 3u) << pages().join("\n").toStdString();
    EXPECT_EQ(pageOf(service.sent.back()), "accounts/7/mapSwath/3/delete");
    EXPECT_EQ(bodyOf(service.sent.back()).toArray(), QJsonArray{3});

    // Game rows alike: changes of two rows go at once, a deletion of the
    // first waits for its change.
    use = MapUse::Game;
    gameId = 11;
    const QStringList cols{"id", "mapId", "gameId", "tileName", "tokenOwner", "lastModified"};
    db.insertDB(Db::User, now(), "gameData", cols, {1, 3, 11, "a", 7, 5});
    db.insertDB(Db::User, now(), "gameData", cols, {2, 3, 11, "b", 7, 5});
    // The map calls still open are dropped from the list, so that the counts below are of game
    // calls alone.
    service.sent.clear();
    queue->pushQueue({.itemId = 1, .scope = here()});
    queue->pushQueue({.itemId = 2, .scope = here()});
    ASSERT_EQ(service.sent.size(), 2u) << pages().join("\n").toStdString();
    queue->pushQueue({.itemId = 1, .scope = here(), .verb = Verb::Delete});
    ASSERT_EQ(service.sent.size(), 2u) << "the deletion waits for the change of its row";
    ASSERT_TRUE(answerCall("accounts/7/gameDataTest", "\"tileName\":\"a\"", 200));
    // The change of row 2 is still open, and the deletion of row 1 has taken the place of the
    // answered change.
    ASSERT_EQ(service.sent.size(), 2u);
    // A game deletion is the row itself marked as deleted, unlike the list of ids used for map
    // rows.
    EXPECT_EQ(bodyOf(service.sent.back()).toObject()["deleted"].toInt(), 1);
    EXPECT_EQ(bodyOf(service.sent.back()).toObject()["id"].toInt(), 1);
}

// An erased row's deletion that the service did not take stays stored, goes
// again after the next start, and gives way to a row laid under its id since.
TEST_F(OutgoingQueueTest, ADeletionStaysStoredUntilConfirmedAndGoesAgainAfterTheNextStart) {
    // The raw text is wanted here, as it shows the "deleted" mark that a stored deletion carries.
    auto storedText = [&] { return rows("mapDataQueue", "WHERE id = 1").front()["jSON"].toText(); };
    for (int id = 1; id <= 3; ++id) change(id);
    queue->checkDataQueues();
    service.answer(200);  // all three reached the service
    for (int id = 1; id <= 3; ++id) {
        db.deleteFromDB(now(), Db::User, "mapData", {"WHERE id = ? AND mapId = ?", {id, 3}});
        queue->pushQueue({.itemId = id, .scope = {.mapId = 3}, .verb = Verb::Delete});
    }
    EXPECT_EQ(queue->deletedMapRows(3), (std::set<std::int64_t>{1, 2, 3}));
    service.answer(500);  // the deletion of 1 refused
    service.answer(200);  // that of 2 confirmed
    service.drop();       // that of 3 never answered: the run is killed
    // Only the confirmed deletion of 2 is forgotten. A refusal and a missing answer both leave the
    // id in the set, or the row would live on at the service.
    EXPECT_EQ(queue->deletedMapRows(3), (std::set<std::int64_t>{1, 3}));
    EXPECT_TRUE(storedText().contains("\"deleted\":1")) << storedText().toStdString();

    // Destroys the queue; the stored row is all that the next one has to go by.
    queue.reset();
    makeQueue();
    queue->sendStoredQueue(QueueType::Map);
    ASSERT_EQ(service.sent.size(), 2u);  // two rows' deletions, side by side
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3/delete");
    EXPECT_EQ(bodyOf(service.sent.front()).toArray(), QJsonArray{1});
    EXPECT_EQ(bodyOf(service.sent.back()).toArray(), QJsonArray{3});
    change(3, "laid again");  // meanwhile a tile is laid under the id of 3
    queue->checkDataQueues();
    EXPECT_EQ(service.sent.size(), 2u) << "the new row waits for the deletion of its id";
    // The first answer settles the deletion of 1 and the second that of 3. Only then does the new
    // row 3 go out, so that the old deletion cannot remove it.
    service.answer(200);
    service.answer(200);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(bodyRows(service.sent.front()).front()["tileName"].toString(), "laid again");
    service.answer(200);
    EXPECT_TRUE(queue->deletedMapRows(3).empty());
    EXPECT_EQ(storedText(), "");
}

// The returning batch of 1, 2 and 3 is checked row by row: 1 is no longer in the database and is
// dropped, 2 has a newer copy waiting and is dropped, and 3 goes to the end. The queue of 2 and 4
// thus becomes 2, 4, 3.
TEST_F(OutgoingQueueTest, UnconfirmedBatchComesBackWithoutRevivingOrOverriding) {
    for (int id = 1; id <= 3; ++id) change(id);
    queue->checkDataQueues();
    ASSERT_EQ(service.sent.size(), 1u);
    service.drop();  // never answered
    // Meanwhile: row 1 is deleted, row 2 changes again, row 4 is new.
    db.deleteFromDB(now(), Db::User, "mapData", {"WHERE id = 1", {}});
    // Row 1 was deleted without telling the queue, so the database is its only way to learn of it.
    change(2, "newer");
    change(4);
    spin(300);
    const auto& q = queue->mapQueue();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].id, 2);
    EXPECT_EQ(q[0].tileName, "newer");
    EXPECT_EQ(q[1].id, 4);
    EXPECT_EQ(q[2].id, 3);  // put back behind the rows queued since
    EXPECT_EQ(storedQueue().size(), 3u);
}

// Rows on their way are stored ahead of those waiting, and a sent copy is left out when a newer
// one waits. So 1, 2, 3 sent and 2, 4 waiting are stored as 1, 3, 2, 4: four rows, not five.
TEST_F(OutgoingQueueTest, RowOneHoldsEachUnconfirmedRowOnceInItsLatestCopy) {
    for (int id = 1; id <= 3; ++id) change(id);
    queue->checkDataQueues();  // 1, 2 and 3 are on their way
    change(2, "newer");        // and 2 waits again, changed
    change(4);
    const auto stored = storedQueue();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].id, 1);
    EXPECT_EQ(stored[1].id, 3);
    EXPECT_EQ(stored[2].id, 2);
    EXPECT_EQ(stored[2].tileName, "newer");
    EXPECT_EQ(stored[3].id, 4);
    service.answer(200);  // the batch of 1, 2 and 3 is confirmed: the newer 2 stays
    const auto after = storedQueue();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].id, 2);
    EXPECT_EQ(after[0].tileName, "newer");
    EXPECT_EQ(after[1].id, 4);
}

// By the time of the answer the batch has been put back, so the answer no longer takes its row out
// of the queue or the store. The row is due to go out a second time.
TEST_F(OutgoingQueueTest, LateConfirmationAfterPutBackChangesNothingMore) {
    change(1);
    queue->checkDataQueues();
    spin(300);
    EXPECT_EQ(queue->queued(), 1u);
    service.answer(200);
    EXPECT_EQ(queue->queued(), 1u);
    EXPECT_EQ(storedQueue().size(), 1u);
}

// A row is known by its map and its id together: both changes have id 1, yet neither replaces the
// other, and each map gets a batch of its own.
TEST_F(OutgoingQueueTest, RowsOfAnotherMapGoToTheirOwnMap) {
    change(1);
    mapId = 5;
    change(1);
    queue->checkDataQueues();
    ASSERT_EQ(service.sent.size(), 2u);  // side by side: they share no row
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapSwath/3");
    EXPECT_EQ(pageOf(service.sent.back()), "accounts/7/mapSwath/5");
    EXPECT_EQ(bodyRows(service.sent.back()).front()["mapId"].toInt(), 5);
}

TEST_F(OutgoingQueueTest, StoredRowsGoOutAfterTheNextStart) {
    change(1);
    change(2);
    queue->checkDataQueues();  // in flight when the process ends
    queue.reset();
    // The open call belongs to the queue just destroyed, so it must not be answered or counted.
    service.sent.clear();
    makeQueue();
    // Row 2 is still in the stored queue but no longer in the database, so it is left out of what
    // is sent.
    db.deleteFromDB(now(), Db::User, "mapData", {"WHERE id = 2", {}});  // deleted before the crash
    queue->sendStoredQueue(QueueType::Map);
    ASSERT_EQ(service.sent.size(), 1u);
    const auto sent = bodyRows(service.sent.front());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["id"].toInt(), 1);
}

TEST_F(OutgoingQueueTest, NothingPassesToTheNextAccount) {
    change(1);
    queue->checkDataQueues();
    service.drop();
    // This calls the queue's own `reset` and keeps the object, unlike `queue.reset()` elsewhere,
    // which destroys it.
    queue->reset();  // sign-out
    // Switches the stored data to account 8; the `user` field has to follow by hand, as the hook
    // reports it separately.
    signIn("8");
    user = 8;
    // Past the put-back time, so account 7's unanswered batch would have turned up in this
    // account's queue by now.
    spin(300);
    EXPECT_EQ(queue->queued(), 0u);
    EXPECT_TRUE(storedQueue().empty());
    signIn("7");
    EXPECT_EQ(storedQueue().size(), 1u);  // still stored for its own account
}

// The recentring goes out only after the answer to the batch, so the service has the two waiting
// changes before the map's centre moves.
TEST_F(OutgoingQueueTest, RecentringSendsTheQueueFirstAndCountsIt) {
    change(1);
    change(2);
    queue->pushQueue({.scope = {.mapId = 3}, .centerMap = true, .xx = -100, .yy = 200});
    service.answer(200);
    ASSERT_EQ(service.sent.size(), 1u);
    const QJsonObject body = bodyOf(service.sent.front()).toObject();
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/mapData");
    EXPECT_EQ(body["id"].toInt(), 2);
    EXPECT_EQ(body["json"].toObject()["changeType"].toString(), "centerMap");
    EXPECT_EQ(body["json"].toObject()["XX"].toInt(), -100);
}

TEST_F(OutgoingQueueTest, EmptyQueueAndMissingRowSendNothing) {
    queue->checkDataQueues();
    // No row 99 exists, so nothing can be sent. The blockers must be lifted all the same, or input
    // would stay blocked for a call that never comes.
    queue->pushQueue({.itemId = 99, .scope = {.mapId = 3}, .hbOff = true});
    EXPECT_TRUE(service.log.empty());
    EXPECT_EQ(blockersOff, 1);
}

TEST_F(OutgoingQueueTest, GameRowsGoAtOnceAndOnlyOurs) {
    use = MapUse::Game;
    gameId = 11;
    const QStringList cols{"id", "mapId", "gameId", "tileName", "tokenOwner", "lastModified"};
    // Same id, map and game as the next row, with another owner. It is inserted first, so a lookup
    // that left out the owner could well pick it.
    db.insertDB(Db::User, now(), "gameData", cols, {1, 3, 11, "theirs", 9, 5});
    db.insertDB(Db::User, now(), "gameData", cols, {1, 3, 11, "ours", 7, 5});
    db.insertDB(Db::User, now(), "gameData", cols, {2, 3, 11, "ours too", 7, 5});
    queue->pushQueue({.itemId = 1, .scope = here()});
    queue->pushQueue({.itemId = 2, .scope = here()});
    EXPECT_EQ(queue->queued(), 0u);
    ASSERT_EQ(service.sent.size(), 2u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/gameDataTest");
    EXPECT_EQ(bodyOf(service.sent.front()).toObject()["tileName"].toString(), "ours");
    EXPECT_EQ(bodyOf(service.sent.back()).toObject()["tileName"].toString(), "ours too");
    service.answer(200);
    // Settles the change of row 2 with a refusal; the single open call counted below shows that it
    // was not sent again at once.
    service.answer(500);
    queue->pushQueue({.itemId = 1, .scope = here(), .verb = Verb::Delete});
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(bodyOf(service.sent.front()).toObject()["deleted"].toInt(), 1);
    EXPECT_EQ(bodyOf(service.sent.front()).toObject()["gameId"].toInt(), 11);
}

TEST_F(OutgoingQueueTest, PansGoOutOnlyWhenTheyChanged) {
    // With no map open there is nothing to report.
    mapId = 0;
    queue->updateServerPans();
    EXPECT_TRUE(service.log.empty());
    mapId = 3;
    db.insertDB(Db::User, now(), "maps", {"id", "mapName", "mapPanX", "mapPanY", "lastZoom"},
                {3, "m", 10, 20, 2});
    queue->updateServerPans();
    // Repeated with the same values while the first call is still unanswered: what was sent last
    // is enough to hold the second one back.
    queue->updateServerPans();
    ASSERT_EQ(service.log.size(), 1u);
    EXPECT_EQ(pageOf(service.log[0]), "accounts/7/maps/3");
    const QJsonArray body = bodyOf(service.log[0]).toArray();
    ASSERT_EQ(body.size(), 3);
    EXPECT_EQ(body[2].toObject()["property"].toString(), "lastZoom");
    EXPECT_EQ(body[2].toObject()["value"].toInt(), 2);
}

}  // namespace
