/*
 * Takes the download sync through its chain: ask which tables changed, fetch those one after
 * another, fetch the games, then signal the end. The tests answer each request by hand and look at
 * the user database between steps, so they also pin down when a thing happens. Signals are only
 * counted, and the hooks read the fixture's clock and user at the moment of the call, which lets a
 * test change either while a request is waiting.
 */
#include "net/DownloadSync.h"

#include "SyncFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

using namespace vellane;
using namespace vellane::net;
using namespace vellane::storage;
using namespace vellane::net::testing;

namespace {

class DownloadSyncTest : public SyncFixture {
protected:
    void SetUp() override {
        SyncFixture::SetUp();
        // Returns the clock without stepping it, so a test can expect an exact stored time such as
        // 7000.
        sync = std::make_unique<DownloadSync>(db, SyncHooks{.now = [this] { return clock; },
                                                            .send = service.sender(),
                                                            .currentUser = [this] { return user; }});
        // Each end counts as either an unlock or a plain first pass, depending on unlockIt; the
        // stored queue is counted besides, whichever it was.
        sync->ended.connect([this](const SyncEnd& end) {
            if (end.storedMapQueue) ++storedQueueSent;
            ++(end.unlockIt ? unlocked : firstDone);
        });
        sync->settled.connect([this] { ++loadingOffs; });
    }
    static QJsonObject entry(const QString& table, double time) {
        return {{"tableName", table}, {"lastModified", time}};
    }
    // The ids name all the rows the service still has, the results carry the contents of some. A
    // local row missing from the ids is deleted, so the two lists must be filled with care.
    static QJsonObject reply(QJsonArray ids, QJsonArray results) {
        return {{"ids", ids}, {"results", results}};
    }
    void setTime(const QString& table, std::int64_t t) {
        db.insertDB(Db::User, 0, "lastModifieds", {"tableName", "lastModified"},
                    {table, Value(static_cast<long long>(t))}, Stamp::Off);
    }
    void addMap(int id, const QString& name, std::int64_t t) {
        db.insertDB(Db::User, 0, "maps", {"id", "mapName", "lastModified"},
                    {id, name, Value(static_cast<long long>(t))}, Stamp::Off);
    }
    // Returns -1 when the table has no entry, which keeps that apart from a stored time of 0.
    std::int64_t timeOf(const QString& table) {
        const Rows r = db.callDB(Db::User, "lastModifieds", "lastModified", {"WHERE tableName = ?", {table}});
        return r.empty() ? -1 : r.front()["lastModified"].toInt();
    }
    // Returns a marker text when the row is gone, so a deleted map is not mistaken for one with an
    // empty name.
    QString mapName(int id) {
        const Rows r = db.callDB(Db::User, "maps", "mapName", {"WHERE id = ?", {id}});
        return r.empty() ? QStringLiteral("<none>") : r.front()["mapName"].toText();
    }

