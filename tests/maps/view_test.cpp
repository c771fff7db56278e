// The map view on a real SQLite file: the build draws the stored rows into
// their layers in zOrder, keeps three tiles to a stack, streams squares in
// and out as the map is dragged, and stores the pans.

#include "MapFixture.h"

#include "platform/stage/Stage.h"
#include "platform/stage/testing/StageDriver.h"

using namespace mapstest;
using tiles::Layer;
using tiles::TileKind;

namespace {

// Tiles of a layer (at one point), in paint order.
std::vector<qint64> zOrdersOf(const maps::MapView& view, const char* layer, std::optional<MapPoint> at = {}) {
    std::vector<qint64> out;
    for (const auto& c : view.tilesOf(layer)) {
        const auto* d = c->findData<tiles::TileClipData>();
        if (!at || d->at == *at) out.push_back(d->zIndex);
    }
    return out;
}

}  // namespace

TEST_F(MapFixture, BuildDrawsEachRowIntoItsLayerInZOrder) {
    addRow(1, 0, 0, "flagstone", 7, TileKind::Area, "0110D", 90);
    addRow(2, 0, 0, "stone-wall", 3, TileKind::Edge, "1101");
    addRow(3, 0, 0, "barrel", 5, TileKind::Object);
    addRow(4, 100, 0, "barrel", 2, TileKind::Object);
    addRow(5, 150, 100, "barrel", 9, TileKind::Object);     // a half-grid point
    addRow(6, 5000, 5000, "barrel", 11, TileKind::Object);  // far outside the window
    maps::MapView view(options());
    view.build();

    // The window is 900 by 1300 units and is walked in steps of 50: 18 * 26 = 468 visits, two of
    // which land on the first square, so 467 records. Only points on multiples of 100 carry a
    // parchment, 9 * 13 = 117.
    EXPECT_EQ(view.squares().size(), 467u);
    EXPECT_EQ(view.parchmentCount(), 117u);
    EXPECT_EQ(static_cast<int>(view.tilesOf("squares").size()), 117);
    EXPECT_EQ(view.initialCoords(), (MapPoint{-400, -600}));
    // Layers from the bottom, named as the tile routines expect.
    std::vector<std::string> names;
    for (const auto& c : view.content()->children()) names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"squares", "blob", "edge", "indiv", "MapPin00", "tokens"}));
    EXPECT_DOUBLE_EQ(view.content()->scaleX(), 1.0);
    EXPECT_DOUBLE_EQ(view.content()->x(), 300);

    // The objects were added with zOrder 5, 2 and 9, so the sorted result shows that zOrder and
    // not row order decides the painting. The 11 is absent because its square lies outside the
    // window.
    EXPECT_EQ(zOrdersOf(view, "indiv"), (std::vector<qint64>{2, 5, 9}));
    auto area = view.clips().clipOf(Layer::Area, 7);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->name(), "flagstone<--&&-->0-0");
    EXPECT_DOUBLE_EQ(area->rotation(), 90);
    // The art is not asked for under the stored digits: 0110D asks for 0011D and 1101 for 0111,
    // the same digits turned round.
    EXPECT_TRUE(requested.contains("tilesets/flagstone_0011D_1.png"));
    EXPECT_TRUE(requested.contains("tilesets/stone-wall_0111_1.png"));
    ASSERT_TRUE(view.squares().find({0, 0})->edge[2]);  // south slot
    EXPECT_FALSE(view.clips().clipOf(Layer::Object, 11));
    // The next index is one past the highest stored one, 11 + 1, although that row was not drawn.
    // Counting the drawn tiles alone would give 10, below a stored row.
    EXPECT_EQ(view.engine().currTileZIndex, 12);
}

