// The map page through the page framework: a stored map opens, drags and
// zooms; leaving and coming back shows the same built page; a page serves
// only the map it was built for.

#include "MapPageFixture.h"

#include "tiles/view/TileClips.h"

#include <algorithm>

using vellane::core::PageKey;

using namespace mappagetest;

namespace {

std::vector<qint64> tileZOrders(maps::MapView& view, const char* layer) {
    std::vector<qint64> out;
    for (const auto& c : view.tilesOf(layer)) out.push_back(c->findData<tiles::TileClipData>()->zIndex);
    return out;
}

bool inside(const stage::DisplayObjectPtr& object, const stage::ClipPtr& layer) {
    for (const stage::DisplayObject* o = object.get(); o; o = o->parent())
        if (o == layer.get()) return true;
    return false;
}

}  // namespace

TEST_F(MapPageFixture, AStoredMapOpensAroundItsStoredCentre) {
    db.updateDB(storage::Db::User, 1, "maps", {{"mapPanX", 100}, {"mapPanY", -300}}, {"WHERE id = ?", {7}});
    addRow(7, 1, 100, -300, "flagstone", 4, TileKind::Area);
    addRow(7, 2, 100, -300, "barrel", 9, TileKind::Object);
    addRow(7, 3, 200, -200, "barrel", 6, TileKind::Object);
    open(7);
    ASSERT_TRUE(settled());

    auto* view = page.view();
    EXPECT_EQ(view->pan(), (MapPoint{100, -300}));
    EXPECT_EQ(view->initialCoords(), (MapPoint{-300, -900}));
    EXPECT_EQ(tileZOrders(*view, "indiv"), (std::vector<qint64>{6, 9}));
    EXPECT_EQ(tileZOrders(*view, "blob"), (std::vector<qint64>{4}));
    EXPECT_EQ(view->engine().currTileZIndex, 10);
    // The content holds the view centre at the middle of the area.
    EXPECT_DOUBLE_EQ(view->content()->x(), 300 - 100);
    EXPECT_DOUBLE_EQ(view->content()->y(), 500 + 300);
    // One map page on the maps layer, over its back page, titled by its map.
    EXPECT_EQ(world.layers.maps->numChildren(), 2);
    EXPECT_TRUE(core::isMapBackPage(*world.layers.maps->childAt(0)));
    EXPECT_EQ(world.layers.maps->childAt(1)->name(), "THE-MAP-1");
    EXPECT_EQ(shell.bottomBar().titleShown(), "The Sunken Keep");
    EXPECT_FALSE(shell.rightBar().ftcRB_map());
    EXPECT_TRUE(state.open.builtMap().is(7));
    // The rulers count from the window's first square.
    EXPECT_GT(page.furniture().rulers().hSegments()->numChildren(), 0);
}

