/*
 * Covers what happens around the databases at start-up and sign-in: opening or creating the
 * application file, entering an account's own file, bringing old files up to date, keeping the
 * passcode enciphered, and wiping everything on reset. The application database comes first,
 * because entering an account also records the user name there. An account file is then created
 * with its seed rows or migrated from the step its counter names. Each test works in its own
 * temporary folder with real files, so reopening, file permissions and damaged content are tested
 * on disk.
 */
#include "storage/AppDatabase.h"
#include "storage/PasscodeCipher.h"
#include "storage/StartUp.h"
#include "storage/UserDatabase.h"

#include "TempDir.h"

#include <QtCore/QFile>

#include <sys/stat.h>

using namespace vellane::storage;

namespace {

class UserDatabaseTest : public ::testing::Test {
protected:
    // The application database must be open before enter(), which writes previousUser into it.
    void SetUp() override { startUpAppDatabase(db, tmp.file("cnfg/vlne.db")); }
    // Returns true when the account's database was newly set up and false when an existing one was
    // found.
    bool enter(const QString& id, EntryFacts f = {.userName = "ann", .passcode = "1234", .now = 5000}) {
        return enterUserDatabase(db, cipher, tmp.file("db"), id, f);
    }
    Rows all(const QString& table, const QString& columns = "*") {
        // Ordering by rowid gives rows in a fixed order, which lets tests address them by index.
        return db.callDB(Db::User, table, columns, {"ORDER BY rowid", {}});
    }
    // A file as an early version left it: no migration counter, maps and
    // games without their later columns, and rows in them.
    void writeEarlyFile(const QString& path, int counter) {
        // Uses a bare connection so that the file exists in its old form before Database or any
        // migration touches it.
        vellane::sqlite::Connection c;
        c.open(path);
        c.exec(
            "CREATE TABLE userData (mapSort TEXT, cursor TEXT);"
            "INSERT INTO userData VALUES ('alpha', NULL);"
            "CREATE TABLE maps (id INTEGER PRIMARY KEY AUTOINCREMENT, mapName TEXT, tableName TEXT, category "
            "INTEGER,"
            " mapDescription TEXT);"
            "INSERT INTO maps (mapName) VALUES ('Crypt');"
            "CREATE TABLE games (id INTEGER, ownerId INTEGER, gameName TEXT, currentMap INTEGER,"
            " gameDescription TEXT, mapPanX INTEGER DEFAULT 0, mapPanY INTEGER DEFAULT 0,"
            " lastZoom INTEGER DEFAULT 1, lastModified INTEGER);"
            "INSERT INTO games (id, gameName) VALUES (3, 'Night');"
            "CREATE TABLE mapData (id INTEGER, mapId INTEGER, XX INTEGER, YY INTEGER, tileName TEXT,"
            " zOrder INTEGER, blob INTEGER, rotationInt INTEGER, whichTile INTEGER, tType TEXT,"
            " mapObjectType TEXT, tokenId INTEGER, tokenOwner INTEGER, lastModified INTEGER,"
            " PRIMARY KEY (id, mapId));"
            "INSERT INTO mapData (id, mapId, XX, YY, tileName) VALUES (1, 1, 100, 200, 'cairn');"
            "CREATE TABLE Tokens (id INTEGER PRIMARY KEY, tokenName TEXT);"
            "CREATE TABLE tutors (page TEXT);"
            "CREATE TABLE mapDataQueue (id INTEGER, lastModified INTEGER, jSON TEXT);"
            "CREATE TABLE lastModifieds (tableName TEXT, lastModified INTEGER);"
            "CREATE TABLE savedPC (id INTEGER PRIMARY KEY, PC STRING);"
            "INSERT INTO savedPC VALUES (1, '4321');");
        // A negative counter leaves the columnsAdded table out altogether, as in a file older than
        // the counter.
        if (counter >= 0)
            c.exec(
                QStringLiteral("CREATE TABLE columnsAdded (col INTEGER DEFAULT 0); INSERT INTO columnsAdded "
                               "VALUES (%1);")
                    .arg(counter));
    }

