// Tokens as a user meets them in the whole application, on the real service
// and at every layout: the three designer pages and their hint, designs
// saved in list order, and designs put on a map, counted, refused where
// another stands, and taken off again.

#include "core/play/PlayParts.h"
#include "support/AppInUse.h"
#include "tiles/edit/TileEditing.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using vellane::core::PageKey;

namespace {

using namespace vellane::testing;
namespace stage = vellane::stage;

// Every text under a clip, depth first.
void textsUnder(const stage::DisplayObjectPtr& object, QStringList& out) {
    if (auto field = std::dynamic_pointer_cast<stage::TextField>(object)) out << oneLine(field->text());
    if (auto clip = std::dynamic_pointer_cast<stage::Clip>(object))
        for (const auto& child : clip->children()) textsUnder(child, out);
}

class TokensInUse : public AppInUse {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(launchAt(service.base(), {}, TutorialsAway));
        ASSERT_NO_FATAL_FAILURE(signUp("Tamsin", "tamsin@example.org", "2468", 1000));
    }

    QStringList rows(const QString& sql) { return column(userDb(), sql); }

    // The copies of the designs in the bottom bar's list.
    stage::ClipPtr strip() {
        return app->driver().exists("tokenListHolder")
                   ? WholeApp::sub(
                         std::dynamic_pointer_cast<stage::Clip>(app->driver().find("tokenListHolder")),
                         "addedContent")
                   : nullptr;
    }
    int copies() { return strip() ? strip()->numChildren() : 0; }

    // The designer's parts.
    stage::ClipPtr doneButton() { return WholeApp::sub(content(), "done_btn"); }
    stage::DisplayObjectPtr hint() { return content()->find("doneDim"); }
    QString hintText() {
        QStringList texts;
        textsUnder(hint(), texts);
        return texts.join(" ");
    }
    QString nameShown() { return textOf(WholeApp::sub(content(), "tokenName")); }
    // A design named and saved on the page shown; whether its row came.
    bool design(const QString& name) {
        app->typeInto("tokenName", name);
        app->run(200);
        if (!app->tapWhenShown([&] { return doneButton(); })) return false;
        return app->until([&] {
            return rows("SELECT count(*) FROM Tokens WHERE tokenName = '" +
                        QString(name).replace("'", "<SINGLE-QUOTE>").replace("&", "<AMPERSAND>") + "'") ==
                   QStringList{"1"};
        });
    }

    // The map page's token layer, and a map point where it shows on screen.
    stage::ClipPtr tokenLayer() {
        auto maps = app->app().layers().maps;
        if (!maps || maps->numChildren() == 0) return nullptr;
        return below(std::dynamic_pointer_cast<stage::Clip>(maps->childAt(maps->numChildren() - 1)),
                     "tokens");
    }
    QPointF onScreen(QPointF mapPoint) { return tokenLayer()->parent()->localToGlobal(mapPoint); }
    QStringList placed() {
        return rows(
            "SELECT XX || ',' || YY || ' #' || whichTile || ' ' || tileName || ' ' || blob || ' ' || "
            "mapObjectType || ' id ' || id FROM mapData ORDER BY id");
    }

    // The PC page from the right bar, its first visit's tutorial tapped away.
    bool openPcPage() {
        if (!app->take("RB_pc") || !app->onPage(PageKey::pcTokenPage)) return false;
        app->dismissTutor();
        return true;
    }
    // A design "Wren" saved on the PC page, and a new map opened.
    void designWrenOnANewMap() {
        ASSERT_TRUE(openPcPage());
        ASSERT_TRUE(design("Wren"));
        ASSERT_TRUE(app->makeMap("Field"));
        ASSERT_TRUE(app->openMap(0));
        app->dismissTutor();
    }
    // The one design's copy in the bar, taken up as a brush.
    void takeUpTheCopy() {
        ASSERT_TRUE(app->take("RB_pc"));
        ASSERT_TRUE(app->until([&] { return copies() == 1 && app->shows(strip()->childAt(0)); }));
        app->driver().tap(strip()->childAt(0));
        app->run(800);
    }

