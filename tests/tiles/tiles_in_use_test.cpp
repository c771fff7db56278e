// Tile editing as a cartographer meets it in the whole application, on the
// real service: the filter list and the palette in the bottom bar, presses on
// the map's squares and what they store, the toolbar's modes, swaths, rooms,
// the tilesets page with its card and favourites, and erasing a whole map.

#include "core/play/PlayParts.h"
#include "platform/stage/KeyCodes.h"
#include "shell/Shell.h"
#include "support/AppInUse.h"
#include "tiles/edit/TileEditing.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

using vellane::core::PageKey;

namespace {

using namespace vellane::testing;
namespace stage = vellane::stage;

// The first clip under `from` that holds all the named children.
stage::ClipPtr clipHolding(const stage::ClipPtr& from, const std::vector<std::string_view>& names) {
    if (!from) return nullptr;
    bool all = true;
    for (auto n : names) all = all && from->find(n);
    if (all) return from;
    for (auto it = from->children().rbegin(); it != from->children().rend(); ++it)
        if (auto clip = std::dynamic_pointer_cast<stage::Clip>(*it))
            if (auto found = clipHolding(clip, names)) return found;
    return nullptr;
}

class TilesInUse : public AppInUse {
protected:
    void SetUp() override {
        relay.letStreamThrough(true);
        ASSERT_NO_FATAL_FAILURE(launchAt(relay.base()));
        ASSERT_NO_FATAL_FAILURE(signUp("Cora", "cora@example.org", "1357", 1500));
    }

    // A new map, opened on the map page with its filter list in the bar.
    void openNewMap() {
        ASSERT_TRUE(app->makeMap(kMap));
        ASSERT_TRUE(app->openMap(0));
        app->run(1500);
        app->dismissTutor();
        ASSERT_TRUE(app->onPage(PageKey::mapActual));
        ASSERT_TRUE(content()) << "no map content with its layers";
    }

    std::vector<Row> rows(const QString& where = "1") {
        return query(userDb(), "SELECT * FROM mapData WHERE " + where + " ORDER BY id");
    }
    QString one(const QString& sql) {
        const auto r = query(userDb(), sql);
        return r.empty() ? QString("(none)") : r.front().begin()->second;
    }

    stage::ClipPtr content() {
        return clipHolding(app->app().layers().maps, {"blob", "edge", "indiv", "tokens"});
    }
    double layerAlpha(std::string_view layer) { return content()->child(layer)->alpha(); }
    // The stage point of a map point of the open map.
    QPointF onMap(double x, double y) { return content()->localToGlobal(QPointF(x, y)); }
    // A press and a quick release on the map, as a relay.
    void tapMap(double x, double y) {
        const QPointF at = onMap(x, y);
        ASSERT_TRUE(QRectF(QPointF(0, 0), app->stage().size()).contains(at))
            << x << "," << y << " is off screen";
        app->stage().pointerMove(at);
        app->stage().pointerDown(at);
        app->run(40);
        app->stage().pointerUp(at);
        app->run(500);
        app->until([&] { return app->settled(); }, 10'000);
    }
    // A press held still, dragged to another square and released there.
    void dragMap(QPointF from, QPointF to, const std::function<void()>& meanwhile = {}) {
        const QPointF a = onMap(from.x(), from.y()), b = onMap(to.x(), to.y());
        app->stage().pointerMove(a);
        app->stage().pointerDown(a);
        app->run(300);
        for (int step = 1; step <= 10; ++step) {
            app->stage().pointerMove(a + (b - a) * (step / 10.0));
            app->run(20);
        }
        app->run(100);
        if (meanwhile) meanwhile();
        app->stage().pointerUp(b);
        app->run(800);
        app->until([&] { return app->settled(); }, 30'000);
    }

    // The bar's newest content.
    stage::ClipPtr barContent() {
        auto parch = WholeApp::sub(bar(), "parchment");
        return parch && parch->numChildren()
                   ? std::dynamic_pointer_cast<stage::Clip>(parch->childAt(parch->numChildren() - 1))
                   : nullptr;
    }

    // A filter of the bar's filter list, tapped.
    void chooseFilter(const QString& key) {
        auto button = [&] { return deep(barContent(), ("tileFilter_" + key).toStdString()); };
        scrollBarTo(button);
        ASSERT_TRUE(app->tapWhenShown(button)) << key.toStdString();
        app->run(600);
    }
    // The palette's cell that shows `shown`.
    stage::DisplayObjectPtr cell(const QString& shown) {
        auto strip = barContent();
        auto cells = deepClip(deepClip(strip, "tileListHolder"), "addedContent");
        if (!cells) return nullptr;
        for (const auto& c : cells->children()) {
            QStringList texts;
            shownTexts(c, texts);
            if (texts.contains(shown)) return c;
        }
        return nullptr;
    }
    void chooseTile(const QString& shown) {
        scrollBarTo([&] { return cell(shown); });
        ASSERT_TRUE(app->tapWhenShown([&] { return cell(shown); })) << shown.toStdString();
        app->run(600);
    }
    void tool(std::string_view button) {
        ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find(button); })) << button;
    }
    int frameOf(std::string_view button) {
        return std::dynamic_pointer_cast<stage::Clip>(app->driver().find(button))->currentFrame();
    }

