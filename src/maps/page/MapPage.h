#pragma once

// The map page: "map actual" (a map of one's own) and "game actual" (a
// game's map). Its set-up builds a map view of the open map or game, or
// returns to the one built before. The tile tools, the tokens, the games'
// fog and the dice attach themselves to it as extensions.

#include "maps/view/MapView.h"

#include <functional>
#include <memory>
#include <vector>

namespace vellane::maps {

// What a feature does on the map page.
struct MapPageExtension {
    // A fresh build has drawn its squares (the view is complete).
    std::function<void(MapView&)> built;
    // The page shows, freshly built or returned to.
    std::function<void(MapView&)> shown;
    // The view is about to go (a newer page replaced it, or sign-out).
    std::function<void(MapView&)> dropped;
};

class MapPage {
public:
    // The view of the page built last, or null.
    MapView* view();

    // Features register once at start-up.
    void addExtension(MapPageExtension extension) { extensions_.push_back(std::move(extension)); }
    // Hooks every new view is built with (drawToken, squareAlpha, ...);
    // features set theirs before the first build.
    MapViewHooks viewHooks;

    // The page table's set-up of both map pages.
    void setUpMapActual();
    // The right bar's way back to the last map or game page.
    void setUpMA();
    void setUpGA();
    void tokenLayerOn(const char* from = "dunno");
    void tokenLayerOff(const char* from = "dunno");

private:
    std::vector<MapPageExtension> extensions_;
};

}  // namespace vellane::maps
