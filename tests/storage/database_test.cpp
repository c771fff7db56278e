/*
 * Tests the Database layer against real SQLite files, one for the application and one for a user,
 * made afresh for each test. Writes go through the insert, update, delete and batch calls; callDB
 * then reads back both the rows and the time stamp that a write leaves in lastModifieds. Much of
 * the checking concerns that stamp: which name it is filed under, when it moves and when a failed
 * write must leave it alone. The rest covers failure styles, since some calls throw DbError while
 * others return an empty result or false.
 */
#include "storage/Database.h"
#include "storage/Text.h"

#include "TempDir.h"

using namespace vellane::storage;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.openApp(tmp.file("vlne.db"));
        db.openUser(tmp.file("7.db"));
        for (const char* t : {"mapData", "Tokens", "lastModifieds", "savedPC", "games", "favoriteTiles"})
            db.createTableDB(Db::User, *schema::findUserTable(t));
        db.createTableDB(Db::App, schema::tileListTable());
    }
    std::int64_t stamp(const QString& name) {
        // Gives -1 when the table has no stamp row, which no time used in these tests can be
        // mistaken for.
        const Rows r = db.callDB(Db::User, "lastModifieds", "lastModified", {"WHERE tableName = ?", {name}});
        return r.empty() ? -1 : r.front()["lastModified"].toInt();
    }
    int count(Db which, const QString& table) {
        return static_cast<int>(db.callDB(which, table, "count(*) [n]").front()["n"].toInt());
    }
    // Every token gets the name "t"; the insert-if-not test relies on that for its match.
    void addToken(int id, std::int64_t now, Stamp s = Stamp::On) {
        db.insertDB(Db::User, now, "Tokens", {"id", "tokenName"}, {id, "t"}, s);
    }
    // Declared before db so that it is destroyed after it: the connections close before their
    // folder is removed.
    TempDir tmp;
    Database db;
};

TEST_F(DatabaseTest, SelectGivesNothingForNoRowsAndOneRowForAnAggregate) {
    EXPECT_TRUE(db.callDB(Db::User, "Tokens", "*").empty());
    // An aggregate without GROUP BY yields one row even over an empty table, and max is then NULL.
    const Rows max = db.callDB(Db::User, "Tokens", "max(lastModified) [max]");
    ASSERT_EQ(max.size(), 1u);
    EXPECT_TRUE(max.front()["max"].isNull());
    EXPECT_TRUE(db.callDB(Db::User, "noSuchTable", "*").empty());
}

TEST_F(DatabaseTest, WritesStampTheirTableUnderItsSyncName) {
    const struct {
        QString table;
        QString stampedAs;
    } cases[] = {{"mapData", "maps"}, {"Tokens", "Tokens"}, {"`favoriteTiles`", "favoriteTiles"}};
    // The tables are empty, so a delete stamps even when it removes nothing. Backticks around a
    // name are not part of the stamped name.
    for (const auto& c : cases) {
        db.deleteFromDB(1000, Db::User, c.table);
        EXPECT_EQ(stamp(c.stampedAs), 1000) << c.table.toStdString();
    }
    // Clearing the stamp table must not stamp itself, or the count would be 1 instead of 0.
    db.deleteFromDB(2000, Db::User, "lastModifieds");
    EXPECT_EQ(count(Db::User, "lastModifieds"), 0);
    db.deleteFromDB(3000, Db::App, "tileList");
    EXPECT_EQ(count(Db::User, "lastModifieds"), 0);
}

TEST_F(DatabaseTest, StampNeverMovesBackAndKeepsOneRowPerTable) {
    addToken(1, 5000);
    // The older time arrives second and must not replace 5000.
    addToken(2, 4000);
    EXPECT_EQ(stamp("Tokens"), 5000);
    addToken(3, 6000);
    EXPECT_EQ(stamp("Tokens"), 6000);
    addToken(4, 9000, Stamp::Off);
    EXPECT_EQ(stamp("Tokens"), 6000);
    EXPECT_EQ(count(Db::User, "lastModifieds"), 1);
}

TEST_F(DatabaseTest, InsertIfNotAddsOnlyWithoutAMatchButStampsEitherWay) {
    addToken(1, 100, Stamp::Off);
    // Token 1 already has the name "t", so row 2 is not added, yet the stamp still rises to 200.
    db.insertIfNotDB(Db::User, 200, "Tokens", {"id", "tokenName"}, {2, "b"}, {"WHERE tokenName = ?", {"t"}});
    EXPECT_EQ(count(Db::User, "Tokens"), 1);
    EXPECT_EQ(stamp("Tokens"), 200);
    db.insertIfNotDB(Db::User, 300, "Tokens", {"id", "tokenName"}, {2, "b"}, {"WHERE tokenName = ?", {"b"}});
    EXPECT_EQ(count(Db::User, "Tokens"), 2);
}