    // What went to the service, a line a request.
    QString wire() {
        QStringList lines;
        for (const auto& r : relay.received())
            lines << QString(r.method + " " + r.target + " " + r.body.left(120));
        return lines.join("\n");
    }

    const QString kMap = "Saltmarsh";
};

TEST_F(TilesInUse, AnObjectTileTogglesOnItsPointAndSnapsToTheBorderNearIt) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    chooseFilter("basic");
    chooseTile("Barrel");
    EXPECT_EQ(barTitle(), "Barrel");

    // A press within 15 units of a border lands on that border's point.
    struct Case {
        double px, py;
        int x, y;
    } cases[] = {{38, -95, 50, -100}, {35, -95, 0, -100}, {64, -136, 50, -150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.px).arg(c.py).toStdString());
        tapMap(c.px, c.py);
        const auto placed = rows(QString("XX = %1 AND YY = %2").arg(c.x).arg(c.y));
        ASSERT_EQ(placed.size(), 1u);
        const Row& r = placed.front();
        EXPECT_EQ(r.at("tileName"), "barrel");
        EXPECT_EQ(r.at("blob"), "0");
        EXPECT_EQ(r.at("tType"), "x");
        EXPECT_EQ(r.at("mapObjectType"), "tile");
        EXPECT_EQ(r.at("tokenId"), "0");
        EXPECT_EQ(r.at("tokenOwner"), accountId());
        EXPECT_EQ(r.at("rotationInt").toInt() % 45, 0);
        // Every stored change stamps the map's row with the same time.
        EXPECT_EQ(one("SELECT lastModified FROM maps"), r.at("lastModified"));
    }
    EXPECT_EQ(rows().size(), 3u);
    const QStringList ids = {rows()[0].at("id"), rows()[1].at("id"), rows()[2].at("id")};
    EXPECT_EQ(ids, (QStringList{"1", "2", "3"}));

    // The same press again takes it away; once more puts it back a step further on.
    const int first = rows("XX = 0 AND YY = -100").front().at("rotationInt").toInt();
    tapMap(35, -95);
    EXPECT_TRUE(rows("XX = 0 AND YY = -100").empty());
    tapMap(35, -95);
    const auto again = rows("XX = 0 AND YY = -100");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front().at("rotationInt").toInt(), (first + 45) % 360);
}

TEST_F(TilesInUse, AreaTilesJoinTheirNeighboursAndComeApartAgain) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    chooseFilter("basic");
    chooseTile("Grass");
    tapMap(0, -200);
    auto code = [&](int x, int y) {
        const auto r = rows(QString("XX = %1 AND YY = %2 AND tileName = 'grass'").arg(x).arg(y));
        return r.empty() ? QString("(none)") : r.front().at("tType") + " at " + r.front().at("rotationInt");
    };
    EXPECT_EQ(rows("XX = 0 AND YY = -200").front().at("tType"), "0000");
    EXPECT_EQ(rows("XX = 0 AND YY = -200").front().at("blob"), "1");

    // East of it: the new one is an end facing west, the old one an end facing east.
    tapMap(100, -200);
    EXPECT_EQ(code(100, -200), "0001 at 0");
    EXPECT_EQ(code(0, -200), "0100 at 180");
    // South of the first: a corner where three meet.
    tapMap(0, -100);
    EXPECT_EQ(code(0, -100), "1000 at 90");
    EXPECT_EQ(code(0, -200), "0110 at 270");

    // Taking the middle one away leaves two lone tiles.
    tapMap(0, -200);
    EXPECT_EQ(code(0, -200), "(none)");
    EXPECT_EQ(code(100, -200).left(4), "0000");
    EXPECT_EQ(code(0, -100).left(4), "0000");
}

TEST_F(TilesInUse, AnEdgeTileLiesOnTheLineNearestThePressAndEitherSideTakesItAway) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    chooseFilter("basic");
    chooseTile("Thin Wall");

    // 40 below the middle of the square above: its south side.
    tapMap(0, -160);
    auto edges = rows("blob = 2");
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges.front().at("XX") + "," + edges.front().at("YY"), "0,-200");
    EXPECT_EQ(edges.front().at("tType"), "1101");
    EXPECT_EQ(edges.front().at("rotationInt"), "180");
    EXPECT_EQ(edges.front().at("tileName"), "wall");

    // The same line pressed from the square below takes it away.
    tapMap(0, -140);
    EXPECT_TRUE(rows("blob = 2").empty());

    // Presses in the middle name no line: the third in a row says so, once.
    for (int i = 0; i < 3; ++i) tapMap(10, -100);
    ASSERT_TRUE(app->until([&] { return overlayUp(); }, 5000));
    EXPECT_EQ(overlayMessage().simplified(),
              "This is an edge tile. Click the lines between squares to place or remove it.");
    EXPECT_EQ(barTitle(), "Thin Wall");
    EXPECT_TRUE(rows().empty());
}