    // The bar's copy of the design at that place in the list.
    stage::ClipPtr copyAt(int displayOrder) {
        if (!strip()) return nullptr;
        for (const auto& c : strip()->children())
            if (std::abs(c->x() - 85.0 * displayOrder) < 0.5)
                return std::dynamic_pointer_cast<stage::Clip>(c);
        return nullptr;
    }
    QStringList order() {
        return rows(
            "SELECT tokenName || ' ' || displayOrder FROM Tokens WHERE typeId = 'pc' ORDER BY displayOrder, "
            "tokenName");
    }
    bool mover(int displayOrder, std::string_view button) {
        auto copy = copyAt(displayOrder);
        return app->tapWhenShown([&] { return WholeApp::sub(WholeApp::sub(copy, "tMover"), button); });
    }

    // Stage pixels of `units` application units.
    double pixels(double units) { return units * app->app().layers().app->scaleX(); }
};

TEST_F(TokensInUse, EachDesignerAsksForANameBeforeItSaves) {
    struct Kind {
        const char* icon;
        PageKey page;
        const char* title;
        const char* placeholder;
        const char* hint;
    };
    for (const Kind& k : {Kind{"RB_pc", PageKey::pcTokenPage, "PC Tokens", "Player Character Name",
                               "A Player Character must be named to be saved."},
                          Kind{"RB_npc", PageKey::npcTokenPage, "NPC Tokens", "Non-Player Character Name",
                               "A Non-Player Character must be named to be saved."},
                          Kind{"RB_foe", PageKey::foeTokenPage, "FOE Tokens", "Foe Character Name",
                               "A Foe Character must be named to be saved."}}) {
        SCOPED_TRACE(vellane::core::pageText(k.page).toStdString());
        // The design left unsaved on the page before is asked about first:
        // the icon's press goes to the question laid over the bar.
        if (std::string(k.icon) != "RB_pc") {
            tapAt(app->rbIcon(k.icon)->bounds(nullptr).center());
            ASSERT_EQ(overlayMessage(),
                      "You haven't yet saved your token. Are you sure you want to proceed?");
            ASSERT_TRUE(app->confirm());
        } else {
            ASSERT_TRUE(app->take(k.icon));
        }
        ASSERT_TRUE(app->onPage(k.page));
        app->dismissTutor();
        EXPECT_EQ(barTitle(), k.title);
        EXPECT_EQ(textOf(WholeApp::sub(WholeApp::sub(content(), "pgID"), "idLine")), "Token Icon");
        EXPECT_EQ(nameShown(), k.placeholder);
        EXPECT_NEAR(doneButton()->alpha(), 0.35, 1e-6);
        EXPECT_EQ(hintText(), k.hint);

        app->typeInto("tokenName", "Wren");
        app->run(200);
        EXPECT_NEAR(doneButton()->alpha(), 1, 1e-6);
        EXPECT_NEAR(hint()->alpha(), 0, 1e-6);
        app->typeInto("tokenName", "");
        app->run(200);
        EXPECT_NEAR(doneButton()->alpha(), 0.35, 1e-6);
        EXPECT_NEAR(hint()->alpha(), 0.65, 1e-6);
        EXPECT_EQ(hintText(), k.hint);
        // A tap on the dimmed button saves nothing.
        app->driver().tap(doneButton());
        app->run(1500);
        EXPECT_EQ(rows("SELECT count(*) FROM Tokens"), QStringList{"0"});
    }
}

