#pragma once

// The zoom of the map view: the sextant's two buttons and ring, the mouse
// wheel, the hold that opens the overview map, and the glass ring that
// brings the view home. A zoom stores the level and builds the view again
// around the stored centre; it never scales the built view.

#include "core/hooks/Signal.h"
#include "maps/view/MapView.h"
#include "maps/zoom/ZoomSteps.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Handler.h"
#include "platform/stage/Timer.h"

#include <functional>
#include <memory>
#include <optional>

namespace vellane::maps {

struct MapZoomOptions {
    stage::ClipPtr sextant;  // children zoomIn, zoomOut, zoomRing, hit
    stage::ClipPtr glassRingHit;
    bool player = false;  // a player in a game: the glass ring visits own tokens
    qint64 currentUser = 0;
    std::function<qint64()> now;
    // A loading overlay is up: the wheel does nothing.
    std::function<bool()> loadingIsOn;
};

class MapZoom {
public:
    MapZoom(MapView& view, storage::Database& db, MapZoomOptions options);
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

    // A zoom or move refused while the map lock device holds the map
    // ("zoom in or out", "move the map").
    core::Signal<QString> refused;
    // A step to a new level begins (its ring turns before the level is stored).
    core::Signal<> stepping;
    // A wheel gesture begins, reaches a level (its percentage) and ends where it began.
    core::Signal<> wheelStarted;
    core::Signal<QString> wheelLevel;
    core::Signal<> wheelEndedUnchanged;
    // The sextant was held (the overview map's gesture), and then let go.
    core::Signal<> held;
    core::Signal<> letGo;
    // A level and centre chosen and stored: the view is built again at them.
    core::Signal<int, MapPoint> chosen;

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
    std::unique_ptr<stage::Timer> scrollZoomTimer_;
    std::unique_ptr<stage::Timer> holdSextantTimer_;
    stage::Stage* stage_ = nullptr;
    bool clicksOn_ = false;
    bool glassOn_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