TEST_F(TilesInUse, EachToolSaysItsNameAndDimsTheLayersItDoesNotActOn) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    struct Case {
        const char* button;
        const char* title;
        double area, edge, object;
    } cases[] = {
        {"tb_erasetile", "Erase Tile", 1, 1, 1},
        {"tb_selecttile", "Select Tile", 1, 0.25, 1},
        {"tb_movetile", "Move Tile", 0.25, 0.25, 1},
        {"tb_pushdown", "Push Tile Down", 1, 0.25, 1},
        {"tb_rotatetile", "Rotate Tile Clockwise", 1, 0.25, 1},
        {"tb_cycleart", "Cycle Tile Artwork", 1, 1, 1},
        {"tb_cutcorner", "Cut Tile Corner", 1, 0.25, 0.25},
        {"tb_breakpath", "Break Path", 1, 0.25, 0.25},
        {"tb_makedoor", "Make Door", 1, 1, 1},
        {"tb_makewindow", "Make Window", 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        tool(c.button);
        EXPECT_EQ(barTitle(), c.title);
        EXPECT_EQ(frameOf(c.button), 2);
        EXPECT_DOUBLE_EQ(layerAlpha("blob"), c.area);
        EXPECT_DOUBLE_EQ(layerAlpha("edge"), c.edge);
        EXPECT_DOUBLE_EQ(layerAlpha("indiv"), c.object);
        EXPECT_DOUBLE_EQ(layerAlpha("tokens"), 0.5);
        EXPECT_FALSE(content()->child("tokens")->mouseEnabled() &&
                     content()->child("tokens")->mouseChildren());
    }
    // The next tool turns the last one's button off; its own again turns it off.
    EXPECT_EQ(frameOf("tb_erasetile"), 1);
    tool("tb_makewindow");
    EXPECT_EQ(frameOf("tb_makewindow"), 1);
    EXPECT_EQ(barTitle(), kMap);
    for (auto layer : {"blob", "edge", "indiv", "tokens"}) EXPECT_DOUBLE_EQ(layerAlpha(layer), 1) << layer;

    // Recentring after cutting corners leaves the object layer as it was.
    tool("tb_cutcorner");
    tool("tb_changecenter");
    EXPECT_EQ(barTitle(), "Recenter Map");
    EXPECT_EQ(frameOf("tb_cutcorner"), 1);
    EXPECT_DOUBLE_EQ(layerAlpha("blob"), 1);
    EXPECT_DOUBLE_EQ(layerAlpha("edge"), 1);
    EXPECT_DOUBLE_EQ(layerAlpha("indiv"), 0.25);
    tool("tb_changecenter");
    EXPECT_EQ(barTitle(), kMap);
}

TEST_F(TilesInUse, ASwathOfAnAreaTileFillsItsRectangleInOneBatch) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    chooseFilter("basic");
    chooseTile("Grass");
    relay.clear();

    QString label;
    dragMap({-100, -200}, {100, -100}, [&] {
        auto indicator = clipHolding(content(), {"howmanytilesselected"});
        if (indicator) label = indicator->child("howmanytilesselected")->field("txt")->text();
    });
    EXPECT_EQ(label, "3 x 2");
    const auto laid = rows();
    ASSERT_EQ(laid.size(), 6u);
    std::map<QString, QString> codes;
    for (const auto& r : laid) codes[r.at("XX") + ":" + r.at("YY")] = r.at("tType");
    EXPECT_EQ(codes, (std::map<QString, QString>{{"-100:-200", "0110"},
                                                 {"0:-200", "0111"},
                                                 {"100:-200", "0011"},
                                                 {"-100:-100", "1100"},
                                                 {"0:-100", "1101"},
                                                 {"100:-100", "1001"}}));

    // One PUT of the six rows, stamped, bypassing the queue.
    const QByteArray path = "accounts/" + accountId().toUtf8() + "/mapSwath/";
    ASSERT_TRUE(app->until([&] { return !relay.sent("PUT", path).empty(); }, 10'000));
    const auto puts = relay.sent("PUT", path);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_FALSE(puts.front().header("timestamp").isEmpty());
    const QJsonArray body = QJsonDocument::fromJson(puts.front().body).array();
    ASSERT_EQ(body.size(), 6);
    QStringList keys = body.first().toObject().keys();
    keys.sort();
    EXPECT_EQ(keys,
              (QStringList{"XX", "YY", "blob", "id", "lastModified", "mapId", "mapObjectType", "rotationInt",
                           "tType", "tileName", "tokenId", "tokenOwner", "whichTile", "zOrder"}));

    // A hold released on its own square lays nothing.
    dragMap({100, -300}, {100, -300});
    EXPECT_EQ(rows().size(), 6u);
}

TEST_F(TilesInUse, ARoomTurnsBackToItsFirstFacingAndLaysItsCellOverTheRectangle) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    ASSERT_TRUE(app->tapWhenShown([&]() -> stage::DisplayObjectPtr {
        auto strip = barContent();
        return deep(strip, "roommaker_btn");
    }));
    app->run(800);
    app->dismissTutor();
    auto turn = [&] { return std::dynamic_pointer_cast<stage::Clip>(app->driver().find("rmRoomRotation")); };
    ASSERT_TRUE(turn());
    // The way back to the palette reads whole beside the ruler.
    auto back = std::dynamic_pointer_cast<stage::Clip>(deep(barContent(), "back_btn"));
    ASSERT_TRUE(back);
    auto caption = back->field("txt");
    const QRectF box = caption->bounds(nullptr);
    const double scale = box.width() / caption->boxWidth();
    EXPECT_GE(box.center().x() - caption->textWidth() * scale / 2,
              app->app().layers().vRuler->bounds(nullptr).right() + 4);
    EXPECT_EQ(turn()->currentFrame(), 1);
    for (int frame : {2, 3, 4, 1}) {
        ASSERT_TRUE(app->tapWhenShown([&] { return turn(); }));
        EXPECT_EQ(turn()->currentFrame(), frame);
    }

    scrollBarTo([&] { return app->driver().find("Prison Cell"); });
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("Prison Cell"); }));
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    EXPECT_EQ(barTitle(), "Prison Cell");
    // A tap on the map with a room lays nothing.
    tapMap(0, -200);
    EXPECT_TRUE(rows().empty());

    dragMap({-100, -300}, {100, -100});
    std::map<QString, int> laid;
    for (const auto& r : rows()) ++laid[r.at("tileName")];
    EXPECT_EQ(laid["cracked-square"], 9);
    EXPECT_EQ(laid["stone-wall"], 9);
    const auto middle = rows("XX = 0 AND YY = -200 AND blob = 0");
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_TRUE(middle.front().at("tileName") == "dungeongrate" ||
                middle.front().at("tileName") == "holevent")
        << middle.front().at("tileName").toStdString();
    // The walls close the room: the middle square is their blank inside.
    EXPECT_EQ(rows("XX = 0 AND YY = -200 AND tileName = 'stone-wall'").front().at("tType"), "1111");
    EXPECT_EQ(barTitle(), "Prison Cell");

    // The room's button again puts the room down.
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("Prison Cell"); }));
    EXPECT_EQ(barTitle(), kMap);
}

