// The preload before a map page is built: which rows it reads, which
// pictures it asks for and in what order, and that it hands over once
// every picture has come from the file server.

#include "MapFixture.h"

#include "../net/FileServer.h"
#include "maps/open/MapPreload.h"
#include "net/ImageLoader.h"
#include "platform/io/Http.h"
#include "platform/stage/Clock.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

using namespace mapstest;
using maps::PreloadEntry;
using tiles::TileKind;

namespace {
// A picture small enough for a file server of a test.
QByteArray tinyPng() {
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_ARGB32).save(&b, "PNG");
    return png;
}
}  // namespace

TEST(MapPreload, TheWindowIsTheAreaAndItsBufferTimesTheZoom) {
    const maps::AppArea designed{.width = 600, .height = 1000};
    const auto z1 = maps::preloadWindow(designed, {100, -200}, 1);
    EXPECT_EQ(z1.x0, -450);
    EXPECT_EQ(z1.x1, 650);
    EXPECT_EQ(z1.y0, -950);
    EXPECT_EQ(z1.y1, 550);
    const auto z2 = maps::preloadWindow(designed, {}, 2);
    EXPECT_EQ(z2.x1, 1100);
    EXPECT_EQ(z2.y1, 1500);
}

TEST(MapPreload, EveryCodeATileMayShowInAllItsVariants) {
    tiles::TileCatalogue catalogue;
    catalogue.add({.name = "cracked-square", .kind = TileKind::Area, .rNumber = 3});
    catalogue.add({.name = "wall", .kind = TileKind::Edge, .rNumber = 2, .hasDoor = true});
    catalogue.add({.name = "barrel", .kind = TileKind::Object, .rNumber = 0});
    auto row = [](const QString& name, TileKind kind, qint64 tokenId = 0) {
        tiles::TileRow r;
        r.tileName = name;
        r.blob = static_cast<int>(kind);
        r.tokenId = tokenId;
        return r;
    };
    const auto list = maps::preloadList(
        {row("cracked-square", TileKind::Area), row("wall", TileKind::Edge),
         row("cracked-square", TileKind::Area), row("token", TileKind::Token, 4),
         row("token", TileKind::Token, 5), row("lost-tile", TileKind::Object),
         row("barrel", TileKind::Object)},
        catalogue, [](const tiles::TileRow& r) { return r.tokenId == 4 ? QString("elf.png") : QString(); });
    ASSERT_EQ(list.size(), 4u);

    // A tile with cut corners: 8 codes of 3 variants, all variants of a code first.
    const QStringList area = list[0].files();
    ASSERT_EQ(area.size(), 24);
    EXPECT_EQ(area[0], "tilesets/cracked-square_0000_1.png");
    EXPECT_EQ(area[2], "tilesets/cracked-square_0000_3.png");
    EXPECT_EQ(area[3], "tilesets/cracked-square_0001_1.png");
    EXPECT_EQ(area[23], "tilesets/cracked-square_0011D_3.png");
    EXPECT_EQ(list[1].files(), (QStringList{"tilesets/wall_0111_1.png", "tilesets/wall_0111_2.png",
                                            "tilesets/wall_0111door_1.png", "tilesets/wall_0111door_2.png"}));
    EXPECT_EQ(list[2].files(), (QStringList{"x1icons/elf.png"}));
    EXPECT_EQ(list[3].files(), (QStringList{"tilesets/barrel_x_1.png"}));  // variants below 1 read as 1
}

TEST_F(MapFixture, APlacedTokenPreloadsTheIconOfItsStoredDesign) {
    db.createTableDB(storage::Db::User, *storage::schema::findUserTable("Tokens"));
    db.insertDB(storage::Db::User, 1, "Tokens", {"id", "typeId", "tIcon"}, {4, "pc", "owl.png"});
    db.insertDB(storage::Db::User, 1, "Tokens", {"id", "typeId", "tIcon"}, {5, "foe", "bat.png"});
    auto token = [](qint64 id, const QString& type) {
        tiles::TileRow r;
        r.tileName = "token";
        r.blob = static_cast<int>(TileKind::Token);
        r.tokenId = id;
        r.mapObjectType = type;
        return r;
    };
    // A design of another kind under the same id, and a design gone, add nothing.
    const auto list = maps::preloadList({token(4, "pc"), token(5, "pc"), token(6, "pc")}, catalogue,
                                        maps::storedTokenIcons(db));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].files(), (QStringList{"x1icons/owl.png"}));
}