TEST_F(DatabaseTest, InsertOrUpdateReplacesByKeyAndAddsWhereThereIsNone) {
    for (const char* pc : {"a", "b"}) db.insertOrUpdateDB(Db::User, 1, "savedPC", {"id", "PC"}, {1, pc});
    EXPECT_EQ(count(Db::User, "savedPC"), 1);
    EXPECT_EQ(db.callDB(Db::User, "savedPC", "PC").front()["PC"].toText(), "b");
    // Here a repeated id does not conflict, so nothing is replaced and two rows with id 5 remain;
    // in savedPC the second write replaced the first.
    for (int i = 0; i < 2; ++i) db.insertOrUpdateDB(Db::User, 1, "games", {"id"}, {5});
    EXPECT_EQ(count(Db::User, "games"), 2);
}

TEST_F(DatabaseTest, InsertFailureCarriesTheStatementAndCallsNothingAfter) {
    addToken(1, 100);
    try {
        addToken(1, 900);
        FAIL() << "a second row under the same key must fail";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("INSERT INTO \"Tokens\""), std::string::npos) << e.what();
    }
    // The failing insert carried time 900, so a stamp still at 100 shows that stamping did not
    // follow the failure.
    EXPECT_EQ(stamp("Tokens"), 100);
}

TEST_F(DatabaseTest, UpdateFailureIsReportedNotRaised) {
    QString heard;
    db.setErrorHandler([&](const QString& m) { heard = m; });
    // Unlike an insert, a failing update returns false and hands its message to the error handler.
    // No stamp row appears.
    EXPECT_FALSE(db.updateDB(Db::User, 1, "Tokens", {{"noSuchColumn", Value(1)}}));
    EXPECT_FALSE(heard.isEmpty());
    EXPECT_EQ(stamp("Tokens"), -1);
}

TEST_F(DatabaseTest, UpdateWithoutFilterChangesEveryRowAndOffsetsMoveValues) {
    for (int i = 1; i <= 3; ++i)
        db.insertDB(Db::User, 1, "mapData", {"id", "mapId", "XX", "YY"}, {i, 1, i * 100, 0}, Stamp::Off);
    // An Offset is added to each row's own value: XX goes from 100, 200, 300 to 0, 100, 200, and
    // YY from 0 to 50.
    ASSERT_TRUE(db.updateDB(Db::User, 2, "mapData", {{"XX", Offset{-100}}, {"YY", Offset{50}}}));
    const Rows rows = db.callDB(Db::User, "mapData", "XX, YY", {"ORDER BY id", {}});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["XX"].toInt(), 0);
    EXPECT_EQ(rows[2]["XX"].toInt(), 200);
    EXPECT_EQ(rows[1]["YY"].toInt(), 50);
}