// A new design goes first in its kind's list and moves the others one place on.
TEST_F(TokensInUse, NewDesignsAreSavedFirstInTheirListUnderTheServicesIds) {
    ASSERT_TRUE(openPcPage());
    ASSERT_TRUE(design("Tom's Bow & Arrow"));
    app->run(1000);
    // The designer starts afresh.
    EXPECT_EQ(nameShown(), "Player Character Name");
    ASSERT_TRUE(design("Wren"));
    app->run(1000);
    EXPECT_EQ(
        rows("SELECT tokenName || '|' || typeId || '|' || displayOrder FROM Tokens ORDER BY displayOrder"),
        (QStringList{"Wren|pc|0", "Tom<SINGLE-QUOTE>s Bow <AMPERSAND> Arrow|pc|1"}));
    const QStringList ids = rows("SELECT id FROM Tokens");
    EXPECT_EQ(ids.size(), 2);
    for (const QString& id : ids) EXPECT_GT(id.toLongLong(), 0);
    EXPECT_NE(ids.value(0), ids.value(1));

    ASSERT_TRUE(app->until([&] { return copies() == 2; })) << copies() << " copies in the bar";
    std::vector<double> xs;
    for (const auto& copy : strip()->children()) xs.push_back(copy->x());
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{0, 85}));
    // Nothing shows the stored form of the name.
    QStringList shown;
    textsUnder(strip(), shown);
    EXPECT_FALSE(shown.join(" ").contains("<")) << shown.join(" | ").toStdString();
}

// On a map: a design chosen in the bar is put down with a tap per square,
// counted per design, refused on an occupied square, and taken off again.
TEST_F(TokensInUse, TokensPutOnAMapAreCountedRefusedWhereOneStandsAndTakenOff) {
    ASSERT_NO_FATAL_FAILURE(designWrenOnANewMap());
    const QString mapId = rows("SELECT id FROM maps").value(0);

    // Over the map the icon brings up the list alone.
    ASSERT_TRUE(app->take("RB_pc"));
    EXPECT_EQ(app->page(), "map actual");
    ASSERT_TRUE(app->until([&] { return copies() == 1 && app->shows(strip()->childAt(0)); }));
    app->driver().tap(strip()->childAt(0));
    app->run(800);
    EXPECT_EQ(app->app().play().tiles->brush().tilePaintbrush(), "token");

    tapAt(onScreen({130, 80}));
    EXPECT_EQ(placed(), QStringList{"100,100 #1 token 999 pc id 1"});
    tapAt(onScreen({100, 100}));  // the same square: refused
    EXPECT_EQ(placed().size(), 1);
    tapAt(onScreen({-100, 100}));
    tapAt(onScreen({-100, -100}));
    EXPECT_EQ(placed(), (QStringList{"100,100 #1 token 999 pc id 1", "-100,100 #2 token 999 pc id 2",
                                     "-100,-100 #3 token 999 pc id 3"}));
    EXPECT_EQ(rows("SELECT DISTINCT mapId || ' ' || tokenOwner || ' ' || tokenId FROM mapData"),
              QStringList{mapId + " " + QFileInfo(userDb()).baseName() + " " +
                          rows("SELECT id FROM Tokens").value(0)});

    // The chosen token tapped again: the brush is empty and the title is the map's.
    app->driver().tap(strip()->childAt(0));
    app->run(800);
    EXPECT_EQ(app->app().play().tiles->brush().tilePaintbrush(), "");
    EXPECT_EQ(barTitle(), "Field");

    // The first one taken off the map onto the bar.
    const QPointF from = onScreen({100, 100});
    const QPointF to = app->driver().pressPoint(WholeApp::sub(bar(), "parchment"));
    dragOnStage(from, to, 20, 0);  // lifted as it arrives
    EXPECT_EQ(placed(), (QStringList{"-100,100 #2 token 999 pc id 2", "-100,-100 #3 token 999 pc id 3"}));
}

