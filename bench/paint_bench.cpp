// Paints tiles on a map as a cartographer's presses would: each press goes
// through the tile engine, is stored in one transaction and queued, and the
// frame is painted again. On a map of about 1,000 rows and on one of about
// 100,000 the time from the release to the painted frame should stay the
// same; a 24 × 40 swath measures the processor time of laying it.

#include "../tools/mapview/SampleMap.h"
#include "Bench.h"
#include "maps/view/MapView.h"
#include "net/OutgoingQueue.h"
#include "platform/stage/Stage.h"
#include "storage/Schema.h"
#include "tiles/rows/RowWriter.h"
#include "tiles/rules/Swath.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include <algorithm>
#include <ctime>
#include <random>

using namespace vellane;

namespace {

using bench::percentile;

// Processor time used so far by the whole process, all threads together. Time spent waiting is not
// in it, and a value means something only as the difference between two calls.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One sample map in a database of its own. The order of the fields matters: they are destroyed
// from the last to the first, so the writer goes before the queue it was given, both go before the
// database, and the database goes before the temporary folder is deleted with its file.
struct PaintMap {
    QTemporaryDir dir;
    storage::Database db;
    std::unique_ptr<net::OutgoingQueue> queue;
    std::unique_ptr<tiles::RowWriter> writer;
    std::size_t rows = 0;

    explicit PaintMap(int side) {
        sample::openMapDatabase(db, dir.filePath("user.db"), {"mapDataQueue"});
        db.insertDB(storage::Db::User, 1, "mapDataQueue", {"id", "jSON"}, {1, ""});
        // The fixed seed keeps the map alike from run to run. `side` counts squares along one
        // edge, so the row count is taken from the sample itself and not worked out from `side`.
        const auto sample = sample::sampleMap({.squaresX = side, .squaresY = side, .seed = 5});
        sample::storeRows(db, sample);
        rows = sample.size();
        // The service is not reached: the requests go nowhere, as when offline.
        const net::ServiceSend nowhere = [](const net::RestCall&) {};
        // Clock, user and map are constants here. The map id has to stay 1, the map that the
        // view's scope names below.
        queue = std::make_unique<net::OutgoingQueue>(
            db, net::QueueContext{.now = [] { return qint64(2); },
                                  .send = nowhere,
                                  .currentUser = [] { return qint64(1); },
                                  .usingMapFor = [] { return net::MapUse::Map; },
                                  .currentMapId = [] { return qint64(1); },
                                  .currentGameId = [] { return qint64(0); }});
        writer = std::make_unique<tiles::RowWriter>(tiles::RowWriterContext{.db = db,
                                                                            .queue = *queue,
                                                                            .send = nowhere,
                                                                            .currentUser = [] { return 1; },
                                                                            .now = [] { return qint64(2); }});
    }
};

int run(const bench::Report& report) {
    // Found from the program's own folder, so the bench may be started from any working directory.
    const QString catalogueDir = QCoreApplication::applicationDirPath() + "/../catalogue";
    const tiles::TileCatalogue catalogue = sample::readCatalogue(catalogueDir);
    if (catalogue.size() == 0) {
        std::cerr << "paint: no catalogue in " << catalogueDir.toStdString() << "\n";
        return 1;
    }
    sample::CatalogueArt art(catalogueDir);
    const QSize window(1920, 1080);
    QImage frame(window, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(3);
    // Takes the upper bound first, and both bounds are included: random(6, -6) gives -6 to 6. The
    // distribution requires low <= high. The generator is not seeded again between the maps, so
    // the large map gets the numbers that follow the small map's.
    auto random = [&rng](int high, int low) { return std::uniform_int_distribution<>(low, high)(rng); };

    std::map<int, double> p95;
    // Sides of 27 and 270 give 729 and 72,900 squares, a hundredfold step in size.
    for (const auto& [name, side] : {std::pair{"small", 27}, std::pair{"large", 270}}) {
        PaintMap map(side);
        stage::Stage stage(window);
        maps::MapView view({.db = &map.db,
                            .scope = {.mapId = 1},
                            .catalogue = &catalogue,
                            .art = std::ref(art),
                            .area = {.width = 1920, .height = 1080},
                            .zoom = 1,
                            .editor = 1,
                            .now = [] { return qint64(3); },
                            .random = random},
                           {.rowChanges = [&](const std::vector<tiles::RowChange>& changes) {
                               // The lambda refers to `view` inside that object's own initializer,
                               // so it may run only once the view is constructed.
                               map.writer->write(view.engine().rows().scope(), changes);
                           }});
        view.build();
        stage.root()->addChild(view.content());
        {
            // The first frame is painted before any timing, which keeps its one-off cost out of
            // the samples. The block ends this painter, since an image takes one active painter at
            // a time.
            QPainter painter(&frame);
            stage.paint(painter);
        }
        const std::string key = name;
        report.put(key + ".rows", static_cast<double>(map.rows));

        // Presses on squares near the view's centre, object and area tiles in turn.
        std::vector<double> ms, storeMs;
        auto& engine = view.engine();
        tiles::Brush brush;
        engine.useBrush(&brush);
        for (int i = 0; i < 300; ++i) {
            const bool object = i % 2 == 0;
            brush.set(object ? "barrel" : "cracked-square",
                      object ? tiles::TileKind::Object : tiles::TileKind::Area);
            // 13 columns by 9 rows make 117 possible squares, so the 300 presses must hit some
            // squares more than once.
            const tiles::MapPoint square{100 * random(6, -6), 100 * random(4, -4)};
            QElapsedTimer t;
            t.start();
            engine.addTheTileToTheMap(square, square);
            view.applyScene();
            // The timer runs on from here: this sample ends before painting, while the one in `ms`
            // covers the same work and the frame as well.
            storeMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            QPainter painter(&frame);
            stage.paint(painter);
            // Ended by hand so that finishing the frame falls inside the measured time; the
            // destructor would run only after the clock was read.
            painter.end();
            ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        }
        p95[side] = percentile(ms, 0.95);
        report.put(key + ".p95_ms", p95[side]);
        report.put(key + ".median_ms", percentile(ms, 0.5));
        report.put(key + ".store_p95_ms", percentile(storeMs, 0.95));

        // Both ends of the rectangle count, in steps of 100: -1200 to 1100 is 24 columns and -2000
        // to 1900 is 40 rows, 960 squares in all.
        if (side == 270) {
            brush.set("cracked-square", tiles::TileKind::Area);
            const double start = cpuMs();
            tiles::SwathRun swath(engine, [&](const tiles::SwathFlush& f) { map.writer->writeBatch(1, f); },
                                  {.rect = {.minX = -1200, .minY = -2000, .maxX = 1100, .maxY = 1900}});
            while (swath.layNext()) view.applyScene();
            // Brings the scene up to date once more after the call that ended the loop, whose body
            // did not run for it. No frame is painted before the figure is taken.
            view.applyScene();
            report.put("swath_work_ms", cpuMs() - start);
            report.put("p95_ms", p95[side]);
        }
    }
    // With 4 ms on the small map and 6 ms on the large one this gives 1.5; 1 means that size made
    // no difference. The keys must be sides from the loop's list, because a missing key reads as
    // 0.
    report.put("growth", p95[270] / p95[27]);
    return 0;
}

const bench::Register reg(
    "paint", "presses stored, queued and painted on maps of 1,000 and 100,000 rows; a 24 x 40 swath", run);

}  // namespace