TEST_F(MapPageFixture, ADragMovesTheMapAndStoresTheNewCentre) {
    open(7);
    ASSERT_TRUE(settled());
    auto* view = page.view();
    view->dragMomentumOn = false;
    const double x0 = view->content()->x(), y0 = view->content()->y();
    world.driver.drag(view->content(), {-200, -300}, 20);
    settle(100);
    // The content follows the pointer once past the drag buffer.
    EXPECT_LT(view->content()->x(), x0 - 150);
    EXPECT_LT(view->content()->y(), y0 - 250);
    // The centre it stands for is stored and is what the page knows.
    EXPECT_GT(view->pan().x, 0);
    EXPECT_GT(view->pan().y, 0);
    EXPECT_EQ(stored(7, "mapPanX"), view->pan().x);
    EXPECT_EQ(stored(7, "mapPanY"), view->pan().y);
    EXPECT_EQ(state.view.centre().x, view->pan().x);
    EXPECT_EQ(state.view.centre().y, view->pan().y);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

// A part that listens to the page hears every view built there, the one
// shown when it connected as well as those built after, beside the page's own
// rulers and stored centre.
TEST_F(MapPageFixture, AListenerOfThePageHearsEveryViewWhetherBuiltBeforeOrAfter) {
    open(7);
    ASSERT_TRUE(settled());
    int presses = 0, drags = 0, moves = 0;
    std::vector<MapPoint> pans;
    page.viewSignals.pressed.connect([&] { ++presses; });
    page.viewSignals.dragStarted.connect([&] { ++drags; });
    page.viewSignals.moved.connect([&](QPointF) { ++moves; });
    page.viewSignals.pansStored.connect([&](MapPoint pan) { pans.push_back(pan); });
    auto dragOnce = [&] {
        auto* view = page.view();
        view->dragMomentumOn = false;
        world.driver.drag(view->content(), {-200, -300}, 20);
        settle(100);
        return view->pan();
    };
    const MapPoint first = dragOnce();
    auto* before = page.view();
    world.driver.tap("zoomOut");
    ASSERT_TRUE(until([&] { return page.view() != before && settled(); }));
    const int movesBefore = moves;
    const MapPoint second = dragOnce();
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(drags, 2);
    EXPECT_GT(movesBefore, 0);
    EXPECT_GT(moves, movesBefore);
    ASSERT_FALSE(pans.empty());
    EXPECT_EQ(pans.back(), second);
    EXPECT_NE(std::find(pans.begin(), pans.end(), first), pans.end());
    EXPECT_EQ(state.view.centre().x, second.x);
    EXPECT_EQ(state.view.centre().y, second.y);
}

TEST_F(MapPageFixture, TheZoomButtonBuildsTheMapAgainAtTheNextLevel) {
    addRow(7, 1, 0, 0, "barrel", 3, TileKind::Object);
    open(7);
    ASSERT_TRUE(settled());
    auto* before = page.view();
    world.driver.tap("zoomOut");
    // While the ring turns, the tip's overlay hides the map as fully as any other.
    world.driver.advance(150);
    ASSERT_TRUE(shell.loading().loadingIsOn());
    EXPECT_DOUBLE_EQ(world.layers.loadingHolder->find("loading")->alpha(), 0.9);
    ASSERT_TRUE(until([&] { return page.view() != before && settled(); }));
    EXPECT_EQ(page.view()->zoom(), 2);
    EXPECT_EQ(state.view.zoom(), 2);
    EXPECT_EQ(stored(7, "lastZoom"), 2);
    EXPECT_DOUBLE_EQ(page.view()->content()->scaleX(), 0.5);
    EXPECT_EQ(tileZOrders(*page.view(), "indiv"), (std::vector<qint64>{3}));
    EXPECT_FALSE(state.view.zooming());
    // The older page has gone with its view; the back page stays.
    EXPECT_EQ(world.layers.maps->numChildren(), 2);
    EXPECT_TRUE(core::isMapBackPage(*world.layers.maps->childAt(0)));
    EXPECT_EQ(world.layers.maps->childAt(1)->name(), "THE-MAP-2");
}

TEST_F(MapPageFixture, ComingBackShowsTheBuiltPageWithoutABuild) {
    open(7);
    ASSERT_TRUE(settled());
    auto* built = page.view();
    auto builtPage = built->content()->parentPtr();
    shell.setUpPage(PageKey::homePage);
    ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    EXPECT_FALSE(shell.pages().onMap());

    page.setUpMA();
    ASSERT_TRUE(settled());
    EXPECT_EQ(page.view(), built);
    EXPECT_EQ(world.layers.maps->numChildren(), 2);
    EXPECT_EQ(world.layers.maps->childAt(1), builtPage);
    EXPECT_TRUE(world.layers.maps->visible());
    EXPECT_EQ(shell.pages().currentPg(), PageKey::mapActual);
}

TEST_F(MapPageFixture, SigningOutTakesTheMapPagesAndLeavesTheBackPage) {
    open(7);
    ASSERT_TRUE(settled());
    page.reset();
    ASSERT_EQ(world.layers.maps->numChildren(), 1);
    EXPECT_TRUE(core::isMapBackPage(*world.layers.maps->childAt(0)));
}

// The options page lies between two showings of one built map: a fling after
// coming back glides or stops as the option now says.
TEST_F(MapPageFixture, ABuiltPageShownAgainGlidesAsTheMomentumOptionNowSays) {
    open(7);
    ASSERT_TRUE(settled());
    auto* built = page.view();
    const auto glideAfterFling = [&] {
        const auto content = page.view()->content();
        world.driver.drag(content, {-300, 0}, 10);
        const double released = content->x();
        settle(500);
        return content->x() - released;
    };
    const auto leaveAndComeBack = [&](bool momentum) {
        shell.setUpPage(PageKey::homePage);
        ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
        options.dragMomentumOn = momentum;
        page.setUpMA();
        ASSERT_TRUE(settled());
        ASSERT_EQ(page.view(), built);
    };
    EXPECT_LT(glideAfterFling(), -10);
    leaveAndComeBack(false);
    EXPECT_EQ(glideAfterFling(), 0);
    leaveAndComeBack(true);
    EXPECT_LT(glideAfterFling(), -10);
}

TEST_F(MapPageFixture, APageOpenedFromTheMapShowsOverItAndTakesThePresses) {
    open(7);
    ASSERT_TRUE(settled());
    shell.setUpPage(PageKey::homePage);
    ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    EXPECT_TRUE(world.layers.maps->visible());  // kept under the new page
    const auto hit = world.stage.hitTest(QPointF(300, 500));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(inside(hit, world.layers.pages));
    EXPECT_FALSE(inside(hit, world.layers.maps));
}

TEST_F(MapPageFixture, APageServesOnlyTheMapItWasBuiltFor) {
    addMap(8, "Second");
    addRow(8, 1, 0, 0, "barrel", 5, TileKind::Object);
    open(7);
    ASSERT_TRUE(settled());
    shell.setUpPage(PageKey::homePage);
    ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    // Stale fields that claim map 8 is built.
    state.open.makeMapCurrent(8);
    state.open.markBuilt();
    open(8);
    ASSERT_TRUE(until([&] { return page.view() && page.view()->rows().scope().mapId == 8 && settled(); }));
    EXPECT_EQ(tileZOrders(*page.view(), "indiv"), (std::vector<qint64>{5}));
    EXPECT_EQ(shell.bottomBar().titleShown(), "Second");
}

TEST_F(MapPageFixture, TheTokenLayerDimsAndTakesNoPressesWhileABrushIsOn) {
    open(7);
    ASSERT_TRUE(settled());
    auto tokens = page.view()->layer("tokens");
    page.tokenLayerOff();
    EXPECT_DOUBLE_EQ(tokens->alpha(), 0.5);
    EXPECT_FALSE(tokens->mouseChildren());
    page.tokenLayerOn();
    EXPECT_DOUBLE_EQ(tokens->alpha(), 1);
    EXPECT_TRUE(tokens->mouseChildren());
}
