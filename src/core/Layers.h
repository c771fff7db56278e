#pragma once

#include "platform/stage/Clip.h"

#include <string_view>

namespace vellane::core {

// The clips that the application object holds on the stage, bottom first,
// found once in the AppStage clip by their names.
struct Layers {
    stage::ClipPtr app;  // the AppStage clip itself
    stage::ClipPtr pages, maps, toolbar, chatHolder, sextant, glassRing, glassRingHit, hRuler, vRuler, gears;
    stage::ClipPtr frame, topShadow, leftShadow, fowOverlay, tokenDragHolder;
    stage::ClipPtr pagesBlockerHolder, lockPageHolder, loadingHolder, bottomBar, rightBar;
    stage::ClipPtr rbBlocker, invisilock, inAppAlert, chrome;
    stage::TextFieldPtr loadingOffDebug, currentEnv;

    // Finds every layer in a fresh AppStage clip; a missing one throws, naming it.
    static Layers from(const stage::ClipPtr& app);
};

struct Layout;
class ListenerRegistry;

// The invisible lock covers the whole area; after every layout pass.
void placeInvisilock(const Layers& layers, const Layout& layout);

// The maps layer always holds a blank back page at its bottom, of the
// portrait or the widescreen kind as the layout is; each layout pass
// replaces it. The map pages lie above it.
inline constexpr std::string_view mapBackPageName = "mapBackPage";
void placeMapBackPage(const Layers& layers, const Layout& layout, ListenerRegistry& registry);
bool isMapBackPage(const stage::DisplayObject& child);

}  // namespace vellane::core