TEST_F(TilesInUse, SelectAndMovePickUpWhatIsOnTheMap) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    chooseFilter("basic");
    chooseTile("Barrel");
    tapMap(0, -200);
    ASSERT_EQ(rows().size(), 1u);
    const Row barrel = rows().front();

    tool("tb_selecttile");
    tapMap(100, -200);  // nothing there: nothing chosen
    EXPECT_EQ(barTitle(), "Select Tile");
    tapMap(0, -200);
    ASSERT_TRUE(app->until([&] { return overlayUp(); }, 3000));
    EXPECT_EQ(overlayMessage().simplified(), "You have selected Barrel.");
    EXPECT_EQ(barTitle(), "Barrel");
    EXPECT_EQ(frameOf("tb_selecttile"), 1);
    app->run(1500);
    EXPECT_FALSE(overlayUp());  // it goes by itself
    // The brush is the barrel now.
    tapMap(100, -100);
    EXPECT_EQ(rows("XX = 100 AND YY = -100 AND tileName = 'barrel'").size(), 1u);

    // Moving: marked, then laid down elsewhere as the same barrel, newest on top.
    tool("tb_movetile");
    tapMap(0, -200);
    tapMap(-100, -200);
    EXPECT_TRUE(rows("XX = 0 AND YY = -200").empty());
    const auto moved = rows("XX = -100 AND YY = -200");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved.front().at("rotationInt"), barrel.at("rotationInt"));
    EXPECT_EQ(moved.front().at("whichTile"), barrel.at("whichTile"));
    EXPECT_NE(moved.front().at("id"), barrel.at("id"));
    EXPECT_EQ(one("SELECT MAX(zOrder) FROM mapData"), moved.front().at("zOrder"));
    EXPECT_EQ(barTitle(), "Move Tile");
}