    TempDir tmp;
    Database db;
    // Initialised from tmp, so it has to stay declared after it.
    PasscodeCipher cipher{tmp.file("cnfg/passcode.key")};
};

TEST_F(UserDatabaseTest, NewDatabaseHasItsSeedRowsAndIsFullyMigrated) {
    EXPECT_TRUE(enter("42"));
    EXPECT_EQ(QFileInfo(db.userPath()).fileName(), "42.db");
    const Rows counter = all("columnsAdded");
    ASSERT_EQ(counter.size(), 1u);
    // A new file starts with the counter at its final value, so the next entry has no steps to
    // run.
    EXPECT_EQ(counter[0]["col"].toInt(), 18);
    for (const char* c : {"pc", "npc", "foe"}) EXPECT_EQ(counter[0][c].toInt(), 0) << c;
    const Rows user = all("userData");
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0]["mapSort"].toText(), "chrono");
    EXPECT_TRUE(user[0]["cursor"].isNull());
    EXPECT_EQ(user[0]["lastModified"].toInt(), 0);
    const Rows queue = all("mapDataQueue");
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_TRUE(queue[0]["jSON"].isNull());
    EXPECT_EQ(queue[1]["id"].toInt(), 2);
    // The passcode is stored enciphered, so it is compared only after decryption.
    EXPECT_EQ(cipher.decrypt(all("savedPC").front()["PC"].toText()), "1234");
    EXPECT_EQ(db.callDB(Db::App, "previousUser", "userName").front()["userName"].toText(), "ann");
    // A second entry finds the schema and migrates nothing.
    EXPECT_FALSE(enter("42"));
    EXPECT_EQ(all("mapDataQueue").size(), 2u);
}

TEST_F(UserDatabaseTest, EarlyFileMigratesWithItsRows) {
    QDir().mkpath(tmp.file("db"));
    writeEarlyFile(tmp.file("db/9.db"), -1);
    // The file already has tables, so it counts as existing even though it has no migration
    // counter.
    EXPECT_FALSE(enter("9"));
    const Rows maps = all("maps");
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]["mapName"].toText(), "Crypt");
    // The old row was written before these columns existed; it takes their default values.
    EXPECT_EQ(maps[0]["lastZoom"].toInt(), 1);
    EXPECT_EQ(maps[0]["backgroundColor"].toInt(), 1);
    const Rows games = all("games");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0]["currentBackgroundColor"].toInt(), 1);
    EXPECT_EQ(games[0]["updateToDB"].toInt(), 0);
    // Only the column's presence is checked.
    EXPECT_TRUE(games[0].has("ownerName"));
    EXPECT_EQ(all("mapData").front()["shiftX"].toInt(), 0);
    EXPECT_EQ(all("columnsAdded", "max(col) [c]").front()["c"].toInt(), 18);
    for (const char* t : {"gameData", "diceSets", "logins", "configOptions", "playerData", "commonFriends"})
        EXPECT_TRUE(db.connection(Db::User).hasTable(t)) << t;
    // The early file held 4321 in clear; the passcode of this entry has replaced it.
    EXPECT_EQ(cipher.decrypt(all("savedPC").front()["PC"].toText()), "1234");
    // The pattern requires the index definition to name mapId, XX and YY in that order, and
    // exactly one such index may exist.
    const Rows index = db.connection(Db::User).run(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND "
        "tbl_name = 'mapData' AND sql LIKE '%mapId%XX%YY%'");
    EXPECT_EQ(index.size(), 1u);
    // A press's highest id and lowest zOrder come from an index, not a scan.
    for (const char* ask :
         {"max(id) FROM mapData WHERE mapId = 1", "min(zOrder) FROM mapData WHERE mapId = 1",
          "max(id) FROM gameData WHERE mapId = 1 AND gameId = 2",
          "min(zOrder) FROM gameData WHERE mapId = 1 AND gameId = 2"}) {
        const Rows plan = db.connection(Db::User).run(QStringLiteral("EXPLAIN QUERY PLAN SELECT ") + ask);
        ASSERT_FALSE(plan.empty()) << ask;
        // SQLite's plan text begins with SEARCH when an index or key narrows the rows and with
        // SCAN when it walks them all.
        EXPECT_TRUE(plan.front()["detail"].toText().startsWith("SEARCH")) << ask;
    }
    EXPECT_EQ(db.connection(Db::User).run("PRAGMA journal_mode").front()["journal_mode"].toText(), "wal");
}

