/*
 * Runs the picture loader against a local file server and a temporary cache directory, with hooks
 * that report the page and overlay from plain fields. A picture asked for by name comes from
 * memory, else from the cache directory, else from the server, and the tests tell these apart by
 * how often the server was asked. Answers arrive through the Qt event loop, so a test starts a
 * load, pumps the loop until a condition holds and then checks. The last test covers the splitting
 * of tile picture names by itself.
 */
#include "net/ImageLoader.h"

#include "core/pages/PageKey.h"

#include "FakeService.h"
#include "FileServer.h"
#include "storage/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>

using namespace vellane;
using namespace vellane::net;
using namespace vellane::net::testing;

namespace {

QByteArray png(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Signals from the loader change `overlay`, and the loader reads it back through `loadingIsOn`, so
// the fixture closes the loop that the shell would. A test changes pages by assigning `page`; the
// hooks read it at each call.
class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApp();
        // The trailing slash is needed, as paths are built by plain concatenation, here and in the
        // tests.
        root = tmp.file("_dev") + "/";
        // Two tests write cache files directly, and QFile does not create missing directories.
        for (const char* f : {"tilesets", "bbicons", "x1icons"}) QDir().mkpath(root + f);
        loader = std::make_unique<ImageLoader>(
            ImageLoaderHooks{.storageRoot = root,
                             .filesPath = files.base(),
                             .http = &http,
                             .currentPage = [this] { return core::pageText(page); },
                             .placeholderPage = [this] { return core::takesTilePlaceholders(page); },
                             .loadingIsOn = [this] { return overlay; }});
        // One up per try begun and one down per try ended, so zero at the end of a test means that
        // the two signals were paired.
        loader->blockingTryBegan.connect([this] { ++blockers; });
        loader->blockingTryEnded.connect([this] { --blockers; });
        loader->waitBegan.connect([this] { overlay = true; });
        loader->waitEnded.connect([this] { overlay = false; });
        loader->progressed.connect([this](double p) { bar = p; });
    }
    // Waits until `done` holds or a few seconds have passed.
    template <typename F>
    void until(F done, int ms = 3000) {
        // A timeout ends the loop quietly, so the caller must check the condition, or its effect,
        // afterwards.
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    TempDir tmp;
    QString root;
    FileServer files;
    io::HttpClient http;
    // Declared after `http` and `files`, so it is destroyed before the client that it points at.
    std::unique_ptr<ImageLoader> loader;
    core::PageKey page = core::PageKey::homePage;  // as the shell tells it
    int blockers = 0;
    bool overlay = false;
    double bar = 0;
};

TEST_F(ImageLoaderTest, DownloadIsLowerCasedPlacedCachedAndThenServedFromMemory) {
    files.put("/tilesets/cairn_x_2.png", png(10, 20, Qt::red));
    QImage got;
    loader->loadImg(
        {.fileName = "Tilesets/Cairn_X_2.png", .place = [&](const QImage& i) { got = i; }, .blockHit = true});
    until([&] { return !got.isNull(); });
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.size(), QSize(10, 20));
    EXPECT_EQ(blockers, 0);
    EXPECT_TRUE(QFile::exists(root + "tilesets/cairn_x_2.png"));
    // The name is split into its parts: cairn_x_2 is recorded as tile "cairn", code "x", variant
    // 2.
    EXPECT_EQ(loader->mapTilesLoaded["cairn"]["x"], std::set<int>{2});

    int calls = 0;
    loader->resetCount();
    loader->loadImg({.fileName = "tilesets/cairn_x_2.png",
                     .place = [&](const QImage&) { ++calls; },
                     .preloadFunction = [&] { ++calls; }});
    // Both callbacks raise the same counter, so 2 stands for one placing and one count. No event
    // loop runs in between, which shows that a picture in memory is delivered synchronously.
    EXPECT_EQ(calls, 2);  // placed and counted before the call returns
    EXPECT_EQ(files.asked("/tilesets/cairn_x_2.png"), 1);
}

