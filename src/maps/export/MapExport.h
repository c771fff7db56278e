#pragma once

// The whole open map as one picture file: parchment squares (with or
// without grid lines, or invisible), every tile in layer order with its
// art and shadow at 0.7 pixel a map unit, a thin frame and the title block
// naming the map and its maker. A JPEG of quality 85, or a PNG when the
// background is invisible; proposed by a save dialog in the documents
// folder "Vellane Maps" and written whole or not at all.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "maps/export/ExportPlan.h"
#include "tiles/view/TileClips.h"

#include <QString>

#include <functional>
#include <memory>

namespace vellane::storage {
class Database;
}
namespace vellane::shell {
class Shell;
}

namespace vellane::maps {

struct ExportOptions {
    bool dlMapNoGrid = false;         // background squares without grid lines
    bool dlMapTransparentBG = false;  // background squares invisible: a PNG
};

struct MapExportContext {
    storage::Database& db;
    // The loading overlay with its bar and texts, the message at the end over
    // the modal overlay, and the title block's wording and face.
    shell::Shell& shell;
    tiles::ArtLoader art;
    // How far the export has come, 0 to 1, on the loading overlay's bar.
    std::function<void(double)> progress;
    // The save dialog on the proposed path: the chosen path, or nothing on cancel.
    std::function<QString(const QString& title, const QString& proposed)> saveDialog;
    std::function<void(const QString& folder)> openFolder;
    QString documentsDir;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "MapExportContext", progress, saveDialog, openFolder);
    }
};

struct MapExportRequest {
    qint64 mapId = 0;
    QString mapName;
    int background = 1;  // mapBGColor, 1 to 6
    ExportOptions options;
    qint64 currentUser = 0;
    QString userName;
};

inline const QString kBlankMapMsg =
    QStringLiteral("Hmmm... it appears as if this map is yet blank.\rAdd some tiles to download.");
inline const QString kCompileFailedMsg =
    QStringLiteral("There was an issue compiling the image. Please try again.");
inline const QString kSavingMsg = QStringLiteral(
    "The file is saving. Depending on the size of your map, this may take a few minutes. During this time "
    "the "
    "Vellane may be unresponsive.");
QString failedDownloadMsg(const QString& mapName);
QString downloadedMsg(const QString& mapName);

class MapExport {
public:
    explicit MapExport(MapExportContext context);
    const MapExportContext& context() const { return ctx_; }
    ~MapExport();
    MapExport(const MapExport&) = delete;
    MapExport& operator=(const MapExport&) = delete;

    // Called once the map's rows are up to date, with the loading overlay
    // showing its bar; returns at once and ends with a message, or silently
    // after a cancelled save dialog.
    void getDownloadableData(const MapExportRequest& request);
    bool running() const { return run_ != nullptr; }

    // A picture of the map is being saved: from the sync of its rows to
    // every end of the export, whatever its outcome. The auto-lock waits
    // meanwhile.
    bool savingPicture() const { return awaitingRows_ || running(); }
    // The map's rows are syncing for a picture, which follows them.
    void awaitRows() { awaitingRows_ = true; }
    // The rows could not be synced, or the device keeps its storage shut:
    // no picture follows.
    void rowsFailed() { awaitingRows_ = false; }
    // Every end of an export, whatever its outcome (the auto-lock may run
    // again), with the message it showed: empty after a cancelled dialog.
    core::Signal<QString> ended;

    // Work goes in runs of `runLength` steps, as many in a row as fit in
    // `sliceMs` of the clock, then pauses so that the progress bar is
    // drawn; a pause after every run would make the wait mostly pauses.
    int runLength = 100;
    double sliceMs = 12;
    double pauseMs = 5;
    int maxIdlePolls = 1000;

private:
    struct Run;
    void readRows(const std::shared_ptr<Run>& run);
    void prepare(const std::shared_ptr<Run>& run);
    void readExtent(Run& run);
    void placeSquares(const std::shared_ptr<Run>& run, int from);
    void requestArt(const std::shared_ptr<Run>& run, std::size_t from);
    void waitForArt(const std::shared_ptr<Run>& run, int idle, std::size_t seen);
    void drawAndSave(const std::shared_ptr<Run>& run);
    void drawPicture(const std::shared_ptr<Run>& run);
    void awaitEncoding(const std::shared_ptr<Run>& run);
    void save(Run& run, const QByteArray& bytes);
    void raiseLoading();
    void finish(const QString& message);
    bool sliceSpent(double began) const;
    void later(double ms, std::function<void()> step);

    MapExportContext ctx_;
    std::shared_ptr<Run> run_;
    bool awaitingRows_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