TEST_F(UserDatabaseTest, MigrationsResumeAtTheCounterAndStopAtEighteen) {
    QDir().mkpath(tmp.file("db"));
    writeEarlyFile(tmp.file("db/5.db"), 18);
    // Opened directly instead of through enter(), so that only updateUserDatabase acts on the file
    // and its return value can be checked.
    db.openUser(tmp.file("db/5.db"));
    // The result is the number of steps run; a counter of 18 leaves none.
    EXPECT_EQ(updateUserDatabase(db, cipher, {.userName = "ann", .passcode = "1111"}), 0);
    EXPECT_EQ(all("savedPC").front()["PC"].toText(), "4321");  // nothing written
    // The counter decides, not the actual schema: the column is missing, yet nothing adds it.
    EXPECT_FALSE(all("maps").front().has("backgroundColor"));

    db.connection(Db::User).exec("UPDATE columnsAdded SET col = 5");
    // Steps resume after the fifth, so 18 - 5 = 13 are run.
    EXPECT_EQ(updateUserDatabase(db, cipher, {.userName = "ann", .passcode = "1111", .alwaysLockOn = true}),
              13);
    EXPECT_EQ(all("savedPC").front()["PC"].toText(), "4321");  // lock on sign-in: not remembered here
    EXPECT_TRUE(all("maps").front().has("backgroundColor"));
    EXPECT_FALSE(all("maps").front().has("mapPanX"));  // steps before 5 were counted as done
    EXPECT_EQ(all("columnsAdded").front()["col"].toInt(), 18);
}