// The green file decodes, so the server is not asked for it. The text in elf.png does not decode,
// so that picture is fetched once and its cache file overwritten.
TEST_F(ImageLoaderTest, CacheFileIsReadAndABrokenOneIsReplaced) {
    QFile good(root + "bbicons/orc.png");
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(png(4, 4, Qt::green));
    // Closing flushes the bytes to disk before the loader reads the file.
    good.close();
    QFile bad(root + "x1icons/elf.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    files.put("/x1icons/elf.png", png(6, 6, Qt::blue));
    int placed = 0;
    for (const char* name : {"bbicons/orc.png", "x1icons/elf.png"})
        loader->loadImg({.fileName = name, .place = [&](const QImage&) { ++placed; }});
    until([&] { return placed == 2; });
    EXPECT_EQ(files.asked("/bbicons/orc.png"), 0);
    EXPECT_EQ(files.asked("/x1icons/elf.png"), 1);
    // Read from disk, not from the loader: 6 by 6 is the size of the server's picture, so the file
    // itself was replaced.
    QImage rewritten(root + "x1icons/elf.png");
    EXPECT_EQ(rewritten.size(), QSize(6, 6));
}

// Pages come and go; the pictures of one no longer shown are let go, but
// not those on display nor those asked for on the page before, which the
// next page's preload fetched while the old one still showed.
TEST_F(ImageLoaderTest, PicturesThatNothingShowsAreLetGoWhenThePageChanges) {
    for (const char* name : {"shown", "dropped", "preloaded", "new"})
        files.put(QString("/bbicons/%1.png").arg(name).toUtf8(), png(300, 300, Qt::gray));
    QImage shown;
    // Each load finishes before the next begins, so that the page changes below fall between
    // completed loads.
    auto load = [&](const char* name, bool keep) {
        int placed = 0;
        loader->loadImg({.fileName = QString("bbicons/%1.png").arg(name), .place = [&](const QImage& i) {
                             // QImage copies share their pixels, so this copy keeps the picture's
                             // data in use after the callback has returned.
                             if (keep) shown = i;
                             ++placed;
                         }});
        until([&] { return placed == 1; });
        // A failing ASSERT leaves this lambda only; the test itself goes on.
        ASSERT_EQ(placed, 1) << name;
    };
    load("shown", true);
    load("dropped", false);
    page = core::PageKey::mapRoom;
    load("preloaded", false);
    page = core::PageKey::mapActual;
    // At this load the page before is mapRoom, so "preloaded" stays. "shown" and "dropped" are
    // both two pages old, and only the copy held in `shown` makes the difference between them.
    load("new", false);
    for (const auto& [name, kept] :
         {std::pair{"shown", true}, {"dropped", false}, {"preloaded", true}, {"new", true}})
        EXPECT_EQ(loader->loadedImgs.contains(QString("bbicons/%1.png").arg(name)), kept) << name;
    // One let go comes back from the device's cache, not the file server.
    load("dropped", false);
    EXPECT_EQ(files.asked("/bbicons/dropped.png"), 1);
}

TEST_F(ImageLoaderTest, FiveFailedTriesPlaceNothingAndLeaveNoBlocker) {
    bool placed = false;
    page = core::PageKey::mapActual;
    int placeholders = 0;
    // A thumbnail would add 10 and a full-size placeholder 1, so the expected total of 1 means one
    // full-size placeholder, not one per try.
    loader->loadImg({.fileName = "tilesets/none_x_1.png",
                     .place = [&](const QImage&) { placed = true; },
                     .addPlaceholder = [&](bool thumb) { placeholders += thumb ? 10 : 1; },
                     .blockHit = true});
    until([&] { return files.asked("/tilesets/none_x_1.png") == 5; });
    // Leaves time for a sixth request, which the next check would then count.
    spin(100);
    EXPECT_EQ(files.asked("/tilesets/none_x_1.png"), 5);
    EXPECT_FALSE(placed);
    EXPECT_EQ(blockers, 0);
    EXPECT_EQ(placeholders, 1);
}

// In the address the blank becomes %20 while the plus and the slash stay. The cache file keeps the
// unescaped name, blank included.
TEST_F(ImageLoaderTest, AddressEncodingKeepsTheSlashAndEscapesTheRest) {
    EXPECT_EQ(loader->addressOf("x1icons/a b+c.png"), files.base() + "/x1icons/a%20b+c.png");
    files.put("/x1icons/a%20b.png", png(2, 2, Qt::black));
    bool placed = false;
    loader->loadImg({.fileName = "x1icons/a b.png", .place = [&](const QImage&) { placed = true; }});
    until([&] { return placed; });
    EXPECT_TRUE(QFile::exists(root + "x1icons/a b.png"));
}

// The first name climbs out of its folder and the second lies in none of the picture folders. Both
// are turned down before a request is made, so the server's list stays empty.
TEST_F(ImageLoaderTest, NamesOutsideTheCacheAreNeitherFetchedNorWritten) {
    bool placed = false;
    loader->loadImg({.fileName = "x1icons/../../evil.png", .place = [&](const QImage&) { placed = true; }});
    loader->loadImg({.fileName = "cnfg/vlne.db", .place = [&](const QImage&) { placed = true; }});
    spin(100);
    EXPECT_FALSE(placed);
    EXPECT_TRUE(files.asks_.isEmpty());
}

TEST_F(ImageLoaderTest, CountRisesForRepeatsAndTheBarNeverPassesFull) {
    // Put straight into memory, so the calls below finish before they return and need no server.
    loader->loadedImgs.insert("bbicons/a.png", QImage(1, 1, QImage::Format_ARGB32));
    overlay = true;
    int done = 0;
    // One picture is announced but two calls are counted, so the total has to grow to 2 for the
    // bar to stay within 1.0. The later call with `dontadd` leaves the total alone, and the bar
    // must still not pass full.
    loader->imgsToPreLoad = 1;
    for (int i = 0; i < 2; ++i)
        loader->loadImg({.fileName = "bbicons/a.png", .preloadFunction = [&] { ++done; }});
    EXPECT_EQ(loader->imgsToPreLoad, 2u);
    EXPECT_EQ(done, 2);
    EXPECT_LE(bar, 1.0);
    loader->loadImg({.fileName = "bbicons/a.png", .preloadFunction = [&] { ++done; }, .dontadd = true});
    EXPECT_EQ(loader->imgsToPreLoad, 2u);
    EXPECT_LE(bar, 1.0);
}

TEST_F(ImageLoaderTest, StartUpPreloadHandsOverOnceEvenWhenAPictureNeverComes) {
    loader->stallMs = 200;
    files.put("/bbicons/a.png", png(2, 2, Qt::white));
    int handOvers = 0;
    loader->preload({"bbicons/a.png", "bbicons/missing.png"}, [&] { ++handOvers; });
    until([&] { return handOvers > 0; });
    // Twice the stall time, so a second hand-over from the stall timer would show up here.
    spin(400);
    EXPECT_EQ(handOvers, 1);
}

TEST_F(ImageLoaderTest, SlowPictureRaisesTheOverlayWhichDoesNotStayUp) {
    loader->overlayDelayMs = 10;
    // Must be longer than the overlay delay, or a try would be over before the overlay could rise.
    // Five tries of about 60 ms also fit well within the limit of `until`.
    loader->idleTimeoutMs = 60;
    files.hold("/bbicons/none.png");
    bool placed = false;
    loader->loadImg({.fileName = "bbicons/none.png", .place = [&](const QImage&) { placed = true; }});
    until([&] { return overlay; });
    EXPECT_TRUE(overlay);
    until([&] { return files.asked("/bbicons/none.png") == 5 && !overlay; });
    EXPECT_FALSE(overlay);
    EXPECT_FALSE(placed);
}

// The last two parts are code and variant and the rest is the tile, so "old_wall" keeps its
// underscore. "cairn" has too few parts, and "a_b_1" has the right shape but lies outside the
// tilesets folder.
TEST(TileArtNameTest, SplitsTileCodeAndVariant) {
    const struct {
        QString name;
        std::optional<std::tuple<QString, QString, int>> art;
    } cases[] = {{"tilesets/cairn_x_2.png", {{"cairn", "x", 2}}},
                 {"tilesets/old_wall_0111door_3.png", {{"old_wall", "0111door", 3}}},
                 {"tilesets/cairn.png", std::nullopt},
                 {"bbicons/a_b_1.png", std::nullopt}};
    for (const auto& c : cases) {
        const auto art = tileArtName(c.name);
        // Must stop the test on a mismatch, as `*c.art` below may only be read when it holds a
        // value.
        ASSERT_EQ(art.has_value(), c.art.has_value()) << c.name.toStdString();
        if (art) {
            EXPECT_EQ(std::tie(art->tile, art->code, art->variant), *c.art);
        }
    }
}

}  // namespace