// What one device put down, took off and renamed is what a second device of
// the same account finds.
TEST_F(TokensInUse, PlacedTokensAndARenamedDesignReachAnotherDevice) {
    ASSERT_NO_FATAL_FAILURE(designWrenOnANewMap());
    ASSERT_NO_FATAL_FAILURE(takeUpTheCopy());
    for (QPointF at : {QPointF(100, 100), QPointF(-100, 100), QPointF(-100, -100)}) tapAt(onScreen(at));
    ASSERT_EQ(placed().size(), 3);
    app->driver().tap(strip()->childAt(0));  // the brush put away
    app->run(800);
    const QPointF from = onScreen({-100, 100});
    const QPointF to = app->driver().pressPoint(WholeApp::sub(bar(), "parchment"));
    dragOnStage(from, to, 20, 0);  // lifted as it arrives
    const QStringList kept{"100,100 #1 token 999 pc id 1", "-100,-100 #3 token 999 pc id 3"};
    ASSERT_EQ(placed(), kept);

    // Renamed on the designer page, from the design's copy in the list.
    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->onPage(PageKey::about));
    ASSERT_TRUE(app->take("RB_pc"));
    ASSERT_TRUE(app->onPage(PageKey::pcTokenPage));
    ASSERT_TRUE(app->until([&] { return copies() == 1 && app->shows(strip()->childAt(0)); }));
    app->driver().tap(strip()->childAt(0));
    app->run(800);
    EXPECT_EQ(nameShown(), "Wren");
    const QString id = rows("SELECT id FROM Tokens").value(0);
    ASSERT_TRUE(design("Wren the Bold"));
    EXPECT_EQ(rows("SELECT id || ' ' || tokenName || ' ' || displayOrder FROM Tokens"),
              QStringList{id + " Wren the Bold 0"});
    // Leaving the page sends what waits in the queue.
    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->onPage(PageKey::about));
    app->run(3000);
    app.reset();

    QTemporaryDir other;
    pointSettingsAt(other.path(), service.base());
    const QString first = home.path();
    WholeApp second(other.path());
    dismissTutorials(second);
    ASSERT_TRUE(second.launch());
    ASSERT_TRUE(second.signIn("Tamsin", "2468"));
    const QString db = other.path() + "/vellane/db/" + QFileInfo(userDb()).fileName();
    ASSERT_TRUE(second.until([&] {
        return column(db, "SELECT tokenName FROM Tokens") == QStringList{"Wren the Bold"};
    })) << column(db, "SELECT tokenName FROM Tokens").join(", ").toStdString();
    second.dismissTutor();
    ASSERT_TRUE(second.openMap(0));
    EXPECT_EQ(
        column(db,
               "SELECT XX || ',' || YY || ' #' || whichTile || ' ' || tileName || ' ' || blob || ' ' || "
               "mapObjectType || ' id ' || id FROM mapData ORDER BY id"),
        kept);
}

