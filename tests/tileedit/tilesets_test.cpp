// The tilesets page on the shell's stage over a real catalogue table: its
// filter buttons, the card of the tile chosen in the palette and the star
// that marks a favourite.

#include "shell/ShellFixture.h"

#include "core/play/PlayParts.h"
#include "core/shortcuts/ShortcutFile.h"
#include "net/ImageLoader.h"
#include "platform/io/Json.h"
#include "platform/stage/TextField.h"
#include "storage/Database.h"
#include "storage/Schema.h"
#include "tiles/edit/TileEditing.h"
#include "tiles/palette/TileFilters.h"
#include "tiles/palette/TilePalette.h"

#include <QtCore/QTemporaryDir>

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace {

using namespace vellane;
using storage::Db;

// The stage's members need the application before the fixture's body runs.
const bool kApplication = (stage::testing::ensureApplication(), true);

// Puts the tilesets page on the shell's stage with two databases in a temporary directory, and
// collects outgoing calls in a vector. Members are built in the order they are declared and
// destroyed in reverse, so the directory comes first and the tile editing, which is handed the
// others, comes last. The shell and its layout come from the base class.
class TilesetsPage : public shelltest::ShellFixture {
protected:
    // Tables come before rows, and both before any page is set up, since the palette reads its
    // tiles from the catalogue table. The two registrations only store callbacks; the page and the
    // strip are built when the shell asks for them.
    TilesetsPage() {
        db.openApp(dir.filePath("app.db"));
        db.createTableDB(Db::App, storage::schema::tileListTable());
        db.openUser(dir.filePath("user.db"));
        for (const char* table : {"favoriteTiles", "tutors"})
            db.createTableDB(Db::User, *storage::schema::findUserTable(table));
        addTile(1, "cracked-square", 1, "basic, floor", "Cracked Square");
        addTile(2, "barrel", 0, "basic, town", "Barrel");
        addTile(3, "stone-wall", 1, "castle, wall", "Stone Wall");
        shell.pages().registerSetUp(PageSetUp::setUpTilesetsPg,
                                    [this] { tiles.tilesets().setUpTilesetsPg(); });
        shell.bottomBar().addStripBuilder("tileList",
                                          [this](const QString& kind) { tiles.palette().buildStrip(kind); });
    }

    // The display order is the id, so ids must be distinct and above 0: the palette leaves out a
    // tile of order 0 and, under a filter, lists one tile per order.
    void addTile(qint64 id, const QString& name, int type, const QString& set, const QString& shown) {
        storage::TileEntry t{.id = id,
                             .name = name,
                             .type = type,
                             .rNumber = 2,
                             .set = set,
                             .displayOrder = id,
                             .displayName = shown,
                             .descrip = "A tile."};
        db.insertDB(Db::App, 0, "tileList", storage::TileEntry::columns(), t.values());
    }
    stage::ClipPtr content() { return shell.pages().getTheContent(); }
    // Looks among the tiles the palette lists now, not in the table, so the page must be set up
    // first.
    storage::TileEntry row(qint64 id) {
        for (const auto& t : tiles.palette().tileFiles())
            if (t.id == id) return t;
        // A fatal assertion cannot be used in a function that returns a value. This one records
        // the failure and lets the test go on with an empty entry.
        ADD_FAILURE() << "tile " << id << " is not listed";
        return {};
    }

    QTemporaryDir dir;
    storage::Database db;
    core::PlayParts play;
    net::ImageLoader images{net::ImageLoaderHooks{.storageRoot = dir.path() + "/"}};
    core::ShortcutFile shortcuts{dir.filePath("shortcuts.json"), tiles::defaultKeyCodeDict()};
    std::vector<net::RestCall> sent;
    // The clock and the user are fixed, so a request can be compared as exact text: 12 ends up in
    // its path and 1700 in its body.
    tiles::TileEditing tiles{tiles::TileEditingContext{.shell = shell,
                                                       .play = play,
                                                       .db = db,
                                                       .images = images,
                                                       .shortcuts = shortcuts,
                                                       .send = [this](net::RestCall c) { sent.push_back(c); },
                                                       .now = [] { return qint64(1700); },
                                                       .currentUser = [] { return qint64(12); }}};
};

TEST_F(TilesetsPage, EveryFilterHasItsButtonButAllWhichNoTileWordStandsFor) {
    shell.setUpPage(PageKey::tilesetsPage);
    settle();
    auto page = content();
    for (const auto& filter : tiles::tileFilters())
        EXPECT_EQ(page->find("tileFilter_" + filter.key.toStdString()) != nullptr, filter.key != "all")
            << filter.key.toStdString();
    // Nothing toggled: every tile.
    EXPECT_EQ(tiles.palette().tileFiles().size(), 3u);
}

TEST_F(TilesetsPage, TheFavouritesHintShowsAllItsLines) {
    shell.setUpPage(PageKey::tilesetsPage);
    settle();
    auto hint = content()->child("tileExample")->field("description_txt");
    // Fatal, because the line count and height below mean something only for this text.
    ASSERT_TRUE(hint->text().startsWith("To select a tile as your favorite"));
    EXPECT_GE(hint->numLines(), 5);
    EXPECT_LE(hint->textHeight(), hint->boxHeight());
}

TEST_F(TilesetsPage, AChosenTileClosesTheRightBarOnlyInPortrait) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "widescreen" : "portrait");
        // Set before the page is set up, so that the page is built for this shape. The bar is then
        // opened anew on each pass, which makes the closed bar in portrait the effect of choosing
        // the tile.
        layout.widescreenAspect = wide;
        shell.setUpPage(PageKey::tilesetsPage);
        settle();
        shell.rightBar().rightBarOpen();
        settle();
        tiles.chooseTile(row(2));
        settle(50);
        EXPECT_EQ(content()->child("tileExample")->field("title_txt")->text(), "Barrel");
        EXPECT_EQ(shell.rightBar().rbOpenNow(), wide);
    }
}