TEST_F(MapFixture, AStoredStackOfFiveKeepsTheThreeNewestAndDeletesTheRest) {
    // Each area has its own name, as areas of one name on one square share a clip and the count on
    // the layer would fall short. The zOrders run from 11 to 15, so the three kept are 13, 14 and
    // 15, with ids 3 to 5.
    for (int i = 1; i <= 5; ++i)
        addRow(i, 100, 100, QString("floor-%1").arg(i), 10 + i, TileKind::Area, "0000");
    for (int i = 6; i <= 9; ++i) addRow(i, -100, 0, "barrel", 20 + i, TileKind::Object);
    maps::MapView view(options());
    view.build();

    EXPECT_EQ(view.squares().find({100, 100})->blob.size(), 3u);
    EXPECT_EQ(zOrdersOf(view, "blob", MapPoint{100, 100}), (std::vector<qint64>{13, 14, 15}));
    EXPECT_EQ(storedIdsAt(100, 100), (std::vector<qint64>{3, 4, 5}));
    EXPECT_EQ(storedIdsAt(-100, 0), (std::vector<qint64>{7, 8, 9}));
}

TEST_F(MapFixture, TilesWithShadowsCarryThemBelowTheirArt) {
    addRow(1, 0, 0, "barrel", 1, TileKind::Object);  // class 2: 8 % larger
    addRow(2, 100, 0, "flagstone", 2, TileKind::Area, "0000");
    maps::MapView view(options());
    view.build();

    auto barrel = view.clips().clipOf(Layer::Object, 1);
    ASSERT_EQ(barrel->numChildren(), 2);
    EXPECT_EQ(barrel->childAt(0)->name(), "shadow");
    EXPECT_EQ(barrel->childAt(1)->name(), "pImg");
    EXPECT_EQ(barrel->childAt(0)->blendMode(), stage::BlendMode::Multiply);
    const auto& d = barrel->data<tiles::TileClipData>();
    EXPECT_TRUE(d.shadowed);
    EXPECT_NEAR(d.shadowWidthDiff, 40 * 0.08, 1e-9);
    // New art replaces the shadow rather than adding one.
    tiles::placeTileArt(*barrel, QImage(40, 30, QImage::Format_ARGB32_Premultiplied), "barrel", 0);
    EXPECT_EQ(barrel->numChildren(), 2);
    EXPECT_EQ(view.clips().clipOf(Layer::Area, 2)->numChildren(), 1);
}

class MapDragTest : public MapFixture {
protected:
    void SetUp() override {
        stage.root()->addChild(view.content());
        view.attach(stage);
    }
    stage::Stage stage{QSize(600, 1000)};
    stage::testing::StageDriver driver{stage};
    // The lambda stores two barrels before the view is constructed, both just beyond the eastmost
    // built column at 400. The fixture's base part, with its database, is already alive then,
    // because bases are constructed before members.
    maps::MapView view{[this] {
        addRow(1, 500, 0, "barrel", 4, TileKind::Object);
        addRow(2, 450, 0, "barrel", 5, TileKind::Object);
        auto o = options();
        return o;
    }()};
};

TEST_F(MapDragTest, DraggingStreamsColumnsInAndOutAndStoresThePans) {
    view.build();
    const auto start = view.bounds();
    EXPECT_FALSE(view.clips().clipOf(Layer::Object, 4));

    // 26 units to the left brings the column beyond the east edge in.
    driver.drag(view.content(), {-60, 0}, 12);
    EXPECT_FALSE(view.draggingMap && view.gliding());
    EXPECT_GT(view.bounds().maxX, start.maxX);
    EXPECT_LT(view.content()->x(), 300 - 26);
    EXPECT_TRUE(view.clips().clipOf(Layer::Object, 5));
    // The window moves rather than grows: the new east column has its record and the old west
    // column has lost its own.
    EXPECT_TRUE(view.squares().find({view.bounds().maxX, 0}));
    EXPECT_FALSE(view.squares().find({start.minX, 0}));

    // Time enough for a glide to run out, since the pan to compare is the one at rest. After that
    // the parchment clips must match the records, with none left behind.
    driver.advance(2000);
    EXPECT_EQ(static_cast<int>(view.tilesOf("squares").size()), static_cast<int>(view.parchmentCount()));
    const auto pans = db.callDB(storage::Db::User, "maps", "mapPanX, mapPanY", {"WHERE id = 7", {}});
    EXPECT_EQ(pans.front()["mapPanX"].toInt(), view.pan().x);
    EXPECT_EQ(view.pan().x % 100, 0);

    // Back to where it was built: the first bounds again.
    view.moveContentTo({300, 500});
    EXPECT_EQ(view.bounds(), start);
    EXPECT_FALSE(view.clips().clipOf(Layer::Object, 4));
}