// The token mover on the designer page: its arrows, a move, a copy and a
// deletion, which also takes the design's tokens off the maps.
TEST_F(TokensInUse, TheTokenMoverMovesCopiesAndDeletesDesigns) {
    ASSERT_TRUE(openPcPage());
    for (const char* name : {"Cato", "Bram", "Ada"}) ASSERT_TRUE(design(name));
    ASSERT_EQ(order(), (QStringList{"Ada 0", "Bram 1", "Cato 2"}));
    const QString ada = rows("SELECT id FROM Tokens WHERE tokenName = 'Ada'").value(0);
    ASSERT_TRUE(execute(userDb(),
                        "INSERT INTO mapData (id, mapId, XX, YY, tileName, zOrder, blob, tType, whichTile, "
                        "rotationInt, mapObjectType, tokenId, tokenOwner, lastModified) VALUES "
                        "(1, 1, 0, 0, 'token', 1, 999, 'NULL', 1, 0, 'pc', " +
                            ada + ", 1, 5)"));

    ASSERT_TRUE(app->until([&] { return copies() == 3 && app->shows(copyAt(1)); }));
    auto arrows = [&](int at) {
        auto m = WholeApp::sub(copyAt(at), "tMover");
        return QString("%1%2")
            .arg(WholeApp::present(WholeApp::sub(m, "tm_left")) ? "<" : "-")
            .arg(WholeApp::present(WholeApp::sub(m, "tm_right")) ? ">" : "-");
    };
    struct Case {
        int at;
        const char* shows;
    };
    for (const Case& c : {Case{0, "->"}, Case{1, "<>"}, Case{2, "<-"}}) {
        app->driver().tap(copyAt(c.at));
        app->run(800);
        EXPECT_EQ(arrows(c.at), c.shows) << "place " << c.at;
    }

    // Bram one place left.
    app->driver().tap(copyAt(1));
    app->run(800);
    ASSERT_TRUE(mover(1, "tm_left"));
    EXPECT_TRUE(app->until([&] {
        return order() == QStringList{"Bram 0", "Ada 1", "Cato 2"};
    })) << order().join(", ").toStdString();

    // Cato, the last, copied: the copy comes after it.
    app->driver().tap(copyAt(2));
    app->run(800);
    ASSERT_TRUE(mover(2, "tm_dup"));
    EXPECT_TRUE(app->until([&] {
        return order() == QStringList{"Bram 0", "Ada 1", "Cato 2", "Cato 3"};
    })) << order().join(", ").toStdString();
    EXPECT_TRUE(app->until([&] { return copies() == 4; }));

    // Ada deleted: asked first, then gone with her token on the map, the
    // designs after her one place on.
    app->driver().tap(copyAt(1));
    app->run(800);
    ASSERT_TRUE(mover(1, "tm_del"));
    EXPECT_EQ(overlayMessage(),
              QString("Are you sure you want to delete this token? It will be removed from any games or "
                      "maps it has been added to."));
    ASSERT_TRUE(app->confirm());
    EXPECT_TRUE(app->until([&] {
        return order() == QStringList{"Bram 0", "Cato 1", "Cato 2"};
    })) << order().join(", ").toStdString();
    EXPECT_EQ(rows("SELECT count(*) FROM mapData"), QStringList{"0"});
    ASSERT_TRUE(app->onPage(PageKey::pcTokenPage));
    EXPECT_TRUE(app->until([&] { return copies() == 3; })) << copies();
}

// A place missing from the stored order is brought by the download sync or
// mended at the service and here when the list is built.
TEST_F(TokensInUse, AListWithAGapInItsOrderIsRenumbered) {
    ASSERT_TRUE(openPcPage());
    for (const char* name : {"Cato", "Bram", "Ada"}) ASSERT_TRUE(design(name));
    ASSERT_TRUE(execute(userDb(), "UPDATE Tokens SET displayOrder = 3 WHERE tokenName = 'Cato'"));
    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->onPage(PageKey::about));
    ASSERT_TRUE(app->take("RB_pc"));
    ASSERT_TRUE(app->onPage(PageKey::pcTokenPage));
    EXPECT_TRUE(app->until([&] {
        return order() == QStringList{"Ada 0", "Bram 1", "Cato 2"};
    })) << order().join(", ").toStdString();
    EXPECT_TRUE(app->until([&] { return copies() == 3; })) << copies();
}