// The waits add up around the 250 ms an area tile takes. At 200 ms the brush is still the barrel,
// and 60 ms later, at 260, it is the cracked square. In the last part the stone wall has waited
// 100 ms when the barrel is chosen; 300 ms more takes it well past its own delay, and the brush
// must still be the barrel.
TEST_F(TilesetsPage, AnAreaTileBecomesTheBrushAfterAQuarterSecondTheOthersAtOnce) {
    shell.setUpPage(PageKey::tilesetsPage);
    settle();
    tiles.chooseTile(row(2));
    settle(2);
    EXPECT_EQ(tiles.brush().tilePaintbrush(), "barrel");
    tiles.chooseTile(row(1));
    settle(200);
    // The earlier brush stays whole, kind and all, until the area tile takes over.
    EXPECT_EQ(tiles.brush().tilePaintbrush(), "barrel");
    EXPECT_EQ(tiles.brush().tileIsBlob(), vellane::tiles::TileKind::Object);
    settle(60);
    EXPECT_EQ(tiles.brush().tilePaintbrush(), "cracked-square");
    EXPECT_EQ(tiles.brush().tileIsBlob(), vellane::tiles::TileKind::Area);
    // A later choice wins over one still waiting.
    tiles.chooseTile(row(3));
    settle(100);
    tiles.chooseTile(row(2));
    settle(300);
    EXPECT_EQ(tiles.brush().tilePaintbrush(), "barrel");
}

TEST_F(TilesetsPage, AFavouriteGoesToTheServiceWithItsKeysInOrder) {
    shell.setUpPage(PageKey::tilesetsPage);
    settle();
    tiles.chooseTile(row(2));
    settle(50);
    // The star acts on the tile chosen before, so the barrel's id, 2, is what the request must
    // carry.
    content()->child("fU2")->child("fave_btn")->dispatchEvent(stage::EventType::Click);
    // Fatal, since the lines below read the first element. It also shows that one click sends one
    // request.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].page.text(), "accounts/12/favTiles");
    // The text is compared as a whole, so the order of the keys counts too: tileId comes first,
    // although sorting by name would put lastModified ahead of it.
    EXPECT_EQ(io::jsonText(*sent[0].body, sent[0].bodyKeyOrder), R"({"tileId":2,"lastModified":1700})");
}

}  // namespace
