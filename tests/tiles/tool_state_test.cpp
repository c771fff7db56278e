// What the tile tools keep and leave behind on the map page: the engine's
// memory across rebuilds of the view, the brush after a recentre, the
// layers after a move, and the erase button's hold.

#include "MapOnTheService.h"

namespace tilesynctest {
namespace {

using vellane::tiles::TileKind;

class ToolState : public MapOnTheService {
protected:
    void SetUp() override {
        // As the start-up shows the toolbar with the rulers.
        page->furniture().hooks().toolbarOnMap = [] { return true; };
        page->furniture().toolbarShown.connect([this](bool shown) {
            if (shown)
                tiles->setuptoolbar();
            else
                tiles->deactivatetoolbar();
        });
        signUpWithAMap("toolkeeper");
        ASSERT_TRUE(open());
        settle(1000);  // the toolbar slides in after the rulers
    }
    // The bar's title fades in under blockers; the map takes presses again after.
    void clickTool(const char* button) {
        tiles->clickTool(button);
        ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    }
    QPointF onSquare(MapPoint p) { return page->view()->content()->localToGlobal(QPointF(p.x, p.y)); }
    void tap(QPointF at) {
        world.stage.pointerMove(at);
        world.stage.pointerDown(at);
        world.driver.advance(40);
        world.stage.pointerUp(at);
        world.driver.advance(20);
    }
    void tapWith(const QString& brush, std::optional<TileKind> kind, MapPoint square) {
        tiles->setBrush(brush, kind, 1);
        tap(onSquare(square));
    }
    vellane::tiles::TileEngine& engine() { return page->view()->engine(); }
    bool rebuiltBy(const char* zoomButton) {
        auto* before = page->view();
        world.driver.tap(zoomButton);
        return until([&] {
            return page->view() != before && shell.blockers().depth() == 0 && !shell.loading().loadingIsOn();
        });
    }
    std::vector<double> layerAlphas() {
        std::vector<double> out;
        for (const char* name : {"blob", "edge", "indiv"}) out.push_back(page->view()->layer(name)->alpha());
        return out;
    }
};

TEST_F(ToolState, TheEngineRemembersItsLastObjectAndItsMissesAcrossRebuildsUntilSignOut) {
    tapWith("barrel", TileKind::Object, {0, 0});
    tapWith("cracked-square", TileKind::Area, {200, 0});
    // A plain floor has no side to open or corner to cut: one miss each.
    tapWith("doormaker", std::nullopt, {200, 0});
    tapWith("diagonal", std::nullopt, {200, 0});
    engine().clickEdgeWrongCnt = 2;
    ASSERT_EQ(engine().indivPlaceHistory.name, "barrel");
    ASSERT_EQ(engine().doorMisses.count, 1);
    ASSERT_EQ(engine().diagonalMisses.count, 1);

    ASSERT_TRUE(rebuiltBy("zoomOut"));
    EXPECT_EQ(engine().indivPlaceHistory.name, "barrel");
    EXPECT_EQ(engine().indivPlaceHistory.at, (MapPoint{0, 0}));
    EXPECT_EQ(engine().doorMisses.count, 1);
    EXPECT_EQ(engine().diagonalMisses.count, 1);
    EXPECT_EQ(engine().clickEdgeWrongCnt, 2);

    // Sign-out forgets the orientation and the cut-corner count, in the
    // view shown and in the next one.
    tiles->reset();
    ASSERT_TRUE(rebuiltBy("zoomIn"));
    EXPECT_EQ(engine().indivPlaceHistory.name, "");
    EXPECT_EQ(engine().diagonalMisses.count, 0);
    EXPECT_EQ(engine().doorMisses.count, 1);
    EXPECT_EQ(engine().clickEdgeWrongCnt, 2);
}

TEST_F(ToolState, RecentringKeepsTheCentreToolInHand) {
    clickTool("tb_changecenter");
    ASSERT_EQ(tiles->brush().tilePaintbrush(), "center map");
    auto* before = page->view();
    tap(onSquare({200, -100}));
    ASSERT_TRUE(overlayShown());
    world.driver.tap(shell.overlay().clip()->find("coBtn"));
    ASSERT_TRUE(until([&] {
        return page->view() != before && shell.blockers().depth() == 0 && !shell.loading().loadingIsOn();
    }));
    EXPECT_EQ(tiles->brush().tilePaintbrush(), "center map");
    EXPECT_EQ(engine().brush().tilePaintbrush(), "center map");
    EXPECT_EQ(&engine().brush(), &tiles->brush()) << "one brush, the view's engine borrows it";
    EXPECT_EQ(tiles->toolbar()->child("tb_changecenter")->currentFrame(), 2);
}

TEST_F(ToolState, AMoveDoneOrCancelledShowsEveryLayerWhole) {
    tapWith("barrel", TileKind::Object, {0, 0});
    clickTool("tb_movetile");
    ASSERT_EQ(layerAlphas(), (std::vector<double>{0.25, 0.25, 1}));
    // Marked, then the marked square again: cancelled.
    tap(onSquare({0, 0}));
    ASSERT_TRUE(engine().queuedtomove);
    tap(onSquare({0, 0}));
    EXPECT_FALSE(engine().queuedtomove);
    EXPECT_EQ(layerAlphas(), (std::vector<double>{1, 1, 1}));
    // Marked, then another square: moved.
    clickTool("tb_movetile");
    clickTool("tb_movetile");
    ASSERT_EQ(layerAlphas(), (std::vector<double>{0.25, 0.25, 1}));
    tap(onSquare({0, 0}));
    tap(onSquare({200, 0}));
    EXPECT_FALSE(engine().queuedtomove);
    EXPECT_EQ(engine().squares().find({200, 0})->indiv.size(), 1u);
    EXPECT_EQ(tiles->brush().tilePaintbrush(), "move tile");
    EXPECT_EQ(layerAlphas(), (std::vector<double>{1, 1, 1}));
}

TEST_F(ToolState, TheEraseButtonsHoldEndsOnlyWhenLetGoOverItWithinTheSecond) {
    const QPointF on = world.driver.pressPoint(tiles->toolbar()->child("tb_erasetile"));
    const QPointF away(400, 500);
    // Let go over it within the second: the Erase Tile mode, nothing asked.
    world.stage.pointerMove(on);
    world.stage.pointerDown(on);
    world.driver.advance(300);
    world.stage.pointerUp(on);
    world.driver.advance(1200);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(tiles->brush().tilePaintbrush(), "eraser");
    // Let go elsewhere: the question comes once the second has passed.
    world.stage.pointerDown(on);
    world.driver.advance(300);
    world.stage.pointerMove(away);
    world.stage.pointerUp(away);
    world.driver.advance(500);
    EXPECT_FALSE(overlayShown());
    world.driver.advance(400);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(overlayMessage(), "Do you truly wish to erase the entire map?");
}

}  // namespace
}  // namespace tilesynctest
