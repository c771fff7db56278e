/*
 * Plays launches of the program against the fake service and checks what the catalogue sync leaves
 * in the app tables, in memory and in the image cache folders. Each start() makes a new sync over
 * the same database and root, so a second one in a test meets the rows and files of the first. The
 * requests must be answered in the order version check, tiles, marks, icons. The counters add up
 * over all starts of a test, while the preloaded list holds the last one only.
 */
#include "net/CacheNames.h"
#include "net/CatalogueSync.h"

#include "SyncFixture.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

using namespace vellane;
using namespace vellane::net;
using namespace vellane::net::testing;
using namespace vellane::storage;

namespace {

// Only the arguments differ between tiles; the rest is fixed. The apostrophe in displayName is
// there for the first-run test, which checks how it is stored.
QJsonObject tile(int id, const QString& name, int version = 1, int type = 0, int order = 1) {
    return {{"id", id},           {"name", name},
            {"version", version}, {"type", type},
            {"rNumber", 2},       {"set", "stone, dungeon"},
            {"rotatable", 4},     {"displayOrder", order},
            {"hasDoor", true},    {"displayName", "It's"},
            {"descrip", "d"},     {"randomRotate", 0},
            {"blobZ", 3},         {"diagonal", 0},
            {"path", false},      {"hasWindow", false}};
}
QJsonObject icon(int id, const QString& name, int order, int version = 1) {
    return {{"id", id}, {"name", name}, {"displayOrder", order}, {"version", version}, {"pc", 1},
            {"npc", 0}, {"foe", 0}};
}

class CatalogueSyncTest : public SyncFixture {
protected:
    // The root ends in a slash because names such as "bbicons/orc.png" are appended to it
    // directly. The folders are made here since opening a file for writing does not create its
    // folder.
    void SetUp() override {
        SyncFixture::SetUp();
        root = tmp.file("") + "/";
        for (const QString& f : cacheFolders()) QDir().mkpath(root + f);
    }
    // Each start's chain lives as long as the test.
    CatalogueSync& start() {
        // The vector may move its pointers as it grows, but not the objects they own, so the
        // reference returned by an earlier start() stays valid.
        auto& sync = syncs.emplace_back(std::make_unique<CatalogueSync>(
            db, CatalogueHooks{.send = service.sender(),
                               .versionNumber = "1.0",
                               .deviceOS = "Linux",
                               .storageRoot = root,
                               .startAppAnimation = [this] { ++animations; },
                               .iconPageSize = [] { return 2; },
                               .preload =
                                   [this](const QStringList& names, std::function<void()> done) {
                                       preloaded = names;
                                       done();
                                       // Reports the preload as done a second time: the sync must
                                       // still hand over once per start, which the tests see as
                                       // handOvers being 1 after one run and 2 after two.
                                       done();
                                   },
                               .handOver = [this] { ++handOvers; }}));
        sync->populateTileLists();
        return *sync;
    }
    // Answers the chain's requests in turn with these bodies.
    void runChain(const QJsonArray& tiles, const QJsonArray& marks, const QJsonArray& icons) {
        service.answer(200);  // verCheck
        service.answer(200, tiles);
        // The next request may come some turns of the event loop later, and answer() throws when
        // none is waiting.
        service.awaitRequest();
        service.answer(200, marks);
        service.awaitRequest();
        service.answer(200, icons);
        // No further request marks the end of the chain, so the loop runs a little for whatever
        // the last answer set off.
        spin(20);
    }
    // Returns void because ASSERT_TRUE needs it; a failed assertion leaves this helper but not the
    // test that called it.
    void touch(const QString& name) {
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // SQLite counts every row inserted, updated or deleted since the connection opened, so an
    // update that stores the same values would show up here too.
    int changesSoFar() {
        return static_cast<int>(
            db.connection(Db::App).run("SELECT total_changes() [n]").front()["n"].toInt());
    }
    int count(const QString& table) {
        return static_cast<int>(db.callDB(Db::App, table, "count(*) [n]").front()["n"].toInt());
    }

    // Being members of the derived class, these are destroyed before the database and service of
    // SyncFixture that they use.
    std::vector<std::unique_ptr<CatalogueSync>> syncs;
    QString root;
    int animations = 0, handOvers = 0;
    QStringList preloaded;
};

// Status 208 marks the build as outdated. The sync then asks for a download address for this
// system instead of the tiles, and stops there without handing over.
TEST_F(CatalogueSyncTest, OutdatedBuildSkipsTheCatalogue) {
    CatalogueSync& sync = start();
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(pageOf(service.sent.front()), "verCheck");
    EXPECT_EQ(bodyOf(service.sent.front()).toObject()["versionNumber"].toString(), "1.0");
    service.answer(208);
    EXPECT_TRUE(sync.catalogue().outdatedBuild);
    EXPECT_EQ(animations, 1);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(service.sent.front().query, "os=Linux");
    service.answer(200, QJsonArray{QJsonObject{{"url", "https://example.org/get"}}});
    EXPECT_EQ(sync.catalogue().downloadNewAppURL, "https://example.org/get");
    EXPECT_TRUE(service.sent.empty());
    EXPECT_TRUE(sync.catalogue().tiles.empty());
    EXPECT_EQ(handOvers, 0);
}

TEST_F(CatalogueSyncTest, FirstRunFillsTablesAndDictionariesThenAnEqualCatalogueWritesNothing) {
    QJsonArray tiles;
    for (int i = 1; i <= 200; ++i) tiles.append(tile(i, QStringLiteral("t%1").arg(i)));
    QJsonObject arch = tile(201, "arch", 1, 1, 0);
    arch["diagonal"] = true;
    tiles.append(arch);
    const QJsonArray marks{
        QJsonObject{{"name", "t1"}, {"color", 255}, {"alpha", 0.5}, {"shape", 0}, {"size", 0.8}},
        QJsonObject{{"name", "t1"}, {"color", 1}, {"deleted", true}}};
    // Eight icons at two a page make four pages; i5 and i6 form the third, the one the preload
    // below leaves out.
    QJsonArray icons;
    for (int i = 1; i <= 8; ++i) icons.append(icon(i, QStringLiteral("i%1").arg(i), i));
    CatalogueSync& sync = start();
    runChain(tiles, marks, icons);

    EXPECT_EQ(count("tileList"), 201);
    EXPECT_EQ(count("tokenIconList"), 8);
    const Catalogue& c = sync.catalogue();
    EXPECT_EQ(c.tiles.size(), 201u);
    EXPECT_EQ(c.tileDict.at("t5"), 3);
    // No answer names this tile, so it has to be in the set without the service's help.
    EXPECT_TRUE(c.hasDiagonal.contains("cracked-square"));
    EXPECT_TRUE(c.hasDiagonal.contains("arch"));
    EXPECT_TRUE(c.hasDoor.contains("t7"));
    EXPECT_EQ(c.ovmTileDict.at("t1").color, 255);  // the deleted entry left it alone
    EXPECT_EQ(c.tilMax, 8);
    // Pages of two: the first two pages and the last, plus the default icon.
    EXPECT_EQ(preloaded, (QStringList{"bbicons/i1.png", "bbicons/i2.png", "bbicons/i3.png", "bbicons/i4.png",
                                      "bbicons/i7.png", "bbicons/i8.png", "x1icons/question-mark.png"}));
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(
        db.callDB(Db::App, "tileList", "displayName", {"WHERE id = 1", {}}).front()["displayName"].toText(),
        "It<SINGLE-QUOTE>s");

    // The second start gets the same three answers with unchanged versions. Equal counts before
    // and after show that not one row was rewritten, yet the chain still runs to its hand-over.
    const int before = changesSoFar();
    start();
    runChain(tiles, marks, icons);
    EXPECT_EQ(changesSoFar(), before);
    EXPECT_EQ(handOvers, 2);
}

// The second launch covers each kind of change: Cairn and orc go from version 1 to 2, moss and elf
// only change their order, and icon 3 is no longer listed.
TEST_F(CatalogueSyncTest, ChangedEntriesRewriteRowsAndDropOnlyTheirImages) {
    const QJsonArray tiles{tile(1, "Cairn"), tile(2, "moss", 1, 1)};
    const QJsonArray icons{icon(1, "orc", 1), icon(2, "elf", 2), icon(3, "gone", 3)};
    start();
    runChain(tiles, {}, icons);
    for (const char* f :
         {"tilesets/cairn_x_1.png", "tilesets/cairn_xdoor_2.png", "tilesets/cairn.png",
          "tilesets/moss_0000_1.png", "x2icons/orc.png", "x3icons/gone.png", "bbicons/elf.png"})
        touch(f);

    // Order and version are judged apart. With the version still 1, the new order 9 is stored, but
    // diagonal stays 0 and the tile's image is kept.
    QJsonObject moved = tile(2, "moss", 1, 1, 9);
    moved["diagonal"] = true;  // ignored while the version holds
    start();
    runChain({tile(1, "Cairn", 2), moved}, {}, {icon(1, "orc", 1, 2), icon(2, "elf", 5)});

    // The tile is called "Cairn" but its files are in lower case, so the match must fold case. It
    // also has to catch the plain, numbered and door forms of the name.
    for (const char* gone : {"tilesets/cairn_x_1.png", "tilesets/cairn_xdoor_2.png", "tilesets/cairn.png",
                             "x2icons/orc.png", "x3icons/gone.png"})
        EXPECT_FALSE(QFile::exists(root + gone)) << gone;
    for (const char* kept : {"tilesets/moss_0000_1.png", "bbicons/elf.png"})
        EXPECT_TRUE(QFile::exists(root + kept)) << kept;
    const Rows moss = db.callDB(Db::App, "tileList", "displayOrder, diagonal", {"WHERE id = 2", {}});
    EXPECT_EQ(moss.front()["displayOrder"].toInt(), 9);
    EXPECT_EQ(moss.front()["diagonal"].toInt(), 0);
    EXPECT_EQ(db.callDB(Db::App, "tileList", "ver", {"WHERE id = 1", {}}).front()["ver"].toInt(), 2);
    // Three icons less the unlisted one; orc and elf keep their rows.
    EXPECT_EQ(count("tokenIconList"), 2);
    EXPECT_EQ(db.callDB(Db::App, "tokenIconList", "displayOrder", {"WHERE id = 2", {}})
                  .front()["displayOrder"]
                  .toInt(),
              5);
}

// The second launch gets an object where a list belongs, then text that does not parse, then an
// empty list. Each must leave the rows of the first launch alone and still lead to the next
// request.
TEST_F(CatalogueSyncTest, ErrorAnswersKeepTheTablesAndTheChainGoesOn) {
    start();
    runChain({tile(1, "cairn")}, {}, {icon(1, "orc", 1)});
    start();
    service.answer(200);
    service.answer(500, QJsonObject{{"error", "Internal"}});
    service.answerRaw(200, "not json");
    service.answer(200, QJsonArray{});  // an empty icon list withdraws nothing
    spin(20);
    EXPECT_EQ(count("tileList"), 1);
    EXPECT_EQ(count("tokenIconList"), 1);
    EXPECT_EQ(handOvers, 2);
}

TEST_F(CatalogueSyncTest, NamesFromTheServiceNeverLeaveTheCacheFolders) {
    touch("bbicons/orc.png");
    QFile outside(tmp.file("secret.png"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    db.createTableDB(Db::App, schema::tokenIconListTable());
    // Icon 9 is stored but missing from the answer below, so it is withdrawn. Its name climbs out
    // of a cache folder: the row must go, which leaves a count of 1, while the file in the root
    // stays.
    db.insertDB(Db::App, 0, "tokenIconList", {"id", "name", "ver"}, {9, "../secret.png", 1});
    start();
    runChain({tile(1, "cairn")}, {}, {icon(1, "orc", 1)});
    EXPECT_TRUE(QFile::exists(tmp.file("secret.png")));
    EXPECT_EQ(count("tokenIconList"), 1);
    // A name is accepted as one known cache folder, one slash and a file name. Capitals and spaces
    // pass; a parent step, a deeper folder, a foreign folder or an empty file name does not.
    const struct {
        QString name;
        bool ok;
    } cases[] = {{"Tilesets/Cairn_X_2.png", true},
                 {"bbicons/../x.png", false},
                 {"bbicons/a/b.png", false},
                 {"db/7.db", false},
                 {"x1icons/", false},
                 {"x1icons/a b.png", true}};
    for (const auto& c : cases) EXPECT_EQ(cacheName(c.name).has_value(), c.ok) << c.name.toStdString();
    EXPECT_EQ(cacheName("Tilesets/Cairn_X_2.png")->name(), "tilesets/cairn_x_2.png");
}

}  // namespace