TEST_F(DatabaseTest, TextIsStoredEncodedAndNeverBecomesStatementText) {
    const QString hostile = "Bob's & Co'); DROP TABLE Tokens; --";
    db.insertDB(Db::User, 1, "Tokens", {"id", "tokenName"}, {1, hostile});
    // The stored text is encoded, so the filter value goes through dBizeText as well; the raw
    // string would not match.
    const Rows rows =
        db.callDB(Db::User, "Tokens", "tokenName", {"WHERE tokenName = ?", {dBizeText(hostile)}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()["tokenName"].toText(),
              "Bob<SINGLE-QUOTE>s <AMPERSAND> Co<SINGLE-QUOTE>); DROP TABLE Tokens; --");
    // Table and column names cannot be bound as parameters, so a name carrying extra statement
    // text has to raise instead.
    EXPECT_THROW(db.insertDB(Db::User, 1, "Tokens; DROP TABLE Tokens", {"id"}, {2}), std::exception);
    EXPECT_THROW(db.insertDB(Db::User, 1, "Tokens", {"id) VALUES (9); --"}, {2}), std::exception);
    EXPECT_EQ(count(Db::User, "Tokens"), 1);
}

TEST_F(DatabaseTest, BatchWritesRunsOf75AndUnitesEqualRowsWithinARun) {
    const QStringList cols{"id", "name"};
    // Rows 1 and 2 are equal and share a run; row 76 equals row 1 but lies in
    // the second run, so it is written again.
    db.batchDB(cols, {1, "same"});
    db.batchDB(cols, {1, "same"});
    for (int i = 3; i <= 75; ++i) db.batchDB(cols, {i, "x"});
    db.batchDB(cols, {1, "same"});
    std::vector<std::size_t> heard;
    db.batchDBWrite(Db::App, 1, "tileList", Stamp::On,
                    [&](std::size_t i, std::size_t) { heard.push_back(i); });
    // The first run of 75 holds 74 distinct rows and the second run adds one, giving 75.
    EXPECT_EQ(count(Db::App, "tileList"), 75);
    EXPECT_EQ(db.batchSize(), 0u);
    // 76 queued rows in two runs, less the first of each run, leave 74 calls.
    EXPECT_EQ(heard.size(), 74u);  // every row after the first of its run
}

TEST_F(DatabaseTest, FailingBatchEmptiesTheBatchAndKeepsEarlierRuns) {
    for (int i = 1; i <= 76; ++i) db.batchDB({"id", "tokenName"}, {i, "t"});
    db.batchDBWrite(Db::User, 1, "Tokens");
    for (int i = 100; i <= 175; ++i) db.batchDB({"id", "tokenName"}, {i, "t"});
    // Rows 100 to 174 fill the first run; row 175 and this clash with the existing id 1 form the
    // second.
    db.batchDB({"id", "tokenName"}, {1, "clash"});
    EXPECT_THROW(db.batchDBWrite(Db::User, 2, "Tokens"), DbError);
    EXPECT_EQ(db.batchSize(), 0u);
    // The second run fails as a whole, so row 175 is lost along with the clash: 76 + 75 = 151. The
    // stamp stays at 1 although one run was written.
    EXPECT_EQ(count(Db::User, "Tokens"), 76 + 75);
    EXPECT_EQ(stamp("Tokens"), 1);
}

TEST_F(DatabaseTest, AlterAddsOnlyMissingColumnsAndIgnoresMissingTables) {
    db.alterDB(Db::User, "Tokens", "extra", "INTEGER", 1);
    db.alterDB(Db::User, "Tokens", "extra", "INTEGER", 1);  // present: nothing
    db.alterDB(Db::User, "nowhere", "extra", "INTEGER");
    // The insert leaves out the new column, so the 1 read back is its default.
    addToken(1, 1);
    EXPECT_EQ(db.callDB(Db::User, "Tokens", "extra").front()["extra"].toInt(), 1);
}

TEST_F(DatabaseTest, QueryRunsEachStatementAndGivesTheFirstRows) {
    addToken(1, 1);
    addToken(2, 1);
    // With 1 bound, id > ? matches only token 2. In the second case the later SELECT would give
    // two rows, so a result of one shows that the first rows win. In the third, a failing
    // statement voids the whole call although the next would succeed.
    const struct {
        QString text;
        std::optional<int> rows;
    } cases[] = {
        {"DROP TABLE IF EXISTS _t; CREATE TABLE _t AS SELECT id FROM Tokens WHERE id > ?; SELECT * FROM _t",
         1},
        {"SELECT 1 WHERE ? > 0; SELECT id FROM Tokens", 1},
        {"SELECT nope FROM nowhere; SELECT id FROM Tokens WHERE id > ?", std::nullopt},
        {"SELECT id FROM Tokens WHERE id > ?;", 1},
    };
    for (const auto& c : cases) {
        const auto rows = db.queryDB(Db::User, c.text, {1});
        ASSERT_EQ(rows.has_value(), c.rows.has_value()) << c.text.toStdString();
        if (rows) {
            EXPECT_EQ(static_cast<int>(rows->size()), *c.rows) << c.text.toStdString();
        }
    }
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    {
        auto t = db.transaction(Db::User);
        addToken(1, 1);
    }
    EXPECT_EQ(count(Db::User, "Tokens"), 0);
    {
        auto outer = db.transaction(Db::User);
        addToken(2, 1);
        {
            // The inner transaction ends without a commit and undoes only token 3; token 2
            // survives through the outer commit.
            auto inner = db.transaction(Db::User);
            addToken(3, 1);
        }
        outer.commit();
    }
    EXPECT_EQ(count(Db::User, "Tokens"), 1);
}

TEST_F(DatabaseTest, ClosedUserConnectionFailsLikeAFailingStatement) {
    db.closeUser();
    EXPECT_TRUE(db.callDB(Db::User, "Tokens", "*").empty());
    EXPECT_THROW(addToken(1, 1), DbError);
}

}  // namespace
