// The map lock device on the map page: a tap on a prong holds the map, which
// then neither drags nor zooms; refusals bring the offer to unlock at the
// third, then the ninth; the hold outlasts a new map; switching the device
// off frees the map at once.

#include "MapPageFixture.h"

using vellane::core::PageKey;

using namespace mappagetest;

class MapLock : public MapPageFixture {
protected:
    MapLock() { page.lockDevice().setUpMapLocker(); }
    maps::MapLockDevice& lock() { return page.lockDevice(); }
    void tapProng() {
        world.driver.tap("ulHit");
        settle(600);
    }
    QString overlayText() { return shell.overlay().clip()->child("msg")->field("txt")->text(); }
};

TEST_F(MapLock, AProngTapOffTheMapPageDoesNothing) {
    shell.setUpPage(PageKey::homePage);
    ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    tapProng();
    EXPECT_FALSE(lock().mapCurrentlyLocked());
}

TEST_F(MapLock, AHeldMapNeitherDragsNorZoomsAndOffersToUnlockAtTheThirdRefusal) {
    open(7);
    ASSERT_TRUE(settled());
    tapProng();
    ASSERT_TRUE(lock().mapCurrentlyLocked());
    auto* view = page.view();
    EXPECT_TRUE(view->mapCurrentlyLocked);
    EXPECT_DOUBLE_EQ(lock().clip()->child("ul")->x(), layout.leftAlign());

    const double x0 = view->content()->x();
    world.driver.drag(view->content(), {-200, 0}, 20);
    settle(100);
    EXPECT_DOUBLE_EQ(view->content()->x(), x0);

    // Zoom-in at zoom 1 is no step at all: not a refusal.
    world.driver.tap("zoomIn");
    for (int i = 0; i < 2; ++i) world.driver.tap("zoomOut");
    settle(100);
    EXPECT_FALSE(shell.overlay().cancelOverlayOn());
    world.driver.tap("zoomOut");
    settle(500);
    ASSERT_TRUE(shell.overlay().cancelOverlayOn());
    EXPECT_EQ(overlayText(), "The map is currently locked from movement.");
    EXPECT_EQ(page.view(), view) << "nothing was rebuilt";
    EXPECT_EQ(lock().mapLockedOopsMax, 6u);

    world.driver.tap("coBtn");
    settle(1000);
    EXPECT_FALSE(lock().mapCurrentlyLocked());
    EXPECT_FALSE(page.view()->mapCurrentlyLocked);
    EXPECT_FALSE(shell.overlay().cancelOverlayOn());
}

TEST_F(MapLock, TheHoldOutlastsANewMapAndEndsAtOnceWhenTheDeviceGoes) {
    addMap(8, "Second");
    open(7);
    ASSERT_TRUE(settled());
    tapProng();
    ASSERT_TRUE(lock().mapCurrentlyLocked());
    shell.setUpPage(PageKey::homePage);
    ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    open(8);
    ASSERT_TRUE(until([&] { return page.view() && page.view()->rows().scope().mapId == 8 && settled(); }));
    settle(1000);
    EXPECT_TRUE(page.view()->mapCurrentlyLocked);
    EXPECT_DOUBLE_EQ(lock().clip()->child("ul")->x(), layout.leftAlign()) << "the prongs are back in";

    auto device = lock().clip();
    lock().removeMapLocker();
    EXPECT_FALSE(page.view()->mapCurrentlyLocked) << "freed at once";
    settle(600);
    EXPECT_EQ(device->parent(), nullptr);
    EXPECT_EQ(shell.blockers().depth(), 0);
}