TEST_F(UserDatabaseTest, AnEmptyFileIsNewAndASecondAccountGetsItsOwnFile) {
    QDir().mkpath(tmp.file("db"));
    // A file of zero bytes has no tables, so it must be set up as new; the file's existence alone
    // does not make it an old account.
    QFile empty(tmp.file("db/11.db"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_TRUE(enter("11"));
    db.insertDB(Db::User, 1, "Tokens", {"id", "tokenName"}, {1, "first's"});
    EXPECT_TRUE(enter("12", {.userName = "bo", .passcode = "2"}));
    EXPECT_EQ(QFileInfo(db.userPath()).fileName(), "12.db");
    // The token written for account 11 must not appear here, since entering 12 switched the user
    // connection to another file.
    EXPECT_TRUE(all("Tokens").empty());
    EXPECT_EQ(db.callDB(Db::App, "previousUser", "userName").front()["userName"].toText(), "bo");
}

TEST_F(UserDatabaseTest, TextColumnsKeepLeadingZeros) {
    enter("3");
    // A column with numeric affinity would turn "007" into 7, so the check covers both the value
    // and its stored type.
    db.insertDB(Db::User, 1, "diceSets", {"dsName"}, {"007"});
    db.insertDB(Db::User, 1, "savedPC", {"id", "PC"}, {2, "0012"});
    EXPECT_EQ(all("diceSets").front()["dsName"].toText(), "007");
    EXPECT_TRUE(all("diceSets").front()["dsName"].isText());
    EXPECT_EQ(all("savedPC")[1]["PC"].toText(), "0012");
}

TEST_F(UserDatabaseTest, AccountFileNameKeepsOnlyPlainCharacters) {
    const struct {
        QString id, file;
    } cases[] = {{"123", "123.db"}, {"../Ab-7", "..ab-7.db"}, {"a/b\\c d", "abcd.db"}};
    // Slashes, backslashes and spaces are dropped and letters become lower case, while dots and
    // hyphens stay: "../Ab-7" gives "..ab-7.db". With no separator left, the result is a single
    // file name.
    for (const auto& c : cases) EXPECT_EQ(userDbFileName(c.id), c.file) << c.id.toStdString();
}

TEST_F(UserDatabaseTest, PreviousUserIsWrittenOnlyWhenItChanges) {
    setPreviousUser(db, "O'Neil & Co");
    // Repeating the same name must leave one row. The comparison has to allow for the stored form
    // being encoded, as the quote and ampersand show.
    setPreviousUser(db, "O'Neil & Co");
    Rows rows = db.callDB(Db::App, "previousUser", "*");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["userName"].toText(), "O<SINGLE-QUOTE>Neil <AMPERSAND> Co");
    db.insertDB(Db::App, 0, "previousUser", {"userName"}, {"x"});
    // The change overwrites every row there is, here two, and does not add a third.
    setPreviousUser(db, "");
    rows = db.callDB(Db::App, "previousUser", "*");
    ASSERT_EQ(rows.size(), 2u);
    for (const Row& r : rows) EXPECT_EQ(r["userName"].toText(), "");
}

TEST(AppDatabaseTest, FirstRunThenLaterStartReadsWhatWasStored) {
    TempDir tmp;
    Database db;
    const QString path = tmp.file("cnfg/vlne.db");
    AppStartFacts first = startUpAppDatabase(db, path);
    EXPECT_TRUE(first.firstRun);
    EXPECT_TRUE(first.pastUser.isEmpty());
    EXPECT_FALSE(first.landscape);
    EXPECT_FALSE(first.unsentReport);

    setPreviousUser(db, "ann");
    storeLandscapeMode(db, true, 1);
    storeErrorReport(db, {"boom", "at 1"});
    // Two reports are stored, but the next start hands back the first.
    storeErrorReport(db, {"second", "at 2"});
    db.closeApp();

    // A second Database object on the same path, after the first has closed, shows that the values
    // come from disk.
    Database again;
    AppStartFacts later = startUpAppDatabase(again, path);
    EXPECT_FALSE(later.firstRun);
    EXPECT_EQ(later.pastUser, "ann");
    EXPECT_EQ(later.landscape, true);
    ASSERT_TRUE(later.unsentReport);
    EXPECT_EQ(later.unsentReport->errorString, "boom");
    clearErrorReports(again);
    EXPECT_TRUE(again.callDB(Db::App, "uncaughtErrors", "*").empty());
}

TEST(AppDatabaseTest, CorruptFileRaisesAClearError) {
    TempDir tmp;
    QDir().mkpath(tmp.file("cnfg"));
    QFile junk(tmp.file("cnfg/vlne.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The content must not be empty, since SQLite takes an empty file for a new database. These
    // bytes lack the SQLite header, which is checked only once a statement reads the file, so
    // opening alone need not fail.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    Database db;
    try {
        startUpAppDatabase(db, junk.fileName());
        FAIL() << "a file that is not a database must not start";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
    }
}

TEST(PasscodeCipherTest, EnciphersWithAPrivateKeyAndReadsOldClearRows) {
    TempDir tmp;
    const QString keyFile = tmp.file("cnfg/passcode.key");
    PasscodeCipher cipher(keyFile);
    const QString stored = cipher.encrypt("12345678");
    EXPECT_NE(stored, "12345678");
    EXPECT_FALSE(PasscodeCipher::isClearPasscode(stored));
    EXPECT_NE(cipher.encrypt("12345678"), stored);  // a fresh nonce each time
    // A new cipher object on the same key file can read the text, so the key was saved and is
    // reused.
    EXPECT_EQ(PasscodeCipher(keyFile).decrypt(stored), "12345678");
    // A passcode from an old row, stored in clear, is passed through unchanged.
    EXPECT_EQ(cipher.decrypt("8811"), "8811");
    EXPECT_EQ(QFile::permissions(keyFile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    PasscodeCipher other(tmp.file("elsewhere.key"));
    // Under a different key the result is empty instead of garbled text.
    EXPECT_EQ(other.decrypt(stored), std::nullopt);
    EXPECT_EQ(cipher.decrypt("sb1:broken"), std::nullopt);
}

TEST(PasscodeCipherTest, TheKeyAndItsFolderAreTheOwnersAloneWhateverTheUmask) {
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    TempDir tmp;
    // Start-up makes its folders readable by all, and a permissive umask every new file.
    const mode_t before = ::umask(0);
    QDir().mkpath(tmp.file("cnfg"));
    const QString keyFile = tmp.file("cnfg/passcode.key");
    { QFile(keyFile).open(QIODevice::WriteOnly); }  // a damaged key, readable by all
    PasscodeCipher cipher(keyFile);
    PasscodeCipher fresh(tmp.file("new/cnfg/passcode.key"));  // no folder yet
    ::umask(before);
    for (const char* path : {"cnfg", "cnfg/passcode.key", "new/cnfg", "new/cnfg/passcode.key"})
        EXPECT_EQ(QFile::permissions(tmp.file(path)) & others, 0) << path;
    // The empty key file has been replaced by one of 32 bytes, and its wide permissions did not
    // survive.
    EXPECT_EQ(QFileInfo(keyFile).size(), 32);
    // Encrypting with one object and decrypting with another shows that the replacement key is the
    // one on disk.
    EXPECT_EQ(PasscodeCipher(keyFile).decrypt(cipher.encrypt("1234")), "1234");
}

}  // namespace

namespace {

TEST(StartUpTest, FirstRunShowsTheMessageAndAStoredReportIsSentAgain) {
    TempDir tmp;
    Database db;
    const QString path = tmp.file("cnfg/vlne.db");
    QStringList heard;
    std::vector<StoredErrorReport> sent;
    // Starts as true so that a start without a stored row can be told from one that sets it to
    // false.
    bool landscape = true;
    int chains = 0;
    const StartUpHooks hooks{.showFirstTimeMessage = [&](const QString& m) { heard << m; },
                             .tryToSendUncaughtErrors =
                                 [&](const StoredErrorReport& r) {
                                     sent.push_back(r);
                                     // The report is recorded before the throw, so the failed
                                     // attempt counts too. Only the first attempt fails, which
                                     // lets the follow-up report through.
                                     if (sent.size() == 1) throw std::runtime_error("offline");
                                 },
                             .populateTileLists = [&] { ++chains; }};
    startUp(db, path, landscape, hooks);
    EXPECT_EQ(heard, QStringList{kFirstTimeMessage});
    EXPECT_TRUE(landscape);  // no row: kept as it was
    EXPECT_TRUE(sent.empty());
    storeErrorReport(db, {"boom", "at 1"});
    storeLandscapeMode(db, false, 1);

    startUp(db, path, landscape, hooks);
    EXPECT_EQ(heard.size(), 1);
    EXPECT_FALSE(landscape);
    // The stored report fails to send, and that failure is itself reported as a second entry. The
    // exception does not escape startUp.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].errorString, "boom");
    EXPECT_EQ(sent[1].errorString, "Error sending unsentUncaughtErrors");
    // The tile lists are populated on both starts, even after the failed send.
    EXPECT_EQ(chains, 2);
}

TEST(StartUpTest, ResetDeletesTheDatabasesAndCachedImages) {
    TempDir tmp;
    // Paths below are built by plain concatenation, so the root has to end in a slash.
    const QString root = tmp.file("") + "/";
    Database db;
    bool landscape = false;
    // All hooks are left unset, which startUp has to accept.
    startUp(db, root + "cnfg/vlne.db", landscape, {});
    PasscodeCipher cipher(root + "cnfg/passcode.key");
    enterUserDatabase(db, cipher, root + "db", "5", {.userName = "a", .passcode = "1"});
    QDir().mkpath(root + "tilesets");
    QFile tile(root + "tilesets/cairn.png");
    ASSERT_TRUE(tile.open(QIODevice::WriteOnly));
    tile.close();
    // Called while both databases are still open; the user connection must be closed afterwards
    // and the files gone.
    deleteLocalData(db, root);
    EXPECT_FALSE(db.userOpen());
    EXPECT_FALSE(QFile::exists(root + "cnfg/vlne.db"));
    EXPECT_FALSE(QFile::exists(root + "db/5.db"));
    EXPECT_FALSE(QFile::exists(root + "tilesets/cairn.png"));
    // With its file deleted, the application database is created again and reports a first run.
    EXPECT_TRUE(startUp(db, root + "cnfg/vlne.db", landscape, {}).firstRun);
}

}  // namespace

namespace {

TEST(UnwritableFolderTest, EntryAndStartSayWhichFolderFailed) {
    TempDir tmp;
    // An ordinary file stands where a folder is needed. Creating a folder beneath it fails
    // whatever rights the user running the test has, which permission bits would not guarantee.
    QFile blocker(tmp.file("plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Database db;
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { startUpAppDatabase(db, tmp.file("plain-file/cnfg/vlne.db")); },
             [&] {
                 // The key lies outside the blocked path, so the failure can only come from the
                 // database folder.
                 PasscodeCipher cipher(tmp.file("key"));
                 enterUserDatabase(db, cipher, tmp.file("plain-file/db"), "1", {});
             }}) {
        try {
            attempt();
            FAIL() << "a folder under a plain file cannot be made";
        } catch (const DbError& e) {
            // The message must contain the path, so that the user can tell which folder could not
            // be made.
            EXPECT_NE(std::string(e.what()).find("plain-file"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
