// The realistic fog's picture: dark where no vision reaches, clear at a
// vision point, drawn again only when what it shows has changed.

#include "games/play/FogPainter.h"
#include "platform/stage/testing/Application.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

namespace vellane::games::testing {
namespace {

using Clock = std::chrono::steady_clock;

class FogPicture : public ::testing::Test {
protected:
    FogPicture() {
        stage::testing::ensureApplication();
        points[{0, 0}] = 100;
        points[{2000, 0}] = 100;
        overlay.activate(points, {.realistic = true, .radius = 2, .role = Role::Player, .mapZoom = 1});
        painter.setArea(QRectF(0, 0, 1000, 800));
    }
    // The picture over a point of the map, the map content standing at `content`.
    QRgb pixelAt(QPointF mapPoint, QPointF content) {
        overlay.follow(content);
        painter.paint(Clock::now());
        const QRectF drawn(-500, -400, 2000, 1600);  // the area and its margins
        const QPointF onStage = content + mapPoint - QPointF(painter.clip()->x(), painter.clip()->y());
        const QPointF px = (onStage - drawn.topLeft()) * FogPainter::kResolution;
        return painter.picture().pixel(px.toPoint());
    }
    int alphaAt(QPointF mapPoint, QPointF content) { return qAlpha(pixelAt(mapPoint, content)); }

    VisionPoints points;
    FogOverlay overlay;
    stage::ClipPtr holder = stage::Clip::make("fowOverlay");
    FogPainter painter{holder, overlay};
};

TEST_F(FogPicture, DarkOutsideTheVisionAndClearAtItsPoint) {
    const QPointF content(500, 400);  // the map centre in the middle of the area
    EXPECT_LT(alphaAt({0, 0}, content), 20) << "a vision point shows the map";
    EXPECT_GT(alphaAt({400, 300}, content), 240) << "a player sees nothing beyond the vision";
    EXPECT_EQ(qRed(pixelAt({400, 300}, content)) + qGreen(pixelAt({400, 300}, content)) +
                  qBlue(pixelAt({400, 300}, content)),
              0)
        << "black, so not even the outline of a hidden token shows";
    EXPECT_TRUE(painter.clip()->visible());
    // Black laid over the map darkens it as a multiply by black would.
    EXPECT_EQ(painter.clip()->blendMode(), stage::BlendMode::Normal);
}

TEST_F(FogPicture, APanWithinTheMarginOnlyMovesThePicture) {
    alphaAt({0, 0}, {500, 400});
    const qint64 drawn = painter.picture().cacheKey();
    EXPECT_LT(alphaAt({0, 0}, {700, 450}), 20) << "the hole follows the map";
    EXPECT_EQ(painter.picture().cacheKey(), drawn) << "not drawn again";
    EXPECT_EQ(painter.clip()->x(), 200);
    alphaAt({0, 0}, {500 + 900, 400});  // beyond the margin
    EXPECT_NE(painter.picture().cacheKey(), drawn);
    EXPECT_EQ(painter.clip()->x(), 0);
}

TEST_F(FogPicture, ACircleTakenAwayFadesAndTheCartographerSeesThroughTheDark) {
    const QPointF content(500, 400);
    EXPECT_LT(alphaAt({2000, 0}, {-1000, 400}), 20);
    overlay.removeCircle({2000, 0}, points, true);
    // It fades over two thirds of a second, then the square is dark.
    const int fading = alphaAt({2000, 0}, {-1000, 400});
    EXPECT_LT(fading, 240);
    EXPECT_TRUE(vellane::testing::waitUntil(
        [&] {
            return alphaAt({2000, 0}, {-1000, 400}) > 240;
        },
        std::chrono::milliseconds{3000}));
    EXPECT_TRUE(vellane::testing::waitUntil([&] { return overlay.circles().size() == 2; },
                                            std::chrono::milliseconds{3000}))
        << "the circle goes at its fade's end; the map centre's two stay";

    overlay.activate(points, {.realistic = true, .radius = 2, .role = Role::Cartographer, .mapZoom = 1});
    EXPECT_NEAR(alphaAt({400, 300}, content), 0.55 * 255, 3) << "the cartographer sees the map darkened";
    EXPECT_EQ(painter.clip()->blendMode(), stage::BlendMode::Multiply)
        << "by the fog's colour, not laid over";
}

TEST_F(FogPicture, WithoutRealisticFogNothingShows) {
    overlay.activate(points, {.realistic = false});
    painter.paint(Clock::now());
    EXPECT_FALSE(painter.clip()->visible());
    EXPECT_TRUE(overlay.circles().empty());
}

}  // namespace
}  // namespace vellane::games::testing