TEST_F(MapDragTest, AFastDiagonalFlickLeavesNoHoles) {
    view.build();
    // The map goes left and up together, so columns and rows stream in at once and the corner
    // where they meet has to be filled as well.
    driver.drag(view.content(), {-400, -300}, 4, 5);
    driver.advance(1000);
    const auto b = view.bounds();
    for (int x = b.minX; x <= b.maxX; x += 50)
        for (int y = b.minY; y <= b.maxY; y += 50) ASSERT_TRUE(view.squares().find({x, y})) << x << ":" << y;
    // Every parchment in view is on the screen's squares layer.
    EXPECT_EQ(static_cast<int>(view.tilesOf("squares").size()), static_cast<int>(view.parchmentCount()));
}

TEST_F(MapDragTest, APressWithinTheBufferIsNoDragAndAFlickGlides) {
    view.build();
    driver.drag(view.content(), {15, 0}, 3);
    EXPECT_FALSE(view.draggingMap);
    EXPECT_DOUBLE_EQ(view.content()->x(), 300);

    driver.drag(view.content(), {-200, 0}, 8, 5);
    EXPECT_TRUE(view.gliding());
    const double released = view.content()->x();
    // Long enough for the glide to move the map, short enough that it is still running when the
    // press below arrives.
    driver.advance(20);
    EXPECT_LT(view.content()->x(), released);  // leftward glide
    // A press stops a moving glide and counts as stopping it.
    stage.pointerDown({300, 500});
    EXPECT_FALSE(view.gliding());
    EXPECT_TRUE(view.justStoppedMomentum);
    stage.pointerUp({300, 500});
}

TEST_F(MapDragTest, AFingerThatRestsBeforeLiftingDoesNotGlide) {
    view.build();
    // Pointer events every 16 ms, sampled every 5: the flick glides.
    const auto flick = [&](double restMs) {
        const QPointF from(300, 500);
        stage.pointerDown(from);
        for (int i = 1; i <= 8; ++i) {
            driver.advance(16);
            stage.pointerMove(from + QPointF(-25.0 * i, 0));
        }
        driver.advance(restMs);
        const double released = view.content()->x();
        // The release lands on the last moved point, so it adds no movement of its own and what
        // follows is glide alone. A leftward glide lowers x, which makes the result positive.
        stage.pointerUp(from + QPointF(-200, 0));
        driver.advance(1000);
        return released - view.content()->x();
    };
    EXPECT_GT(flick(0), 100);
    // A rest of 200 ms before the release: the map stays where the finger left it.
    EXPECT_DOUBLE_EQ(flick(200), 0);
    const auto pans = db.callDB(storage::Db::User, "maps", "mapPanX", {"WHERE id = 7", {}});
    EXPECT_EQ(pans.front()["mapPanX"].toInt(), view.pan().x);
}

TEST_F(MapDragTest, ALockedMapDoesNotMove) {
    view.build();
    view.mapCurrentlyLocked = true;
    driver.drag(view.content(), {-200, 0}, 8);
    EXPECT_DOUBLE_EQ(view.content()->x(), 300);
    EXPECT_FALSE(view.gliding());
}

TEST_F(MapFixture, ZoomStepsRebuildAroundTheSamePan) {
    maps::MapView view(options(1, {300, -200}));
    view.build();
    // Each rebuild takes the pan that the one before it reported, so any rounding would add up
    // over the steps.
    for (int zoom : {2, 4, 1}) {
        view.rebuild(zoom, view.pan());
        EXPECT_EQ(view.pan(), (MapPoint{300, -200}));
        EXPECT_DOUBLE_EQ(view.content()->scaleX(), 1.0 / zoom);
        const QPointF centre =
            maps::viewCentre(view.area(), {view.content()->x(), view.content()->y()}, zoom);
        EXPECT_DOUBLE_EQ(centre.x(), 300);
        EXPECT_DOUBLE_EQ(centre.y(), -200);
    }
    view.rebuild(2, {0, 0});
    // At zoom 2 the window is 1800 by 2600. Its first point, (-900, -1300), is already a square
    // centre, so no visit is doubled and all 36 * 52 = 1872 records are distinct.
    EXPECT_EQ(view.squares().size(), static_cast<std::size_t>(36 * 52));
}