    std::unique_ptr<DownloadSync> sync;
    // Must agree with the account signed in by the fixture. signIn does not set it, so a test that
    // changes accounts has to change both.
    std::int64_t user = 7;
    int storedQueueSent = 0, unlocked = 0, firstDone = 0, loadingOffs = 0;
};

TEST_F(DownloadSyncTest, FirstUnlockFetchesChangedTablesThenGamesThenOpensTheWork) {
    // Without stored times a table counts as never fetched, which is why the maps are asked for
    // since "0" below.
    db.connection(Db::User).exec("DELETE FROM lastModifieds");
    addMap(1, "kept newer", 900);
    addMap(2, "older", 100);
    addMap(3, "gone", 100);
    setTime("Tokens", 500);
    clock = 7000;
    bool completed = false;
    sync->syncServer({.firstTimeUnlock = true, .unlockIt = true, .complete = [&] { completed = true; }});
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/lastsync/all");
    // Of the four entries two lead to a request: maps and commonFriends have no stored time, while
    // Tokens has 500 on both sides and sqlite_master is no table to sync.
    service.answer(200, QJsonArray{entry("maps", 1000), entry("Tokens", 500), entry("sqlite_master", 9999),
                                   entry("commonFriends", 1)});

    ASSERT_EQ(service.sent.size(), 1u);  // Tokens is current, sqlite_master is not ours
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/maps");
    EXPECT_EQ(header(service.sent.front(), "If-Modified-Since"), "0");
    // Map 1 keeps its local copy, as 900 is newer than 800; map 2 is replaced, as 200 is newer
    // than 100; map 3 goes because the ids leave it out; map 4 is added. The key that is no column
    // must not keep map 4 from being stored.
    service.answer(
        200, reply({1, 2, 4},
                   {QJsonObject{{"id", 1}, {"MapName", "stale copy"}, {"lastModified", 800}},
                    QJsonObject{{"id", 2}, {"MapName", "renamed"}, {"lastModified", 200}},
                    QJsonObject{{"id", 4}, {"MapName", "new"}, {"lastModified", 300}, {"bogus\"); --", 1}}}));
    EXPECT_EQ(mapName(1), "kept newer");
    EXPECT_EQ(mapName(2), "renamed");
    EXPECT_EQ(mapName(3), "<none>");
    EXPECT_EQ(mapName(4), "new");
    // The stored time is the clock's 7000, not the 1000 from the change list.
    EXPECT_EQ(timeOf("maps"), 7000);

    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/commonFriends");
    // Friends are matched by name, so here the ids are texts rather than numbers.
    service.answer(200, reply({"ann"}, {QJsonObject{{"friendName", "ann"}, {"lastModified", 5}}}));
    EXPECT_EQ(rows("commonFriends").size(), 1u);

    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/games");
    // The tables alone do not open the work; the games answer must be in first.
    EXPECT_FALSE(completed);
    service.answer(200, QJsonArray{});
    EXPECT_TRUE(completed);
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(loadingOffs, 1);
    EXPECT_EQ(rows("userData").front()["lastModified"].toInt(), 7000);
}

TEST_F(DownloadSyncTest, LaterUnlockAsksSinceTheOldestTableTime) {
    setTime("maps", 400);
    setTime("Tokens", 300);
    sync->syncServer({});
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/lastsync");
    // Read from the table instead of written as 300, so the test holds whatever times the sign-in
    // has stored.
    const Rows oldest = db.callDB(Db::User, "lastModifieds", "min(lastModified) [m]");
    EXPECT_EQ(header(service.sent.front(), "If-Modified-Since"),
              QString::number(oldest.front()["m"].toInt()));
    // An empty change list leaves no table to fetch, so the second answer already belongs to the
    // games.
    service.answer(200, QJsonArray{});
    service.answer(200, QJsonArray{});
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(unlocked, 0);
}

TEST_F(DownloadSyncTest, ErrorAnswersChangeNothingAndEachStepMovesOnce) {
    addMap(1, "mine", 100);
    setTime("maps", 100);
    sync->syncServer({});
    // A copy is kept because answer() takes the request off the queue, and its callback is called
    // once more below.
    auto lastsync = service.sent.front();
    service.answer(200, QJsonArray{entry("maps", 999)});
    // Acting on this a second time would ask for the maps twice; one waiting request shows that
    // the step had already moved on.
    lastsync.success({200, io::jsonText(QJsonArray{entry("maps", 999)})});  // a re-sent request's late answer
    ASSERT_EQ(service.sent.size(), 1u);
    // Read as a reply, this body would have no ids, and an empty id list deletes every row. The
    // time stays at 100 too, so the maps still count as older than the service's 999.
    service.answer(500, QJsonObject{{"error", "Internal"}});  // not a reply: keep the table
    EXPECT_EQ(mapName(1), "mine");
    EXPECT_EQ(timeOf("maps"), 100);
    // Even an unreadable last answer must end the chain, or the settled signal would never come.
    service.answerRaw(200, "<html>busy</html>");  // the games answer does not parse
    EXPECT_EQ(loadingOffs, 1);
    EXPECT_TRUE(service.sent.empty());
}

// With no readable list there is no telling which tables changed, so none is fetched and the local
// rows stay.
TEST_F(DownloadSyncTest, UnparsableChangeListGoesStraightToTheGames) {
    addMap(1, "mine", 100);
    sync->syncServer({});
    service.answerRaw(200, "");
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/games");
    EXPECT_EQ(mapName(1), "mine");
}

TEST_F(DownloadSyncTest, TutorsComeAsBareRowsAndTokenListsGoIntoTokens) {
    EXPECT_TRUE(sync->applyTable("tutors", {QJsonObject{{"page", "map actual"}, {"lastModified", 4}}}, 50));
    // An empty entry adds no row and removes none, but the table's time still moves from 50 to 60.
    EXPECT_TRUE(sync->applyTable("tutors", {QJsonArray{}}, 60));
    EXPECT_EQ(rows("tutors").size(), 1u);
    EXPECT_EQ(timeOf("tutors"), 60);

    db.insertDB(Db::User, 0, "Tokens", {"id", "tokenName"}, {9, "local"}, Stamp::Off);
    // The row lands beside the local token 9, and the time 70 is stored under Tokens, where the
    // row went. The empty ids would delete token 9 if they were applied here.
    EXPECT_TRUE(
        sync->applyTable("gameTokens", {reply({}, {QJsonObject{{"id", 5}, {"tokenName", "Orc"}}})}, 70));
    EXPECT_EQ(rows("Tokens").size(), 2u);  // no deletions for another list's ids
    EXPECT_EQ(timeOf("Tokens"), 70);
    // With no rows to pass on, the time is stored under the list's own name instead.
    EXPECT_TRUE(sync->applyTable("gameTokens", {reply({}, {})}, 80));
    EXPECT_EQ(timeOf("gameTokens"), 80);

    EXPECT_TRUE(sync->applyTable("Tokens", {reply({}, {})}, 90));  // empty ids: every row goes
    EXPECT_TRUE(rows("Tokens").empty());
}

// Game 1 is replaced, as 200 is newer than 100; game 2 has equal times and keeps its name. Game 3
// is not in the answer but stays: unlike a table reply, the games list deletes nothing it leaves
// out.
TEST_F(DownloadSyncTest, GameRecordsReplaceOnlyOlderGames) {
    const QStringList cols{"id", "mapId", "gameId", "tokenOwner"};
    db.insertDB(Db::User, 0, "games", {"id", "gameName", "lastModified"}, {1, "old", 100}, Stamp::Off);
    db.insertDB(Db::User, 0, "games", {"id", "gameName", "lastModified"}, {2, "same", 100}, Stamp::Off);
    db.insertDB(Db::User, 0, "games", {"id", "gameName", "lastModified"}, {3, "unlisted", 100}, Stamp::Off);
    // One data row for each listed game: the replaced game must lose its row, the unchanged one
    // must keep it.
    for (int game : {1, 2}) db.insertDB(Db::User, 0, "gameData", cols, {1, 1, game, 7}, Stamp::Off);
    sync->syncServer({});
    service.answer(200, QJsonArray{});
    service.answer(200, QJsonArray{QJsonObject{{"Id", 1},
                                               {"gameName", "new"},
                                               {"lastModified", 200},
                                               {"mapId", 4},
                                               {"category", 2},
                                               {"Description", "d"}},
                                   QJsonObject{{"Id", 2}, {"gameName", "changed?"}, {"lastModified", 100}}});
    const Rows games = rows("games", "ORDER BY id");
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0]["gameName"].toText(), "new");
    // The map and its category arrive as mapId and category but are stored under other column
    // names.
    EXPECT_EQ(games[0]["currentMap"].toInt(), 4);
    EXPECT_EQ(games[0]["currentMapCategory"].toInt(), 2);
    EXPECT_EQ(games[0]["updateToDB"].toInt(), 0);
    EXPECT_EQ(games[1]["gameName"].toText(), "same");
    EXPECT_EQ(games[2]["gameName"].toText(), "unlisted");
    EXPECT_TRUE(rows("gameData", "WHERE gameId = 1").empty());
    EXPECT_EQ(rows("gameData", "WHERE gameId = 2").size(), 1u);
}

