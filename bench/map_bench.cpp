// Pans a large map of real tiles across a 1920 × 1080 window at zoom 1 and
// 4, painting every frame in software as the window would: the time of a
// frame with its streaming, the clips the view keeps, and the memory after
// crossing the map.

#include "../tools/mapview/SampleMap.h"
#include "Bench.h"
#include "maps/view/MapView.h"
#include "platform/stage/Stage.h"
#include "storage/Schema.h"
#include "tiles/view/CatalogueAbilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include <unistd.h>
#include <algorithm>
#include <fstream>

using namespace vellane;

namespace {

using bench::percentile;

// The second field of statm is the resident size in pages: with pages of 4096 bytes, 25,600 of
// them are 100 MB. If the file cannot be read the result is 0.
double rssMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Counts children of any kind but goes down only into clips, and leaves out the clip it was given.
// Two children, one of them a clip with three of its own, make 5.
std::size_t clipsBelow(const stage::Clip& clip) {
    std::size_t n = 0;
    for (const auto& child : clip.children()) {
        ++n;
        if (auto* c = dynamic_cast<const stage::Clip*>(child.get())) n += clipsBelow(*c);
    }
    return n;
}

int run(const bench::Report& report) {
    const QString catalogueDir = QCoreApplication::applicationDirPath() + "/../catalogue";
    const tiles::TileCatalogue catalogue = sample::readCatalogue(catalogueDir);
    if (catalogue.size() == 0) {
        std::cerr << "map: no catalogue in " << catalogueDir.toStdString() << "\n";
        return 1;
    }
    QTemporaryDir dir;
    storage::Database db;
    sample::openMapDatabase(db, dir.filePath("user.db"));
    const int side = 240;
    // The fixed seed gives the same map in each run, so that figures can be compared.
    const auto rows = sample::sampleMap({.squaresX = side, .squaresY = side, .seed = 11});
    sample::storeRows(db, rows);
    report.put("rows", static_cast<double>(rows.size()));

    sample::CatalogueArt art(catalogueDir);
    const QSize window(1920, 1080);
    QImage frame(window, QImage::Format_ARGB32_Premultiplied);
    // Each zoom gets a new stage and view but shares the database and the art, so the second may
    // find work already done by the first.
    for (int zoom : {1, 4}) {
        stage::Stage stage(window);
        const std::string z = "z" + std::to_string(zoom);
        QElapsedTimer open;
        open.start();
        // Starts 108 squares off the centre: the pan is -2700 at zoom 1 and -10,800 at zoom 4. The
        // time to open covers making the view, building it and putting it on the stage.
        maps::MapView view({.db = &db,
                            .scope = {.mapId = 1},
                            .catalogue = &catalogue,
                            .art = std::ref(art),
                            .area = {.width = 1920, .height = 1080},
                            .zoom = zoom,
                            .pan = {-(side / 2 - 12) * 100 * zoom / 4, 0},
                            .now = [] { return qint64(1); }});
        view.build();
        stage.root()->addChild(view.content());
        report.put(z + ".open_ms", static_cast<double>(open.nsecsElapsed()) / 1e6);

        // Across the map, left to right, at 720 stage units a second (60 frames).
        std::vector<double> ms, streamMs;
        const double step = 12;
        // Stops short of the far edge: zoom 4 gives 5250 / 12, so 437 frames, while zoom 1 would
        // give 1750 and is cut to 900.
        const int frames = std::min(900, static_cast<int>((side - 30) * 100 / zoom / step));
        std::size_t clips = 0;
        for (int i = 0; i < frames; ++i) {
            QElapsedTimer t;
            t.start();
            // The small vertical drift turns round every 60 frames and cancels out over 120, so
            // the view has to stream in both directions while it stays on its path.
            view.moveContentTo({view.content()->x() - step, view.content()->y() - (i % 120 < 60 ? 2 : -2)});
            // Taken before painting, so it holds the streaming alone; the sample in `ms` holds
            // both.
            const double moved = static_cast<double>(t.nsecsElapsed()) / 1e6;
            streamMs.push_back(moved);
            QPainter painter(&frame);
            stage.paint(painter);
            painter.end();
            ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            // Counted after the samples are taken, since walking the whole tree would add to them.
            // The peak over the crossing is kept.
            clips = std::max(clips, clipsBelow(*view.content()));
        }
        report.put(z + ".p95_ms", percentile(ms, 0.95));
        report.put(z + ".median_ms", percentile(ms, 0.5));
        report.put(z + ".stream_p95_ms", percentile(streamMs, 0.95));
        report.put(z + ".clips", static_cast<double>(clips));
        report.put(z + ".squares", static_cast<double>(view.squares().size()));
        // Read while the view is still alive. The figure is for the whole process, so at zoom 4 it
        // includes what the first crossing left in memory.
        report.put(z + ".rss_mb", rssMb());
        // The figure without a prefix is that of zoom 4.
        if (zoom == 4) report.put("p95_ms", percentile(ms, 0.95));
    }
    return 0;
}

const bench::Register reg("map", "pan a large map of real tiles at zoom 1 and 4, painting each frame", run);

}  // namespace
