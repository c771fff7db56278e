// A tile drawn on the map while its picture is on its way: the image loader
// puts the tile's stand-in on it and takes it away when the picture comes,
// and a door holds input back meanwhile.

#include "../net/FileServer.h"
#include "core/pages/PageKey.h"
#include "net/ImageLoader.h"
#include "platform/stage/testing/Application.h"
#include "tiles/view/TileClips.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace vellane;

// Encodes a real picture in memory, so that the loader has something it can decode. The buffer
// writes straight into the returned bytes and must be open before the save.
QByteArray png() {
    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Joins the tile clips to a real image loader, which fetches over HTTP from a file server run by
// the test. Each test picks the page and the served file, applies a drawn tile, and watches its
// clip and the count of input holds.
class TileLoading : public ::testing::Test {
protected:
    void SetUp() override {
        stage::testing::ensureApplication();
        QDir().mkpath(dir.path() + "/tilesets");
        // Both hooks read the page when they are called, so a test can change it after SetUp and
        // before it applies a tile.
        loader.hooks().currentPage = [this] { return core::pageText(page); };
        loader.hooks().placeholderPage = [this] { return core::takesTilePlaceholders(page); };
        // The count goes up when a hold begins and down when it ends, so 0 afterwards means that
        // every hold was released.
        loader.blockingTryBegan.connect([this] { ++blockers; });
        loader.blockingTryEnded.connect([this] { --blockers; });
    }
    // The map's tile layer, drawn through the loader as the application wires it.
    tiles::TileClips clips() {
        // The same layer is returned for whatever layer and point are asked for. The lambdas keep
        // a pointer to the fixture, so the clips must not outlive it.
        return tiles::TileClips([this](tiles::Layer, tiles::MapPoint) { return layer; },
                                [this](tiles::ArtAsk ask) {
                                    loader.loadImg({.fileName = ask.file,
                                                    .place = std::move(ask.place),
                                                    .addPlaceholder = std::move(ask.addPlaceholder),
                                                    .removePlaceholder = std::move(ask.removePlaceholder),
                                                    .blockHit = ask.blockHit,
                                                    .progressBar = false});
                                });
    }
    // The name, art and variant lead to wooddoor_x_1.png in lower case, the path the tests serve.
    // blocksInput is what makes the loader report a hold.
    tiles::TileDrawn door() {
        return {.layer = tiles::Layer::Edge,
                .at = {100, 50},
                .name = "woodDoor",
                .zOrder = 1,
                .art = "x",
                .variant = 1,
                .isNew = true,
                .blocksInput = true};
    }
    // Runs the event loop until the condition holds or five seconds have passed. The condition is
    // tested once more at the end, so a timeout returns false instead of hanging the test.
    bool until(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    QTemporaryDir dir;
    net::testing::FileServer files;
    io::HttpClient http;
    // Must be declared after the directory, server and client, because its initializer uses all
    // three.
    net::ImageLoader loader{
        net::ImageLoaderHooks{.storageRoot = dir.path() + "/", .filesPath = files.base(), .http = &http}};
    stage::ClipPtr layer = stage::Clip::make("edge");
    core::PageKey page = core::PageKey::mapActual;  // as the shell tells it
    int blockers = 0;
};

TEST_F(TileLoading, ADoorOnItsWayShowsItsStandInAndHoldsInputUntilItsPictureComes) {
    files.put("/tilesets/wooddoor_x_1.png", png());
    auto tiles = clips();
    tiles.apply({door()});
    auto tile = tiles.clipOf(tiles::Layer::Edge, 1);
    ASSERT_TRUE(tile);
    auto stand = tile->find("tileLoading");
    ASSERT_TRUE(stand) << "no stand-in while the picture is on its way";
    EXPECT_DOUBLE_EQ(stand->x(), -stand->width() / 2) << "centred on the tile";
    EXPECT_EQ(blockers, 1);
    ASSERT_TRUE(until([&] { return tile->find("pImg") != nullptr; }));
    EXPECT_FALSE(tile->find("tileLoading"));
    EXPECT_EQ(blockers, 0);
}

TEST_F(TileLoading, OffTheMapPagesAPictureOnItsWayHasNoStandIn) {
    files.hold("/tilesets/wooddoor_x_1.png");
    page = core::PageKey::homePage;
    auto tiles = clips();
    tiles.apply({door()});
    EXPECT_FALSE(tiles.clipOf(tiles::Layer::Edge, 1)->find("tileLoading"));
}

}  // namespace