TEST_F(DownloadSyncTest, AnswersAfterAnotherAccountSignedInWriteNothing) {
    sync->syncServer({.unlockIt = true});
    service.answer(200, QJsonArray{entry("maps", 999)});
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "accounts/7/maps");
    // Db::User now leads to account 8, so storing the waiting reply would put one account's map
    // into another's database. The chain has to stop as well: no next request and no unlock.
    signIn("8");  // sign-out and another sign-in while the table is asked for
    user = 8;
    service.answer(200, reply({1}, {QJsonObject{{"id", 1}, {"MapName", "A's map"}, {"lastModified", 5}}}));
    EXPECT_TRUE(rows("maps").empty());
    EXPECT_TRUE(service.sent.empty());
    EXPECT_EQ(unlocked, 0);
}

// The same sync runs twice, first with an empty queue and then with one row in it. The total of 1
// comes from the second round, which also shows that a finished chain can be started again.
TEST_F(DownloadSyncTest, StoredQueueIsSentAtTheEndOnlyWhenItHoldsRows) {
    for (const char* text : {"", "[{\"id\":1}]"}) {
        db.updateDB(Db::User, 0, "mapDataQueue", {{"jSON", Value(text)}}, {"WHERE id = 1", {}}, Stamp::Off);
        sync->syncServer({});
        service.answer(200, QJsonArray{});
        service.answer(200, QJsonArray{});
    }
    EXPECT_EQ(storedQueueSent, 1);
}

}  // namespace
