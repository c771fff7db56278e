// Zooming the map view: the levels and their steps, the sextant's buttons,
// the wheel gesture, the hold that opens the overview map and the glass ring.

#include "MapFixture.h"

#include "maps/zoom/MapZoom.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/testing/StageDriver.h"

using namespace mapstest;

TEST(ZoomSteps, LevelsAreOneTwoAndFourNeverThree) {
    struct Case {
        int zoom, in, out;
        QString text;
    };
    // Each step doubles or halves the level and stops at 1 and 4.
    for (const Case& c : {Case{1, 1, 2, "100%"}, Case{2, 1, 4, "50%"}, Case{4, 2, 4, "25%"}}) {
        EXPECT_EQ(maps::zoomedIn(c.zoom), c.in) << c.zoom;
        EXPECT_EQ(maps::zoomedOut(c.zoom), c.out) << c.zoom;
        EXPECT_EQ(maps::zoomPercent(c.zoom), c.text);
    }
    EXPECT_EQ(maps::wheelStep(1, -1), 2);
    EXPECT_EQ(maps::wheelStep(4, -1), 4);
    // The sign of the wheel's amount counts, not its size: 3 goes in by one level, from 4 to 2,
    // and 0 leaves the level alone.
    EXPECT_EQ(maps::wheelStep(4, 3), 2);
    EXPECT_EQ(maps::wheelStep(2, 0), 2);
}

class MapZoomTest : public MapFixture {
protected:
    void SetUp() override {
        stage.root()->addChild(view.content());
        stage.root()->addChild(sextant);
        sextant->setPosition(10, 10);
        view.build();
        view.attach(stage);
        zoom.attach(stage);
        // arm() makes the buttons take clicks. A click that changes the level uses this up, so a
        // test has to arm again before the next one.
        zoom.arm();
    }
    int lastZoom() {
        return static_cast<int>(db.callDB(storage::Db::User, "maps", "lastZoom", {"WHERE id = 7", {}})
                                    .front()["lastZoom"]
                                    .toInt());
    }

    stage::Stage stage{QSize(600, 1000)};
    stage::testing::StageDriver driver{stage};
    maps::MapView view{options()};
    stage::ClipPtr sextant = stage::ClipLibrary::make("Sextant");
    QStringList texts;
    int overviews = 0, oops = 0, overlayOff = 0, rebuilds = 0;
    // The zoom works on the view and the sextant, so both are declared before it. The listeners
    // come after it and are therefore destroyed first.
    maps::MapZoom zoom{view, db, {.sextant = sextant, .now = [] { return qint64(5); }}};
    // What the map page does on the zoom's events, counted.
    std::vector<core::Connection> listeners{zoom.refused.connect([this](const QString&) { ++oops; }),
                                            zoom.wheelLevel.connect([this](const QString& t) { texts << t; }),
                                            zoom.wheelEndedUnchanged.connect([this] { ++overlayOff; }),
                                            zoom.held.connect([this] { ++overviews; }),
                                            zoom.chosen.connect([this](int z, MapPoint pan) {
                                                ++rebuilds;
                                                view.rebuild(z, pan);
                                            })};
};

TEST_F(MapZoomTest, TheButtonsStoreTheLevelAndRebuildTheViewAtIt) {
    driver.tap("zoomIn");  // at 100 % there is nothing closer
    driver.advance(400);
    EXPECT_EQ(rebuilds, 0);

    // The tap on zoomIn changed nothing and did not use up the arming, so this tap works without
    // another arm().
    driver.tap("zoomOut");
    driver.advance(400);
    EXPECT_EQ(view.zoom(), 2);
    EXPECT_EQ(lastZoom(), 2);
    // The ring stands at 45 at 100 % and turns to 90 at 50 %.
    EXPECT_DOUBLE_EQ(sextant->child("zoomRing")->rotation(), 90);
    EXPECT_DOUBLE_EQ(view.content()->scaleX(), 0.5);
    // The clicks wait for the next slide-in.
    driver.tap("zoomOut");
    driver.advance(400);
    EXPECT_EQ(view.zoom(), 2);
    zoom.arm();
    driver.tap("zoomOut");
    driver.advance(400);
    EXPECT_EQ(view.zoom(), 4);
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(MapZoomTest, AWheelGestureRebuildsOnceAtTheLevelItEndsOn) {
    for (int i = 0; i < 3; ++i) zoom.wheelZoom(-1);
    EXPECT_EQ(texts, (QStringList{"50%", "25%", "25%"}));
    // The text follows each step at once, even the third, which cannot go beyond level 4. The
    // rebuild waits for the gesture to end, as a build per step would redraw the window three
    // times.
    driver.advance(899);
    EXPECT_EQ(rebuilds, 0);
    driver.advance(400);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(view.zoom(), 4);

    // Back where it began: the overlay closes and nothing is built.
    zoom.wheelZoom(1);
    // From 4 in to 2 and out to 4 again: the level ends equal to the view's, so
    // wheelEndedUnchanged fires instead of chosen.
    zoom.wheelZoom(-1);
    driver.advance(1000);
    EXPECT_EQ(overlayOff, 1);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(MapZoomTest, HoldingTheSextantOpensTheOverviewAndDoesNotZoom) {
    stage.pointerDown(driver.find("zoomOut")->localToGlobal({28, 28}));
    // 500 ms is the hold's limit: reaching it opens the overview and the release is no longer a
    // click, while the 499 ms below still make a click and zoom to 2.
    driver.advance(500);
    stage.pointerUp(driver.find("zoomOut")->localToGlobal({28, 28}));
    driver.advance(400);
    EXPECT_EQ(overviews, 1);
    EXPECT_EQ(view.zoom(), 1);

    zoom.arm();
    stage.pointerDown(driver.find("zoomOut")->localToGlobal({28, 28}));
    driver.advance(499);
    stage.pointerUp(driver.find("zoomOut")->localToGlobal({28, 28}));
    driver.advance(400);
    EXPECT_EQ(overviews, 1);
    EXPECT_EQ(view.zoom(), 2);
}

TEST_F(MapZoomTest, TheGlassRingBringsTheViewHomeUnlessTheMapIsLocked) {
    view.rebuild(1, {800, -600});
    zoom.clickGlassRing();
    EXPECT_EQ(view.pan(), (MapPoint{0, 0}));
    const auto row = db.callDB(storage::Db::User, "maps", "mapPanX, mapPanY", {"WHERE id = 7", {}}).front();
    EXPECT_EQ(row["mapPanX"].toInt(), 0);
    EXPECT_EQ(row["mapPanY"].toInt(), 0);

    view.mapCurrentlyLocked = true;
    // rebuild() itself does not heed the lock, which is how the locked view gets its pan; the ring
    // and the button are what refuse.
    view.rebuild(1, {800, -600});
    zoom.clickGlassRing();
    zoom.arm();
    driver.tap("zoomOut");
    driver.advance(400);
    // One refusal for the ring and one for the button.
    EXPECT_EQ(oops, 2);
    EXPECT_EQ(view.pan(), (MapPoint{800, -600}));
    EXPECT_EQ(view.zoom(), 1);
    EXPECT_DOUBLE_EQ(sextant->child("zoomRing")->rotation(), 45);
}
