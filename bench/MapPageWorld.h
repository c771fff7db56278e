#pragma once

// The real map page for benchmarks: the application's layers on a stage of
// the window's size, the shell, a user database holding a seeded map of
// real tiles, and the catalogue's own pictures; time moves on a virtual
// clock, so that the figures are the program's work and not its pauses.

#include "../tools/mapview/SampleMap.h"
#include "FWS/Random.h"
#include "core/Layers.h"
#include "core/Layout.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "maps/page/MapPage.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/testing/StageDriver.h"
#include "shell/Shell.h"
#include "storage/Schema.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace bench {

inline double rssMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The highest resident memory since the process began, or since the last
// resetPeakRss().
inline double peakRssMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

// Starts the peak afresh from the memory resident now, so that a benchmark
// run after others reports its own peak and not theirs.
inline void resetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Processor time of the process, in milliseconds.
inline double cpuMs() {
    return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

inline QString catalogueDir() {
    return QCoreApplication::applicationDirPath() + "/../catalogue";
}

class MapPageWorld {
public:
    explicit MapPageWorld(QSize window) : stage(window) {
        auto app = vellane::stage::ClipLibrary::make("AppStage");
        app->setName("Startup");
        app->child("ourIntroduction")->setVisible(false);
        stage.root()->addChild(app);
        layers = vellane::core::Layers::from(app);
        layout.appWidth = static_cast<unsigned>(window.width());
        layout.appHeight = static_cast<unsigned>(window.height());
        layout.widescreenAspect = window.width() > window.height();
        shell = std::make_unique<vellane::shell::Shell>(
            vellane::shell::ShellContext{.stage = stage,
                                         .layers = layers,
                                         .registry = registry,
                                         .layout = layout,
                                         .random = random,
                                         .isDesktop = [] { return true; }});
        shell->build();
        db.openUser(dir.filePath("user.db"));
        for (const char* table : {"maps", "mapData", "games", "gameData", "lastModifieds", "Tokens"})
            db.createTableDB(vellane::storage::Db::User, *vellane::storage::schema::findUserTable(table));
        for (const auto& index : vellane::storage::schema::userIndexes())
            db.createIndexDB(vellane::storage::Db::User, index);
        catalogue = sample::readCatalogue(catalogueDir());
        page = std::make_unique<vellane::maps::MapPage>(vellane::maps::MapPageContext{
            .stage = stage,
            .layers = layers,
            .layout = layout,
            .shell = *shell,
            .db = db,
            .state = state,
            .catalogue = [this]() -> const vellane::tiles::TileCatalogue& { return catalogue; },
            .art = [this](const QString& file,
                          const std::function<void(const QImage&)>& place) { art(file, place); },
            .now = [] { return qint64(1); },
            .random = [](int high, int low) { return (high + low) / 2; }});
        shell->pages().registerSetUp(PageSetUp::setUpMapActual, [this] { page->setUpMapActual(); });
        shell->pages().leftMap.connect([this] { page->offMap(); });
    }

    bool ready() const { return catalogue.size() > 0; }

    // A seeded map of side × side squares, every square tiled; its rows.
    std::size_t storeMap(qint64 mapId, int side, unsigned seed) {
        db.insertDB(vellane::storage::Db::User, 1, "maps", {"id", "mapName"}, {mapId, "Bench"});
        const auto rows =
            sample::sampleMap({.squaresX = side, .squaresY = side, .seed = seed, .mapId = mapId});
        sample::storeRows(db, rows);
        return rows.size();
    }

    // Opens the map at the zoom and centre, as the map room does, and waits for the page to stand.
    void open(qint64 mapId, int zoom, vellane::tiles::MapPoint pan) {
        db.updateDB(vellane::storage::Db::User, 1, "maps", {{"mapPanX", pan.x}, {"mapPanY", pan.y}},
                    {"WHERE id = ?", {static_cast<long long>(mapId)}});
        state.open.makeMapCurrent(mapId);
        state.view.openAtZoom(zoom);
        shell->setUpPage(PageKey::mapActual);
        driver.advance(2);  // the build
    }
    void settle() { driver.advance(1500); }

    void art(const QString& file, const std::function<void(const QImage&)>& place) { pictures(file, place); }

    vellane::stage::Stage stage;
    vellane::stage::testing::StageDriver driver{stage};
    vellane::core::Layers layers;
    vellane::core::ListenerRegistry registry;
    vellane::core::Layout layout;
    vellane::fws::SeededRandom random{7};
    std::unique_ptr<vellane::shell::Shell> shell;
    QTemporaryDir dir;
    vellane::storage::Database db;
    vellane::core::PlayState state;
    vellane::tiles::TileCatalogue catalogue;
    sample::CatalogueArt pictures{catalogueDir()};
    std::unique_ptr<vellane::maps::MapPage> page;
};

}  // namespace bench
