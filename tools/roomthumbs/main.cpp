// Draws each room of the roommaker as it lies on a map, for the room's seal
// in the roommaker bar:
//
//   vellane-roomthumbs CATALOGUE_DIR OUT_DIR [SIDE]
//
// Every room is laid by the tile rules over a rectangle large enough for
// all its rules, on a fresh map of its own, then drawn by the map view with
// the catalogue's art in CATALOGUE_DIR, as an opened map draws it. The room
// and the map around it are written as OUT_DIR/<name>.png (the room's
// picture without "rooms/"), SIDE pixels square (104 by default). The picks
// and rotations follow a seed of the room's name, so that a build draws the
// same room every time.

#include "../mapview/SampleMap.h"
#include "maps/view/MapView.h"
#include "net/OutgoingQueue.h"
#include "platform/stage/Stage.h"
#include "tiles/rows/RowWriter.h"
#include "tiles/rules/Rooms.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <iostream>
#include <random>

using namespace vellane;

namespace {

constexpr int kSquare = 100;  // map units a square, one stage unit each at zoom 1
constexpr int kMargin = 20;   // map around the room, for the walls' outer edge and shadows

// The smallest room in which every rule may be laid; a rule kept to small
// rooms (a maximum) has a larger one beside it.
struct RoomSize {
    int w = 1, h = 1;
};
RoomSize sizeFor(const tiles::RoomTemplate& room) {
    RoomSize s;
    for (const auto& rule : room.rules) {
        s.w = std::max(s.w, rule.minW);
        s.h = std::max(s.h, rule.minH);
    }
    return s;
}

// The fullest room: every rule lays its first option that is not nothing.
std::vector<int> fullestPicks(const tiles::RoomTemplate& room) {
    std::vector<int> picks;
    for (const auto& rule : room.rules) {
        int pick = 0;
        while (pick + 1 < static_cast<int>(rule.options.size()) && !rule.options[pick]) ++pick;
        picks.push_back(pick);
    }
    return picks;
}

// A random source that gives the same numbers on every machine.
tiles::RandomSource seededBy(const QString& name) {
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    auto rng = std::make_shared<std::mt19937>(static_cast<std::uint32_t>(
        static_cast<unsigned char>(digest[0]) | static_cast<unsigned char>(digest[1]) << 8 |
        static_cast<unsigned char>(digest[2]) << 16 | static_cast<unsigned char>(digest[3]) << 24));
    return [rng](int high, int low) {
        if (high <= low) return low;
        return low + static_cast<int>((*rng)() % static_cast<std::uint32_t>(high - low + 1));
    };
}

// Halves the picture while it is twice the side or more, then scales the
// rest of the way: far smoother than one step down from a room's full size.
QImage shrinkTo(QImage picture, int side) {
    while (picture.width() >= 2 * side)
        picture = picture.scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage drawRoom(const tiles::RoomTemplate& room, const tiles::TileCatalogue& catalogue,
                sample::CatalogueArt& art, int side) {
    QTemporaryDir dir;
    storage::Database db;
    sample::openMapDatabase(db, dir.filePath("user.db"), {"mapDataQueue"});
    db.insertDB(storage::Db::User, 1, "mapDataQueue", {"id", "jSON"}, {1, ""});
    const RoomSize size = sizeFor(room);
    const tiles::MapPoint far{(size.w - 1) * kSquare, (size.h - 1) * kSquare};
    const tiles::MapPoint centre{far.x / 2, far.y / 2};
    // A square picture of the room on the map around it, with room to spare
    // so that the view builds parchment under the whole of it.
    const int crop = std::max(size.w, size.h) * kSquare + 2 * kMargin;
    const int stageSide = crop + 4 * kSquare;
    stage::Stage stage(QSize(stageSide, stageSide));
    const auto random = seededBy(room.name);
    maps::MapView view({.db = &db,
                        .scope = {.mapId = 1},
                        .catalogue = &catalogue,
                        .art = std::ref(art),
                        .area = {.width = double(stageSide), .height = double(stageSide)},
                        .zoom = 1,
                        .pan = centre,
                        .centrePin = false,
                        .editor = 1,
                        .now = [] { return qint64(1); },
                        .random = random});
    view.build();
    stage.root()->addChild(view.content());

    const net::ServiceSend answered = [](net::RestCall call) { call.success({.status = 200}); };
    net::OutgoingQueue queue(db, {.now = [] { return qint64(1); },
                                  .send = answered,
                                  .currentUser = [] { return qint64(1); },
                                  .usingMapFor = [] { return net::MapUse::Map; },
                                  .currentMapId = [] { return qint64(1); },
                                  .currentGameId = [] { return qint64(0); }});
    tiles::RowWriter writer({.db = db,
                             .queue = queue,
                             .send = answered,
                             .currentUser = [] { return qint64(1); },
                             .now = [] { return qint64(1); }});
    auto& engine = view.engine();
    const QString brush = tiles::kRoomBrushPrefix + room.name;
    tiles::Brush held;
    held.set(brush, tiles::TileKind::Area);
    engine.useBrush(&held);
    tiles::RoomRun run(
        engine, [&](const tiles::SwathFlush& f) { writer.writeBatch(1, f); },
        tiles::planRoom(room, fullestPicks(room), tiles::sortedBounds({0, 0}, far), 0, random), brush);
    while (run.layNext()) view.applyScene();
    view.applyScene();
    view.build();  // drawn from the stored rows, as the map opens

    const QImage shot = stage.snapshot();
    const int left = stageSide / 2 - crop / 2;
    return shrinkTo(shot.copy(left, left, crop, crop), side);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
    QGuiApplication app(argc, argv);
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: " << argv[0] << " CATALOGUE_DIR OUT_DIR [SIDE]\n";
        return 2;
    }
    const QString catalogueDir = QString::fromLocal8Bit(argv[1]);
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    const int side = argc == 4 ? std::atoi(argv[3]) : 104;
    const tiles::RoomTable table = tiles::builtInRoomTable();
    if (!table.error.isEmpty() || table.rooms.empty()) {
        std::cerr << "roomthumbs: " << (table.error.isEmpty() ? "no rooms" : table.error.toStdString())
                  << "\n";
        return 1;
    }
    if (side < 8 || !QDir().mkpath(outDir)) {
        std::cerr << "roomthumbs: cannot write pictures of " << side << " pixels to " << outDir.toStdString()
                  << "\n";
        return 1;
    }
    const tiles::TileCatalogue catalogue = sample::readCatalogue(catalogueDir);
    if (catalogue.size() == 0) {
        std::cerr << "roomthumbs: no tile list in " << catalogueDir.toStdString() << "/lists\n";
        return 1;
    }
    sample::CatalogueArt art(catalogueDir);
    for (const auto& room : table.rooms) {
        const QString file = outDir + "/" + tiles::roomPicture(room.name).section('/', 1) + ".png";
        if (!drawRoom(room, catalogue, art, side).save(file)) {
            std::cerr << "roomthumbs: cannot write " << file.toStdString() << "\n";
            return 1;
        }
    }
    return 0;
}