// What a press does on the map with a token brush and without: short of
// the drag buffer it places, past it it drags; a placed token moves to a free
// square and stays where another stands; one from the bar is placed where
// it is dropped, or nowhere when dropped back on the bar.
TEST_F(TokensInUse, PressesAndDragsPutDownMoveAndKeepTokens) {
    ASSERT_NO_FATAL_FAILURE(designWrenOnANewMap());
    ASSERT_NO_FATAL_FAILURE(takeUpTheCopy());

    // 14 units is still a tap; 16 is a drag, which places nothing.
    dragOnStage(onScreen({100, 100}), onScreen({100, 100}) + QPointF(pixels(14), 0), 1);
    EXPECT_EQ(placed(), QStringList{"100,100 #1 token 999 pc id 1"});
    // Past the buffer in one step the drag starts there: the map does not jump.
    const QPointF pinned = tokenLayer()->parent()->localToGlobal({0, 0});
    dragOnStage(onScreen({-100, 100}), onScreen({-100, 100}) + QPointF(pixels(16), 0), 1);
    EXPECT_EQ(placed().size(), 1);
    EXPECT_EQ(tokenLayer()->parent()->localToGlobal({0, 0}), pinned);
    tapAt(onScreen({-100, -100}));
    ASSERT_EQ(placed(), (QStringList{"100,100 #1 token 999 pc id 1", "-100,-100 #2 token 999 pc id 2"}));
    app->driver().tap(strip()->childAt(0));  // the brush put away
    app->run(800);

    dragOnStage(onScreen({100, 100}), onScreen({-100, -100}));
    EXPECT_EQ(placed(), (QStringList{"100,100 #1 token 999 pc id 1", "-100,-100 #2 token 999 pc id 2"}));
    dragOnStage(onScreen({100, 100}), onScreen({100, -200}));
    EXPECT_EQ(placed(), (QStringList{"100,-200 #1 token 999 pc id 1", "-100,-100 #2 token 999 pc id 2"}));

    const QPointF inBar = app->driver().pressPoint(strip()->childAt(0));
    dragOnStage(inBar, inBar + QPointF(pixels(60), 0));
    EXPECT_EQ(placed().size(), 2);
    dragOnStage(inBar, onScreen({0, -200}));
    EXPECT_EQ(placed(), (QStringList{"100,-200 #1 token 999 pc id 1", "-100,-100 #2 token 999 pc id 2",
                                     "0,-200 #3 token 999 pc id 3"}));
}

// A two-by-two token covers four squares from the corner nearest the tap;
// nothing else is put on them, and another one beside it fits.
TEST_F(TokensInUse, ATwoByTwoTokenTakesFourSquaresFromItsCorner) {
    ASSERT_TRUE(openPcPage());
    ASSERT_TRUE(design("Wren"));
    ASSERT_TRUE(app->tapWhenShown([&] { return WholeApp::sub(WholeApp::sub(content(), "pgID"), "pgFwd"); }));
    ASSERT_EQ(textOf(WholeApp::sub(WholeApp::sub(content(), "pgID"), "idLine")), "Size & Style");
    ASSERT_TRUE(app->tapWhenShown([&] {
        auto holder = WholeApp::sub(content(), "subPage");
        return holder ? below(holder, "x2_0") : nullptr;
    }));
    ASSERT_TRUE(design("Ogre"));
    EXPECT_EQ(
        rows("SELECT tokenName || ' ' || tSize || ' ' || displayOrder FROM Tokens ORDER BY displayOrder"),
        (QStringList{"Ogre 1 0", "Wren 0 1"}));

    ASSERT_TRUE(app->makeMap("Field"));
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    ASSERT_TRUE(app->take("RB_pc"));
    ASSERT_TRUE(app->until([&] { return copies() == 2 && app->shows(copyAt(0)); }));
    app->driver().tap(copyAt(0));  // the ogre
    app->run(800);
    tapAt(onScreen({-130, 170}));
    EXPECT_EQ(placed(), QStringList{"-200,100 #1 token 999 pc id 1"});
    // Its middle shows at the middle of its four squares.
    ASSERT_EQ(tokenLayer()->numChildren(), 1);
    const QPointF middle = tokenLayer()->childAt(0)->bounds(tokenLayer().get()).center();
    EXPECT_NEAR(middle.x(), -150, 6);
    EXPECT_NEAR(middle.y(), 150, 6);
    tapAt(onScreen({70, 170}));  // its corner 200 to the right: it fits
    tapAt(onScreen({30, 40}));   // half over the second: refused
    EXPECT_EQ(placed(), (QStringList{"-200,100 #1 token 999 pc id 1", "0,100 #2 token 999 pc id 2"}));

    app->driver().tap(copyAt(1));  // the one-square token
    app->run(800);
    tapAt(onScreen({10, 110}));  // the second ogre's first square: it stays, nothing is added
    tapAt(onScreen({100, -100}));
    EXPECT_EQ(placed(), (QStringList{"-200,100 #1 token 999 pc id 1", "0,100 #2 token 999 pc id 2",
                                     "100,-100 #1 token 999 pc id 3"}));
}

