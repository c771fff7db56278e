#pragma once

// The shared catalogue, refreshed at every start: the build check, the tile
// list, the tiles' overview marks and the token icons, then the first icon
// images. Each step starts when the previous one has ended. An answer that is
// an error or does not parse changes nothing, and every step moves on once.

#include "core/hooks/RequiredHooks.h"
#include "net/ServiceCall.h"
#include "storage/Database.h"
#include "storage/records/CatalogueEntries.h"

#include <QtCore/QObject>

#include <map>
#include <memory>

namespace vellane::net {

// The dictionaries that the maps, tiles and tokens read for the whole run.
struct Catalogue {
    std::map<QString, storage::TileEntry> tiles;
    std::map<QString, double> tileDict;  // tile name to its blobZ
    QStringList hasDiagonal{"cracked-square", "stone-wall"};
    QStringList hasDoor;
    QStringList hasWindow;
    std::map<QString, storage::OverviewMark> ovmTileDict;
    bool outdatedBuild = false;
    QString downloadNewAppURL;
    int tilMax = 0;
    int bbIconsPageSize = 0;
};

struct CatalogueHooks {
    ServiceSend send;
    QString versionNumber;
    QString deviceOS;
    QString storageRoot;  // ends in "/", behind the environment's prefix
    std::function<void(double)> introProgress;
    std::function<void()> startAppAnimation;  // the intro's end, for an outdated build
    // The build is outdated; called again with the download address once the service gives it.
    std::function<void(const QString& downloadURL)> buildOutdated;
    std::function<int()> iconPageSize;
    // Brings the named images into memory and calls back, once, when they are
    // there or the wait has stalled.
    std::function<void(const QStringList&, std::function<void()>)> preload;
    std::function<void()> handOver;  // the shortcut file, then the intro's end

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "CatalogueHooks", send, introProgress, startAppAnimation, buildOutdated,
                           iconPageSize, preload, handOver);
    }
};

class CatalogueSync : public QObject {
    Q_OBJECT
public:
    CatalogueSync(storage::Database& db, CatalogueHooks hooks, QObject* parent = nullptr);
    ~CatalogueSync() override;

    void populateTileLists();
    const Catalogue& catalogue() const { return catalogue_; }
    const CatalogueHooks& hooks() const { return hooks_; }

    static constexpr int kPauseEvery = 15;
    static QStringList tileImages(const storage::TileEntry& entry);
    static QStringList iconImages(const QString& fileName);

private:
    struct Run;
    void setUpTileTable();
    void checkVersion(const std::shared_ptr<Run>& run);
    void fetchTiles(const std::shared_ptr<Run>& run);
    void tileStep(const std::shared_ptr<Run>& run);
    void handleTile(const std::shared_ptr<Run>& run, const storage::TileEntry& entry);
    void getTileColours(const std::shared_ptr<Run>& run);
    void populateTokenIconLists(const std::shared_ptr<Run>& run);
    void iconStep(const std::shared_ptr<Run>& run);
    void withdrawIcons(const std::shared_ptr<Run>& run);
    void initialTknPreload(const std::shared_ptr<Run>& run);

    storage::Database& db_;
    CatalogueHooks hooks_;
    Catalogue catalogue_;
};

}  // namespace vellane::net
