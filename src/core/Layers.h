#pragma once

#include "platform/stage/Clip.h"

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

// The invisible lock covers the whole area; after every layout pass.
void placeInvisilock(const Layers& layers, const Layout& layout);

}  // namespace vellane::core