// A move or a design saved while the service cannot be reached is not kept,
// the page takes taps again, and the bar offers to try again.
TEST_F(TokensInUse, ASaveThatCannotReachTheServiceLeavesThePageUsable) {
    ASSERT_TRUE(openPcPage());
    for (const char* name : {"Bram", "Ada"}) ASSERT_TRUE(design(name));
    ASSERT_TRUE(app->until([&] { return copies() == 2 && app->shows(copyAt(1)); }));
    app->driver().tap(copyAt(1));
    app->run(800);
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    service.stop();
    // A move that cannot be stored.
    ASSERT_TRUE(mover(1, "tm_left"));
    app->run(5000);
    EXPECT_TRUE(app->until([&] { return app->settled(); }, 20'000)) << "blockers " << app->blockersUp();
    // Bram, still in the designer, renamed.
    app->typeInto("tokenName", "Wren");
    app->run(200);
    ASSERT_TRUE(app->until([&] { return app->settled() && app->shows(doneButton()); }));
    app->driver().tap(doneButton());
    app->run(5000);
    EXPECT_TRUE(app->until([&] { return app->settled(); }, 20'000)) << "blockers " << app->blockersUp();
    EXPECT_EQ(rows("SELECT tokenName FROM Tokens ORDER BY tokenName"), (QStringList{"Ada", "Bram"}));
    EXPECT_EQ(nameShown(), "Wren");
    EXPECT_EQ(barMessage(), "Your connection seems to be weak. " +
                                QString(app->app().isDesktop() ? "Click" : "Tap") +
                                " here to try again or elsewhere to cancel.");
}

// The description sub-page: a text with the escaped characters is kept as
// typed, trimmed of blanks; emptied, the field shows a placeholder again and
// the design keeps its description.
TEST_F(TokensInUse, ADescriptionIsKeptAndAnEmptiedFieldKeepsIt) {
    ASSERT_TRUE(openPcPage());
    auto toDescription = [&] {
        for (int i = 0;
             i < 6 && textOf(WholeApp::sub(WholeApp::sub(content(), "pgID"), "idLine")) != "Description"; ++i)
            ASSERT_TRUE(
                app->tapWhenShown([&] { return WholeApp::sub(WholeApp::sub(content(), "pgID"), "pgBck"); }));
        ASSERT_EQ(textOf(WholeApp::sub(WholeApp::sub(content(), "pgID"), "idLine")), "Description");
    };
    toDescription();
    const QString placeholder = textOf(below(WholeApp::sub(content(), "subPage"), "desc"));
    EXPECT_FALSE(placeholder.isEmpty());
    app->typeInto("desc", "  Jo's bow & arrow.  ");
    app->run(200);
    ASSERT_TRUE(design("Wren"));
    EXPECT_EQ(rows("SELECT tokenDesc FROM Tokens"), QStringList{"Jo<SINGLE-QUOTE>s bow <AMPERSAND> arrow."});

    // Back in the designer from the list: shown as typed; emptied, it stays.
    ASSERT_TRUE(app->until([&] { return copies() == 1 && app->shows(copyAt(0)); }));
    app->driver().tap(copyAt(0));
    app->run(800);
    toDescription();
    EXPECT_EQ(textOf(below(WholeApp::sub(content(), "subPage"), "desc")), "Jo's bow & arrow.");
    app->typeInto("desc", "");
    app->run(200);
    const QString shown = textOf(below(WholeApp::sub(content(), "subPage"), "desc"));
    EXPECT_NE(shown, "");
    EXPECT_NE(shown, "Jo's bow & arrow.");
    ASSERT_TRUE(app->tapWhenShown([&] { return doneButton(); }));
    app->run(1500);
    EXPECT_EQ(rows("SELECT tokenDesc FROM Tokens"), QStringList{"Jo<SINGLE-QUOTE>s bow <AMPERSAND> arrow."});
}

}  // namespace
