// The map page as the program runs it, at 1920 × 1080 and zoom 4 with every
// square in view tiled: `pan` crosses a map of some 100,000 rows painting
// each frame; `export` saves a map of 100 × 100 squares as a JPEG on the real
// clock and compares it with only encoding the picture that it saved.

#include "Bench.h"
#include "MapPageWorld.h"
#include "TiledMap.h"

#include "maps/export/MapExport.h"
#include "platform/stage/Clock.h"

#include <QtCore/QBuffer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <algorithm>

using namespace vellane;

namespace {

using bench::percentile;

const QSize kWindow(1920, 1080);
constexpr int kExportSide = 100;  // squares a side of the exported map
constexpr unsigned kExportSeed = 3;

int pan(const bench::Report& report) {
    bench::MapPageWorld world(kWindow);
    if (!world.ready()) return std::cerr << "pan: no catalogue\n", 1;
    const int side = 270;
    report.put("rows", static_cast<double>(world.storeMap(1, side, 11)));
    // From near the left edge, the whole window over tiles.
    world.open(1, 4, {-(side / 2 - 42) * 100, 0});
    world.settle();
    auto* view = world.page->view();
    if (!view) return std::cerr << "pan: the page did not build\n", 1;
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ms;
    const double step = 12;  // 720 stage units a second at 60 frames
    const int frames = static_cast<int>((side - 90) * 100 / 4 / step);
    for (int i = 0; i < frames; ++i) {
        QElapsedTimer t;
        t.start();
        view->moveContentTo({view->content()->x() - step, view->content()->y() - (i % 120 < 60 ? 2 : -2)});
        QPainter painter(&frame);
        world.stage.paint(painter);
        painter.end();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    report.put("frames", frames);
    report.put("p95_ms", percentile(ms, 0.95));
    report.put("median_ms", percentile(ms, 0.5));
    report.put("rss_mb", bench::rssMb());
    return 0;
}

// The longest the event loop went without a turn while it ran: the longest
// that a frame of the progress bar had to wait.
class LoopWatch {
public:
    LoopWatch() {
        tick_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, static_cast<double>(since_.nsecsElapsed()) / 1e6);
            since_.restart();
        });
        since_.start();
        tick_.start(1);
    }
    double longestMs() const { return longest_; }

private:
    QTimer tick_;
    QElapsedTimer since_;
    double longest_ = 0;
};

// Encoding alone, as the export encodes: the same writer and quality.
double encodeMs(const QImage& picture) {
    QElapsedTimer t;
    t.start();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.write(picture);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Tiled's renderer, when it is installed, on the same map of the same
// pictures to a picture of much the same size: the whole process, the
// median of three.
std::optional<double> tiledMs(const QString& dir) {
    const QString program = QStandardPaths::findExecutable("tmxrasterizer");
    if (program.isEmpty()) return std::nullopt;
    const QString tmx = dir + "/bench.tmx";
    const auto rows =
        sample::sampleMap({.squaresX = kExportSide, .squaresY = kExportSide, .seed = kExportSeed});
    if (!bench::writeTmx(rows, bench::catalogueDir(), tmx, 124)) return std::nullopt;
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(environment);
        QElapsedTimer t;
        t.start();
        p.start(program, {"--tilesize", "70", tmx, dir + "/tiled.jpg"});
        if (!p.waitForFinished(120'000) || p.exitCode() != 0) return std::nullopt;
        runs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return percentile(runs, 0.5);
}

int exportMap(const bench::Report& report) {
    bench::resetPeakRss();
    bench::MapPageWorld world(kWindow);
    if (!world.ready()) return std::cerr << "export: no catalogue\n", 1;
    report.put("rows", static_cast<double>(world.storeMap(1, kExportSide, kExportSeed)));
    QString written;
    maps::MapExport exporter(
        {.db = world.db,
         .shell = *world.shell,
         .art = [&](const QString& file,
                    const std::function<void(const QImage&)>& place) { world.art(file, place); },
         .saveDialog = [&](const QString&, const QString& proposed) { return written = proposed; },
         .documentsDir = world.dir.path()});
    // On the real clock, as the user waits: every pause counts. Once with
    // the pictures still on disk, then again with them in memory, as for
    // the map just viewed.
    stage::SystemClock realClock;
    double frameMaxMs = 0, workMs = 0;
    auto once = [&] {
        stage::ScopedClock real(realClock);
        LoopWatch watch;
        QElapsedTimer t;
        t.start();
        const double work = bench::cpuMs();
        exporter.getDownloadableData({.mapId = 1, .mapName = "Bench"});
        while (exporter.running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        frameMaxMs = std::max(frameMaxMs, watch.longestMs());
        workMs = bench::cpuMs() - work;
        return static_cast<double>(t.nsecsElapsed()) / 1e6;
    };
    const double coldMs = once();
    const double coldWorkMs = workMs;
    const double warmMs = once();
    QImageReader::setAllocationLimit(0);  // the picture is larger than a reader's default allows
    const QImage saved(written);
    if (saved.isNull()) return std::cerr << "export: nothing was written\n", 1;
    report.put("rss_mb", bench::peakRssMb());
    // Encoding the very picture exported, in the same run.
    const double encode = encodeMs(saved);
    report.put("pixels", QString("%1x%2").arg(saved.width()).arg(saved.height()).toStdString());
    report.put("cold_ms", coldMs);
    report.put("warm_ms", warmMs);
    report.put("cold_work_ms", coldWorkMs);
    report.put("encode_ms", encode);
    report.put("wall_ratio", coldMs / encode);
    report.put("frame_max_ms", frameMaxMs);
    if (const auto tiled = tiledMs(world.dir.path())) {
        report.put("tiled_ms", *tiled);
        report.put("tiled_ratio", coldMs / *tiled);
    }
    return 0;
}

const bench::Register regPan("pan", "cross a map of 100,000 rows on the real map page at zoom 4, 1920 x 1080",
                             pan);
const bench::Register regExport(
    "export", "a map of 100 x 100 squares saved as a JPEG on the real clock, against encoding it", exportMap);

}  // namespace