TEST_F(MapFixture, ARedrawnTileOfTheSameNameKeepsOneClipOnItsLayer) {
    addRow(1, 0, 0, "flagstone", 1, TileKind::Area, "0000");
    addRow(2, 0, 0, "rug", 2, TileKind::Area, "0000");
    addRow(3, 0, 0, "flagstone", 3, TileKind::Area, "0000");
    maps::MapView view(options());
    view.build();
    EXPECT_EQ(view.squares().find({0, 0})->blob.size(), 3u);  // the stack keeps all three
    // A clip's name is made of the tile's name and its square, so the newer flagstone (3) takes
    // the place of the older (1) on the layer, while the record above still lists both.
    EXPECT_EQ(zOrdersOf(view, "blob", MapPoint{0, 0}), (std::vector<qint64>{2, 3}));
}

TEST_F(MapFixture, TokensOfEverySizeGoWithTheSquareTheyStandOn) {
    maps::MapView view(options());
    view.build();
    auto tokens = view.layer("tokens");
    auto token = [&](const char* size, double x, double y) {
        auto t = stage::Clip::make(size);
        t->data<maps::MapTokenData>().tSize = size;
        t->setPosition(x, y);
        tokens->addChild(t);
    };
    // On the square (-400, 0): X1, X3 and X4 stand on it, X2 in the middle of its block.
    token("X1", -400, 0);
    token("X1", -400, 0);
    token("X3", -400, 0);
    token("X4", -400, 0);
    token("X2", -350, 50);
    token("X1", 0, 0);  // elsewhere
    view.moveContentTo({300 - 60, 500});
    // Unless the west column has left the window, the token count below proves nothing, so the
    // test stops here in that case.
    ASSERT_GT(view.bounds().minX, -400);
    ASSERT_EQ(tokens->numChildren(), 1);
    EXPECT_EQ(tokens->childAt(0)->x(), 0);
}

TEST_F(MapDragTest, APressShowsWhereTheBrushWillLandAndADragTakesItAway) {
    view.build();
    tiles::Brush brush;
    // The engine is handed a pointer, so each brush.set() below takes effect at the next press
    // without another useBrush().
    view.engine().useBrush(&brush);
    struct Case {
        QString brush;
        tiles::TileKind kind;
        QPointF offset;  // from the pressed square's centre, in map units
        bool box;
    };
    // For an object the box shows at 35 units from the centre on both axes and no longer at 36,
    // while an area brush still gets it at 45. The edge and token brushes get none even at the
    // centre.
    for (const Case& c : {Case{"flagstone", tiles::TileKind::Area, {45, 45}, true},
                          Case{"barrel", tiles::TileKind::Object, {35, -35}, true},
                          Case{"barrel", tiles::TileKind::Object, {36, 0}, false},
                          Case{"eraser", tiles::TileKind::Object, {40, 0}, false},
                          Case{"stone-wall", tiles::TileKind::Edge, {0, 0}, false},
                          Case{"token", tiles::TileKind::Object, {0, 0}, false}}) {
        brush.set(c.brush, c.kind);
        const QPointF at = QPointF(300 + 100, 500) + c.offset;  // the square (100, 0) at zoom 1
        stage.pointerDown(at);
        const auto box = view.content()->find("iBox");
        EXPECT_EQ(box != nullptr, c.box) << c.brush.toStdString() << " " << c.offset.x();
        if (box) {
            // The box is placed by its top left corner: the square (100, 0) reaches 50 to each
            // side, which gives (50, -50).
            EXPECT_EQ(QPointF(box->x(), box->y()), QPointF(50, -50));
        }
        stage.pointerUp(at);
        view.removeIBox();
    }
    brush.set("flagstone", tiles::TileKind::Area);
    // With this brush a press alone would show the box, so its absence is the drag's doing.
    driver.drag(view.content(), {-80, 0}, 8);
    EXPECT_FALSE(view.content()->find("iBox"));
}
