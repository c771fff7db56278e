#pragma once

// The zoom of the map view: the sextant's two buttons and ring, the mouse
// wheel, the hold that opens the overview map, and the glass ring that
// brings the view home. A zoom stores the level and builds the view again
// around the stored centre; it never scales the built view.

#include "maps/view/MapView.h"
#include "maps/zoom/ZoomSteps.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Handler.h"
#include "platform/stage/Timer.h"

#include <functional>
#include <memory>
#include <optional>

namespace vellane::maps {

struct MapZoomHooks {
    std::function<bool()> loadingIsOn;
    std::function<void()> loadingOn;  // a tip, at half alpha
    // A refusal while the map lock device holds the map ("zoom in or out", "move the map").
    std::function<void(const QString& words)> lockedOops;
    // The modal overlay that collects a wheel gesture, and its "zoomTxt".
    std::function<void()> wheelOverlayOn;
    std::function<void(const QString& text)> wheelText;
    std::function<void()> wheelOverlayOff;
    std::function<void()> openOverview;
    std::function<void()> blockersOn, blockersOff;
    // Builds the map page again; by default the view rebuilds itself.
    std::function<void(int zoom, MapPoint pan)> rebuild;
};

struct MapZoomOptions {
    stage::ClipPtr sextant;  // children zoomIn, zoomOut, zoomRing, hit
    stage::ClipPtr glassRingHit;
    bool player = false;  // a player in a game: the glass ring visits own tokens
    qint64 currentUser = 0;
    std::function<qint64()> now;
};

class MapZoom {
public:
    MapZoom(MapView& view, storage::Database& db, MapZoomOptions options, MapZoomHooks hooks = {});
    ~MapZoom();
    MapZoom(const MapZoom&) = delete;
    MapZoom& operator=(const MapZoom&) = delete;

    // Listens for the zoom and glass-ring clicks (once the rulers are in).
    void arm();
    // Stops listening for them (off the map).
    void disarm();
    void attach(stage::Stage& stage);

    void mapZoomIn();
    void mapZoomOut();
    void wheelZoom(int delta);
    void sztDone();
    void clickGlassRing();

    bool zooming = false;
    bool scrollingZoom = false;
    int newZoom = 1;
    unsigned glassRingPCTknGo = 0;
    bool updateGRPCTG = false;

private:
    void step(int to);
    void store(const std::vector<storage::Assignment>& set);
    void listenForClicks(bool on);
    void downSextant();
    void sextantHoldOff();
    void heldSextant();
    void upSextant();
    void rebuild(int zoom, MapPoint pan);

    MapView& view_;
    storage::Database& db_;
    MapZoomOptions options_;
    MapZoomHooks hooks_;
    std::unique_ptr<stage::Timer> scrollZoomTimer_;
    std::unique_ptr<stage::Timer> holdSextantTimer_;
    stage::Stage* stage_ = nullptr;
    bool clicksOn_ = false;
    bool glassOn_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