TEST_F(TilesInUse, RecentringMovesEveryRowSoThePressedSquareIsTheMiddle) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    chooseFilter("basic");
    chooseTile("Barrel");
    tapMap(100, -200);
    tapMap(0, 0);
    tool("tb_changecenter");
    relay.clear();
    tapMap(100, -200);
    ASSERT_TRUE(app->until([&] { return overlayUp(); }, 3000));
    EXPECT_EQ(
        overlayMessage().simplified(),
        "Do you want to reset the map center? This new position will be where players will enter games using "
        "this map.");
    EXPECT_EQ(app->dialogButton()->field("txt")->text(), "Recenter Map");
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::mapActual));
    std::map<QString, int> at;
    for (const auto& r : rows()) ++at[r.at("XX") + ":" + r.at("YY")];
    EXPECT_EQ(at, (std::map<QString, int>{{"0:0", 1}, {"-100:200", 1}}));
    EXPECT_EQ(one("SELECT mapPanX || ',' || mapPanY FROM maps"), "0,0");
    // The service hears of the new centre after the rows queued before it.
    auto sentAt = [&](const QByteArray& target, const QByteArray& inBody) {
        for (std::size_t i = 0; i < relay.received().size(); ++i)
            if (relay.received()[i].method == "PUT" && relay.received()[i].target.endsWith(target) &&
                relay.received()[i].body.contains(inBody))
                return int(i);
        return -1;
    };
    const QByteArray account = "accounts/" + accountId().toUtf8();
    ASSERT_TRUE(app->until([&] { return sentAt(account + "/mapData", "centerMap") >= 0; }, 10'000))
        << wire().toStdString();
    EXPECT_LT(sentAt(account + "/mapSwath/1", "barrel"), sentAt(account + "/mapData", "centerMap"))
        << wire().toStdString();
}

TEST_F(TilesInUse, HoldingTheEraserAsksAndThenClearsTheWholeMap) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    chooseFilter("basic");
    chooseTile("Barrel");
    tapMap(0, -200);
    tapMap(100, -100);
    ASSERT_EQ(rows().size(), 2u);

    auto hold = [&] {
        auto button = app->driver().find("tb_erasetile");
        const QPointF at = app->driver().pressPoint(button);
        app->stage().pointerMove(at);
        app->stage().pointerDown(at);
        app->run(1100);
        app->stage().pointerUp(at);
        app->run(600);
    };
    hold();
    ASSERT_TRUE(app->until([&] { return overlayUp(); }, 3000));
    EXPECT_EQ(overlayMessage().simplified(), "Do you truly wish to erase the entire map?");
    EXPECT_EQ(app->dialogButton()->field("txt")->text(), "Erase Map");
    EXPECT_EQ(barTitle(), "Barrel");        // the bar keeps its title while the dialog holds the message
    EXPECT_EQ(frameOf("tb_erasetile"), 1);  // the hold was no click
    // A tap beside the button erases nothing and gives the button its clicks back.
    ASSERT_TRUE(app->closeDialog());
    EXPECT_EQ(rows().size(), 2u);
    tool("tb_erasetile");
    EXPECT_EQ(barTitle(), "Erase Tile");
    tool("tb_erasetile");

    relay.clear();
    hold();
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::mapActual));
    EXPECT_TRUE(app->until([&] { return rows().empty(); }, 10'000)) << wire().toStdString();
    const QByteArray path = "accounts/" + accountId().toUtf8() + "/mapData/";
    EXPECT_EQ(relay.sent("DELETE", path).size(), 1u);
    EXPECT_EQ(one("SELECT mapPanX || ',' || mapPanY FROM maps"), "0,0");
    EXPECT_EQ(one("SELECT IFNULL(jSON, '') FROM mapDataQueue WHERE id = 1"), "");
}

TEST_F(TilesInUse, FavouritesAreMarkedOnTheTilesetsPageAndServeThePalette) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    // None yet: the palette of favourites offers the tilesets page instead.
    chooseFilter("favorite");
    ASSERT_TRUE(app->until([&] { return app->shows(app->dialogButton()); }, 5000));
    EXPECT_EQ(overlayMessage().simplified(),
              "You haven't set any tiles as your favorite. You can do this in the Tilesets Page.");
    EXPECT_EQ(app->dialogButton()->field("txt")->text(), "View Tilesets");
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::tilesetsPage)) << app->page().toStdString();
    app->run(800);
    app->dismissTutor();

    auto page = [&] { return clipHolding(app->app().layers().pages, {"tileExample", "fU2"}); };
    auto card = [&] { return page()->child("tileExample"); };
    auto star = [&] { return WholeApp::sub(page()->child("fU2"), "fave_btn"); };
    // The star does nothing before a tile is chosen.
    relay.clear();
    ASSERT_TRUE(app->tapWhenShown(star));
    EXPECT_EQ(star()->currentFrame(), 1);
    EXPECT_TRUE(relay.sent("POST", "favTiles").empty());

    // Only the stairs (the favourites taken off first where they are on), and
    // the card of the first, which on this desktop speaks of clicks.
    if (page()->child("tileFilter_basic")->alpha() < 1) {
        ASSERT_TRUE(app->tapWhenShown([&] { return page()->child("tileFilter_favorite"); }));
    }
    for (const char* key : {"tileFilter_basic", "tileFilter_favorite", "tileFilter_stairs"})
        EXPECT_DOUBLE_EQ(page()->child(key)->alpha(), 1) << key;
    ASSERT_TRUE(app->tapWhenShown([&] { return page()->child("tileFilter_stairs"); }));
    EXPECT_DOUBLE_EQ(page()->child("tileFilter_stairs")->alpha(), 1);
    EXPECT_DOUBLE_EQ(page()->child("tileFilter_basic")->alpha(), 0.35);
    chooseTile("Stone Stairs");
    ASSERT_TRUE(app->until([&] { return card()->field("title_txt")->text() == "Stone Stairs"; }, 5000));
    EXPECT_EQ(card()->field("type_txt")->text(), "object tile");
    EXPECT_TRUE(card()->field("tileTags_txt")->text().contains("stairs"));
    EXPECT_FALSE(card()->field("tileTags_txt")->text().contains(", "));
    EXPECT_EQ(card()->field("tap_txt")->text(), "Click to learn more about object tiles.");
    ASSERT_TRUE(app->tapWhenShown(card));
    EXPECT_EQ(card()->field("tap_txt")->text(), "Click to read a description of this tile.");
    EXPECT_EQ(
        card()->field("description_txt")->text().simplified(),
        "Object tiles are unaffected by their neighboring tiles. They sit above both edge tiles and area "
        "tiles.");

    // Marked: stored once the service has it, and the palette of favourites lists it.
    ASSERT_TRUE(app->tapWhenShown(star));
    ASSERT_TRUE(app->until([&] { return one("SELECT COUNT(*) FROM favoriteTiles") == "1"; }, 10'000));
    EXPECT_EQ(star()->currentFrame(), 2);
    const auto posts = relay.sent("POST", "accounts/" + accountId().toUtf8() + "/favTiles");
    ASSERT_EQ(posts.size(), 1u);
    const QJsonObject sent = QJsonDocument::fromJson(posts.front().body).object();
    const auto fav = query(userDb(), "SELECT * FROM favoriteTiles").front();
    EXPECT_EQ(fav.at("tilePaintbrush"), "stone-stairs");
    EXPECT_EQ(QString::number(sent.value("tileId").toInteger()), fav.at("id"));
    EXPECT_EQ(QString::number(sent.value("lastModified").toInteger()), fav.at("lastModified"));
    EXPECT_EQ(sent.keys().size(), 2);

    // Unmarked with the favourites shown: gone at the service and here.
    ASSERT_TRUE(app->tapWhenShown([&] { return page()->child("tileFilter_stairs"); }));
    ASSERT_TRUE(app->tapWhenShown([&] { return page()->child("tileFilter_favorite"); }));
    chooseTile("Stone Stairs");
    ASSERT_TRUE(app->until([&] { return star()->currentFrame() == 2; }, 5000));
    ASSERT_TRUE(app->tapWhenShown(star));
    ASSERT_TRUE(app->until([&] { return one("SELECT COUNT(*) FROM favoriteTiles") == "0"; }, 10'000));
    EXPECT_EQ(relay.sent("DELETE", "favTiles/" + fav.at("id").toUtf8()).size(), 1u);
    ASSERT_TRUE(app->until([&] { return !cell("Stone Stairs"); }, 5000));
    EXPECT_EQ(barTitle(), "Favorites");
}

TEST_F(TilesInUse, TheToolsChangeWhatLiesOnTheMapAndStoreIt) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    chooseFilter("basic");
    auto at = [&](int x, int y, const QString& tile) {
        const auto r = rows(QString("XX = %1 AND YY = %2 AND tileName = '%3'").arg(x).arg(y).arg(tile));
        return r.empty() ? Row{} : r.front();
    };
    // A straight wall of three, an end of flagstones, a barrel on a table.
    chooseTile("Stone Wall");
    for (int x : {-100, 0, 100}) tapMap(x, -300);
    chooseTile("Flagstones");
    tapMap(0, -200);
    tapMap(0, -100);
    chooseTile("Round Table");
    tapMap(100, -100);
    chooseTile("Barrel");
    tapMap(100, -100);
    ASSERT_EQ(at(0, -300, "stone-wall").at("tType"), "0101");
    ASSERT_EQ(at(0, -200, "cracked-square").at("tType"), "0010");
    const Row barrel = at(100, -100, "barrel");

    tool("tb_makedoor");
    tapMap(0, -300);
    EXPECT_EQ(at(0, -300, "stone-wall").at("tType"), "0101door");
    tapMap(0, -300);
    EXPECT_EQ(at(0, -300, "stone-wall").at("tType"), "0101");
    tool("tb_cutcorner");
    tapMap(0, -200);
    EXPECT_EQ(at(0, -200, "cracked-square").at("tType"), "0010D");
    EXPECT_EQ(at(0, -200, "cracked-square").at("rotationInt"), "270");

    // Turning and cycling act on the top object tile.
    tool("tb_rotatetile");
    tapMap(100, -100);
    EXPECT_EQ(at(100, -100, "barrel").at("rotationInt").toInt(),
              (barrel.at("rotationInt").toInt() + 45) % 360);
    tool("tb_cycleart");
    tapMap(100, -100);
    EXPECT_EQ(at(100, -100, "barrel").at("whichTile").toInt(), barrel.at("whichTile").toInt() % 3 + 1);
    // Pushed down, the barrel lies below the table, lowest of the map.
    tool("tb_pushdown");
    tapMap(100, -100);
    EXPECT_EQ(at(100, -100, "barrel").at("zOrder"), one("SELECT MIN(zOrder) FROM mapData"));
    EXPECT_LT(at(100, -100, "barrel").at("zOrder").toInt(),
              at(100, -100, "table-round").at("zOrder").toInt());

    // The eraser takes the object tile first, then the floor beneath.
    tool("tb_erasetile");
    tapMap(100, -100);
    EXPECT_TRUE(at(100, -100, "table-round").empty());
    EXPECT_FALSE(at(100, -100, "barrel").empty());
    tapMap(100, -100);
    EXPECT_TRUE(at(100, -100, "barrel").empty());
    tapMap(0, -100);
    EXPECT_TRUE(at(0, -100, "cracked-square").empty());
    // Its neighbour is alone again and keeps no cut corner that has no art.
    EXPECT_EQ(at(0, -200, "cracked-square").at("tType").left(4), "0000");
}

TEST_F(TilesInUse, AShiftedLetterPicksItsToolAndShowsItsSealForHalfASecond) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    namespace key = vellane::stage::key;
    const stage::Modifiers shift{.shift = true};
    auto press = [&](std::uint32_t code, bool shiftUpFirst) {
        app->stage().keyDown(key::Shift, 0, {}, shift);
        app->stage().keyDown(code, code, QString(QChar(code)), shift);
        app->run(40);
        if (shiftUpFirst) {
            app->stage().keyUp(key::Shift, 0, {});
            app->stage().keyUp(code, code, {});
        } else {
            app->stage().keyUp(code, code, shift);
            app->stage().keyUp(key::Shift, 0, {});
        }
        app->run(40);
    };
    auto seal = [&] { return deep(overlay(), "icon"); };

    press('R', false);
    EXPECT_EQ(barTitle(), "Rotate Tile Clockwise");
    EXPECT_EQ(frameOf("tb_rotatetile"), 2);
    ASSERT_TRUE(seal());
    EXPECT_TRUE(WholeApp::present(seal()));
    // A second one within the seal's time is not taken.
    press('A', false);
    EXPECT_EQ(barTitle(), "Rotate Tile Clockwise");
    app->run(1000);
    EXPECT_FALSE(overlayUp());

    // The same letter again turns the tool off, with no seal.
    press('R', false);
    EXPECT_EQ(frameOf("tb_rotatetile"), 1);
    EXPECT_EQ(barTitle(), kMap);
    EXPECT_FALSE(seal() && WholeApp::present(seal()));
    app->run(1000);

    // Shift let go before the letter picks nothing; a letter that is no shortcut neither.
    press('C', true);
    EXPECT_EQ(barTitle(), kMap);
    EXPECT_EQ(frameOf("tb_pushdown"), 1);
    press('J', false);
    EXPECT_EQ(barTitle(), kMap);
    press('C', false);
    EXPECT_EQ(barTitle(), "Push Tile Down");
}

TEST_F(TilesInUse, ASwathEraseTakesOneTileFromItsRectangleAndRewritesTheNeighboursOutside) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    chooseFilter("basic");
    chooseTile("Grass");
    for (int x : {-100, 0, 100}) tapMap(x, -200);
    chooseTile("Barrel");
    tapMap(0, -200);
    tapMap(-50, -200);  // on the border between two squares
    ASSERT_EQ(rows().size(), 5u);
    tool("tb_erasetile");
    // Started on a square whose top object tile is a barrel: every barrel goes, the grass stays.
    dragMap({0, -200}, {-100, -200});
    EXPECT_TRUE(rows("tileName = 'barrel'").empty());
    EXPECT_EQ(rows("tileName = 'grass'").size(), 3u);

    // Started on grass: the two squares lose it, the one outside is alone again.
    const QString outsideId = rows("XX = 100").front().at("id");
    const QStringList erasedIds{rows("XX = -100").front().at("id"), rows("XX = 0").front().at("id")};
    relay.clear();
    dragMap({-100, -200}, {0, -200});
    EXPECT_EQ(rows().size(), 1u);
    ASSERT_EQ(rows("XX = 100").size(), 1u);
    EXPECT_EQ(rows("XX = 100").front().at("tType"), "0000");
    EXPECT_EQ(barTitle(), "Erase Tile");
    const QByteArray path = "accounts/" + accountId().toUtf8() + "/mapSwath/1";
    ASSERT_TRUE(app->until([&] { return !relay.sent("PUT", path).empty(); }, 10'000)) << wire().toStdString();
    // The ids go first (the erased ones and the neighbour's, which is written anew), then the neighbour.
    std::vector<qsizetype> order;
    for (std::size_t i = 0; i < relay.received().size(); ++i)
        if (relay.received()[i].target.endsWith(path + "/delete") ||
            relay.received()[i].target.endsWith(path))
            order.push_back(qsizetype(i));
    ASSERT_GE(order.size(), 2u) << wire().toStdString();
    const auto& lastDelete = relay.received()[order[order.size() - 2]];
    EXPECT_EQ(lastDelete.method, "POST") << wire().toStdString();
    EXPECT_FALSE(lastDelete.header("timestamp").isEmpty());
    QStringList ids;
    for (const auto& id : QJsonDocument::fromJson(lastDelete.body).array())
        ids << QString::number(id.toInteger());
    ids.sort();
    QStringList expected{erasedIds[0], erasedIds[1], outsideId};
    expected.sort();
    EXPECT_EQ(ids, expected);
    const auto puts = relay.sent("PUT", path);
    ASSERT_EQ(puts.size(), 1u);
    const QJsonArray sent = QJsonDocument::fromJson(puts.front().body).array();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(QString::number(sent.first().toObject().value("id").toInteger()), outsideId);
    EXPECT_EQ(sent.first().toObject().value("tType").toString(), "0000");
}

TEST_F(TilesInUse, TheMapPageComesBackWithItsPaletteAndItsTool) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    chooseFilter("basic");
    ASSERT_TRUE(app->until([&] { return cell("Grass") != nullptr; }, 5000));
    // The lead area's back button shows the filter it came from.
    auto back = deepClip(deepClip(barContent(), "mapTools_overlay"), "back_btn");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->field("txt")->text(), "Sets");
    tool("tb_erasetile");
    EXPECT_EQ(barTitle(), "Erase Tile");

    // The map built anew at another zoom keeps the tool; the palette stays.
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("zoomIn"); }));
    ASSERT_TRUE(app->onPage(PageKey::mapActual));
    app->run(1500);
    EXPECT_EQ(frameOf("tb_erasetile"), 2);
    EXPECT_EQ(barTitle(), "Erase Tile");
    EXPECT_TRUE(cell("Grass"));

    // Away and back, the bar shows the palette of the filter again, with no tool.
    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->onPage(PageKey::about));
    ASSERT_TRUE(app->take("RB_map"));
    ASSERT_TRUE(app->onPage(PageKey::mapActual));
    app->run(1000);
    ASSERT_TRUE(app->until([&] { return cell("Grass") != nullptr; }, 5000))
        << "the palette of the filter is gone";
    EXPECT_EQ(barTitle(), kMap);
    tool("tb_erasetile");

    // A tile taken turns the tool off; the same tile again puts it down.
    chooseTile("Grass");
    EXPECT_EQ(frameOf("tb_erasetile"), 1);
    EXPECT_EQ(barTitle(), "Grass");
    chooseTile("Grass");
    EXPECT_EQ(barTitle(), kMap);
    tapMap(0, -200);
    EXPECT_TRUE(rows().empty());

    // Back from the palette is the filter list.
    ASSERT_TRUE(app->tapWhenShown([&] {
        return WholeApp::sub(deepClip(deepClip(barContent(), "mapTools_overlay"), "back_btn"), "hit");
    }));
    ASSERT_TRUE(app->until([&] { return deep(barContent(), "tileFilter_basic") != nullptr; }, 5000));

    // The filter list puts a tool down and gives the tokens back.
    chooseFilter("basic");
    tool("tb_movetile");
    EXPECT_DOUBLE_EQ(layerAlpha("tokens"), 0.5);
    ASSERT_TRUE(app->tapWhenShown([&] {
        return WholeApp::sub(deepClip(deepClip(barContent(), "mapTools_overlay"), "back_btn"), "hit");
    }));
    ASSERT_TRUE(app->until([&] { return deep(barContent(), "tileFilter_basic") != nullptr; }, 5000));
    EXPECT_EQ(frameOf("tb_movetile"), 1);
    EXPECT_DOUBLE_EQ(layerAlpha("tokens"), 1);
    for (auto layer : {"blob", "edge", "indiv"}) EXPECT_DOUBLE_EQ(layerAlpha(layer), 1) << layer;
    tapMap(0, -200);
    EXPECT_TRUE(rows().empty());
}

