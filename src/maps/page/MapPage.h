#pragma once

// The map page: "map actual" (a map of one's own) and "game actual" (a
// game's map). Its set-up builds a map view of the open map or game, or
// returns to the one built before. The tile tools, the tokens, the games'
// fog and the dice attach themselves to it as extensions.

#include "core/hooks/RequiredHooks.h"
#include "maps/export/MapExport.h"
#include "maps/lock/MapLockDevice.h"
#include "maps/overview/OverviewMap.h"
#include "maps/page/MapFurniture.h"
#include "maps/view/MapView.h"
#include "maps/zoom/MapZoom.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellane::core {
struct PlayState;
}
namespace vellane::shell {
class Shell;
class Tutorials;
}  // namespace vellane::shell
namespace vellane::stage {
class Stage;
}
namespace vellane::storage {
class Database;
}

namespace vellane::maps {

// The options of the signed-in account that the page reads at each build.
struct MapPageOptions {
    bool mapCenterPinOn = true;
    bool dragMomentumOn = true;
    bool useMaskingOn = true;
};

// The rest of the application, as the map page needs it.
struct MapPageContext {
    stage::Stage& stage;
    core::Layers& layers;
    const core::Layout& layout;
    shell::Shell& shell;
    storage::Database& db;
    core::PlayState& state;
    std::function<const tiles::TileCatalogue&()> catalogue;
    tiles::ArtLoader art;
    std::function<qint64()> now;
    tiles::RandomSource random;
    std::function<bool()> isDesktop;
    std::function<MapPageOptions()> options;
    std::function<qint64()> currentUser;
    std::function<QString()> currentUserName;
    // The overview map's colours of the tiles, and the token icons it loads.
    std::function<const std::map<QString, storage::OverviewMark>&()> overviewColours;
    tiles::ArtLoader icons;
    // The first-visit tutorials ("map actual", "game actual", "overview map");
    // none in a run without them.
    shell::Tutorials* tutorials = nullptr;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "MapPageContext", catalogue, art, now, random, isDesktop, options,
                           currentUser, currentUserName, overviewColours, icons);
    }
};

class MapPage {
public:
    explicit MapPage(MapPageContext context);
    ~MapPage();
    MapPage(const MapPage&) = delete;
    MapPage& operator=(const MapPage&) = delete;

    // The view of the page built last, or null.
    const MapPageContext& context() const { return ctx_; }
    MapView* view() { return view_.get(); }
    MapZoom* zoom() { return zoom_.get(); }
    MapFurniture& furniture() { return furniture_; }
    MapLockDevice& lockDevice() { return lock_; }
    OverviewMap& overview() { return overview_; }
    // A drag of the map or its glide is under way (the desktop pointer shows it).
    bool draggingMap() const { return view_ && view_->draggingMap; }

    // What the features on the page (the tile tools, the tokens, the games'
    // fog) act on: a fresh build has drawn its squares (the view is
    // complete); the page shows, freshly built or returned to; a view is
    // about to go (a newer page replaced it, or sign-out).
    core::Signal<MapView&> viewBuilt;
    core::Signal<MapView&> viewShown;
    core::Signal<MapView&> viewDropped;
    // Hooks every new view is built with (drawToken, squareAlpha, ...);
    // features set theirs before the first build.
    MapViewHooks viewHooks;
    // What every view built here announces, for the life of the page; the
    // page's own listeners (rulers, stored pans) come first.
    MapViewSignals viewSignals;
    // The end of every set-up of the page but a zoom step's, which keeps
    // what is in hand.
    core::Signal<> setUpDone;
    // Whether the tile list has a filter chosen (the bar then shows the
    // palette rather than the filters); the tile tools answer.
    std::function<bool()> tileFilterChosen;
    // The page's hooks and those of the parts it owns that the start-up must wire.
    void listUnset(core::UnsetHooks& unset) const;

    // The page table's set-up of both map pages.
    void setUpMapActual();
    // The right bar's way back to the last map or game page.
    void setUpMA();
    void setUpGA();
    void tokenLayerOn(const char* from = "dunno");
    void tokenLayerOff(const char* from = "dunno");

    // The preload, then the page of the open map or game built afresh
    // around its stored centre (a zoom, a jump, a new background).
    void buildOutTheMap();
    // The open map saved as a picture, once its rows are up to date (the
    // export sub-page's three buttons, after the map-row sync).
    void getDownloadableData(ExportOptions options);
    MapExport* mapExport = nullptr;

    // A full page replaced the map: the furniture slides to its off-map form.
    void offMap();
    // Sign-out: the views go and the maps layer is emptied.
    void reset();

private:
    struct Built {
        qint64 mapId = 0, gameId = 0;
        friend bool operator==(const Built&, const Built&) = default;
    };
    Built opened() const;
    bool canReturn() const;
    void readPans();
    void freshBuild();
    void buildView();
    // Every view built here announces through the page's signals.
    void forwardViewSignals(MapView& view);
    void finishBuild();
    void returnToBuiltPage();
    void fadeInMapActual();
    void setMapBB();
    void slideRulersIn(double contentX);
    void fadeOutPageBelow();
    void dropView(std::unique_ptr<MapView> view);
    void makeZoom();
    void listenToWheel();
    int backgroundOf() const;
    AppArea area() const;
    stage::ClipPtr topMapContent() const;

    MapPageContext ctx_;
    MapLockDevice lock_;
    MapFurniture furniture_;
    OverviewMap overview_;
    std::unique_ptr<MapView> view_;
    std::unique_ptr<MapZoom> zoom_;
    // Views whose pages still fade out under the new one.
    std::vector<std::unique_ptr<MapView>> retiring_;
    std::optional<Built> built_;
    bool tokenLayerActive_ = true;
    bool wheelOn_ = false;
    unsigned glassRingPCTknGo_ = 0;
    bool updateGRPCTG_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
