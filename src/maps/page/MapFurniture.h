#pragma once

// The furniture in the map's upper left corner: both rulers with their
// gears, the sextant and the glass ring. Whenever a map page is built or
// left, it all slides out, the ruler segments are numbered for the new page
// and it slides back in (`toggleRulers`).

#include "core/Layers.h"
#include "core/Layout.h"
#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "maps/rulers/MapRulers.h"
#include "platform/stage/Clip.h"

#include <functional>
#include <memory>

namespace vellane::shell {
class Blockers;
}

namespace vellane::maps {

struct RulerSlide {
    double width = 0;  // map units the segments reach
    double height = 0;
    double x = 0;  // the inner strips' place, stage units
    double y = 0;
    bool onMap = false;
    int zoom = 1;
    MapPoint firstSquare{-400, -600};
    bool engageLock = false;
};

struct MapFurnitureHooks {
    // Whether the map editor's toolbar shows on the map.
    std::function<bool()> toolbarOnMap;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "MapFurnitureHooks", toolbarOnMap);
    }
};

class MapFurniture {
public:
    MapFurniture(core::Layers& layers, const core::Layout& layout, shell::Blockers& blockers,
                 MapFurnitureHooks hooks = {});

    // Off the map, as at start-up and whenever a full page replaces the map.
    RulerSlide offMap() const;
    void toggleRulers(const RulerSlide& slide);

    // The slide-out begins, by the rulers' distances from the area's edges
    // (the map lock device's prongs follow them out).
    core::Signal<double, double> slidingOut;
    // The slide-out has ended on a map, before the segments are numbered again.
    core::Signal<> outOnMap;
    // The map editor's toolbar shows with this slide-in, or not.
    core::Signal<bool> toolbarShown;
    // The slide-in begins; held, the lock device's prongs go to their engaged places.
    core::Signal<bool> slidingIn;
    // The slide-in has ended: on a map the zoom and glass-ring clicks listen again.
    core::Signal<bool> slidIn;

    MapRulers& rulers() { return *rulers_; }
    // The parts that own the toolbar set its hooks at start-up.
    MapFurnitureHooks& hooks() { return hooks_; }
    const MapFurnitureHooks& hooks() const { return hooks_; }
    const stage::ClipPtr& sextant() const { return sextant_; }
    const stage::ClipPtr& glassRingHit() const { return glassRingHit_; }

private:
    void slideIn(const RulerSlide& slide);
    double vRulerXBase() const { return layout_.leftAlign(); }
    double hRulerYBase() const { return layout_.topAlign(); }

    core::Layers& layers_;
    const core::Layout& layout_;
    shell::Blockers& blockers_;
    MapFurnitureHooks hooks_;
    stage::ClipPtr hRuler_, vRuler_, gears_, sextant_, glassRing_, glassRingHit_;
    std::unique_ptr<MapRulers> rulers_;
    int slides_ = 0;        // a newer slide takes over from one under way
    bool sliding_ = false;  // its input blockers are up
};

}  // namespace vellane::maps