TEST_F(TilesInUse, AnotherMapOpenedFromTheRoomStartsWithItsFilterListAndNoToolInHand) {
    ASSERT_TRUE(app->makeMap("Fenwick"));
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    const QString first = app->app().playState().open.mapName();
    chooseFilter("basic");
    ASSERT_TRUE(app->until([&] { return cell("Grass") != nullptr; }, 5000));
    tool("tb_erasetile");
    ASSERT_EQ(barTitle(), "Erase Tile");

    // The room empties the filter and puts the tool down; the other map is built afresh.
    ASSERT_TRUE(app->openMap(1));
    app->run(1500);
    app->dismissTutor();
    ASSERT_NE(app->app().playState().open.mapName(), first);
    EXPECT_TRUE(app->until([&] { return deep(barContent(), "tileFilter_basic") != nullptr; }, 5000))
        << "the palette of the filter chosen on the other map";
    EXPECT_EQ(app->app().play().tiles->brush().tilePaintbrush(), "");
    EXPECT_EQ(frameOf("tb_erasetile"), 1);
}

// Over the map a palette asked for with no filter chosen is the filter list,
// and the bar records that it shows the filter list, on the map's way in and
// on the way back from the rooms.
TEST_F(TilesInUse, APaletteWithNoFilterOverTheMapIsTheFilterListAndIsRecordedSo) {
    ASSERT_NO_FATAL_FAILURE(openNewMap());
    const auto& bar = app->app().shell().bottomBar();
    const auto filterList = [&] { return deep(barContent(), "tileFilter_basic") != nullptr; };
    ASSERT_TRUE(app->until(filterList, 5000));
    EXPECT_EQ(bar.current().content, "tileFiltering") << "on the way in";

    ASSERT_TRUE(app->tapWhenShown([&] {
        return WholeApp::sub(deepClip(deepClip(barContent(), "mapTools_overlay"), "roommaker_btn"), "hit");
    }));
    ASSERT_TRUE(app->until([&] { return deepClip(barContent(), "roommaker_overlay") != nullptr; }, 5000));
    ASSERT_TRUE(app->tapWhenShown([&] {
        return WholeApp::sub(deepClip(deepClip(barContent(), "roommaker_overlay"), "back_btn"), "hit");
    }));
    ASSERT_TRUE(app->until(filterList, 5000));
    EXPECT_EQ(bar.current().content, "tileFiltering") << "back from the rooms";
}

}  // namespace