TEST(MapPreload, HandsOverOnceWhenEveryPictureHasComeAndAtOnceWithoutAny) {
    stage::testing::ensureApplication();
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    QDir().mkpath(root + "tilesets");
    net::testing::FileServer files;
    const QByteArray png = tinyPng();
    for (const char* f : {"/tilesets/barrel_x_1.png", "/tilesets/barrel_x_2.png", "/tilesets/crate_x_1.png"})
        files.put(f, png);
    io::HttpClient http;
    net::ImageLoader loader({.storageRoot = root, .filesPath = files.base(), .http = &http});

    int handed = 0;
    maps::MapPreload::run(loader, {}, [&] { ++handed; });
    EXPECT_EQ(handed, 1);

    maps::MapPreload::run(loader,
                          {{.name = "barrel", .kind = TileKind::Object, .variants = 2},
                           {.name = "crate", .kind = TileKind::Object, .variants = 1}},
                          [&] { ++handed; });
    EXPECT_EQ(loader.imgsToPreLoad, 3u);
    QElapsedTimer t;
    t.start();
    while (handed < 2 && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(handed, 2);
    EXPECT_TRUE(loader.loadedImgs.contains("tilesets/crate_x_1.png"));
    EXPECT_EQ(files.asked("/tilesets/barrel_x_2.png"), 1);
}

TEST(MapPreload, APictureThatNeverComesStillHandsOverWhenTheWaitStalls) {
    // As the application wires the loader: no overlay hooks. A map whose art
    // is partly missing at the file server must still open.
    stage::testing::ensureApplication();
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    net::testing::FileServer files;
    const QByteArray png = tinyPng();
    files.put("/tilesets/barrel_x_1.png", png);
    files.put("/bbicons/other.png", png);
    io::HttpClient http;
    net::ImageLoader loader({.storageRoot = root, .filesPath = files.base(), .http = &http});
    loader.stallMs = 300;

    int handed = 0;
    maps::MapPreload::run(loader, {{.name = "barrel", .kind = TileKind::Object, .variants = 2}},
                          [&] { ++handed; });
    // A picture for elsewhere, asked for while the set waits.
    loader.loadImg({.fileName = "bbicons/other.png", .place = [](const QImage&) {}});
    QElapsedTimer t;
    t.start();
    while (handed < 1 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(files.asked("/tilesets/barrel_x_2.png"), net::ImageLoader::kTries);
}

// The gap between entries spares the file server: entries whose pictures
// are in memory or on the device follow one another at once, and only an
// entry that needed a download holds the next one back.
TEST(MapPreload, OnlyAnEntryThatDownloadsHoldsTheNextBack) {
    stage::testing::ensureApplication();
    stage::VirtualClock clock;
    stage::ScopedClock scoped(clock);
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    QDir().mkpath(root + "tilesets");
    net::testing::FileServer files;
    const QByteArray png = tinyPng();
    for (const char* f : {"/tilesets/lamp_x_1.png", "/tilesets/torch_x_1.png"}) files.put(f, png);
    QFile onDevice(root + "tilesets/crate_x_1.png");
    ASSERT_TRUE(onDevice.open(QIODevice::WriteOnly));
    onDevice.write(png);
    onDevice.close();
    io::HttpClient http;
    net::ImageLoader loader({.storageRoot = root, .filesPath = files.base(), .http = &http});
    loader.loadedImgs.insert("tilesets/barrel_x_1.png", QImage(4, 4, QImage::Format_ARGB32));

    int handed = 0;
    maps::MapPreload::run(loader,
                          {{.name = "barrel", .kind = TileKind::Object, .variants = 1},
                           {.name = "crate", .kind = TileKind::Object, .variants = 1},
                           {.name = "lamp", .kind = TileKind::Object, .variants = 1},
                           {.name = "torch", .kind = TileKind::Object, .variants = 1}},
                          [&] { ++handed; });
    auto spinFor = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    spinFor(300);  // real time only: the preload's clock stands
    EXPECT_EQ(files.asked("/tilesets/lamp_x_1.png"), 1);
    EXPECT_EQ(files.asked("/tilesets/torch_x_1.png"), 0);
    EXPECT_EQ(handed, 0);
    clock.advance(100);
    QElapsedTimer t;
    t.start();
    while (handed < 1 && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(files.asked("/tilesets/torch_x_1.png"), 1);
    EXPECT_EQ(handed, 1);
}
