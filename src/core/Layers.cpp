/*
 * Collects the application's named clips into one struct and places two of them that depend on the
 * layout: the invisible lock and the map's back page. Layers::from must run first, since both
 * placing functions work through the pointers it found. They read the area's size and edges from
 * Layout, so they have to run again whenever that changes.
 */
#include "core/Layers.h"

#include "core/Layout.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"

namespace vellane::core {

Layers Layers::from(const stage::ClipPtr& app) {
    Layers l;
    l.app = app;
    // The names must match the children of the AppStage clip exactly; they are the only link
    // between the two.
    const auto c = [&](const char* name) { return app->child(name); };
    l.pages = c("pages");
    l.maps = c("maps");
    l.toolbar = c("toolbar");
    l.chatHolder = c("chatHolder");
    l.sextant = c("sextant");
    l.glassRing = c("glassRing");
    l.glassRingHit = c("glassRingHit");
    l.hRuler = c("hRuler");
    l.vRuler = c("vRuler");
    l.gears = c("gears");
    l.frame = c("frame");
    l.topShadow = c("topShadow");
    l.leftShadow = c("leftShadow");
    l.fowOverlay = c("fowOverlay");
    l.tokenDragHolder = c("tokenDragHolder");
    l.pagesBlockerHolder = c("pagesBlockerHolder");
    l.lockPageHolder = c("lockPageHolder");
    l.loadingHolder = c("loadingHolder");
    l.bottomBar = c("bottomBar");
    l.rightBar = c("rightBar");
    l.rbBlocker = c("rbBlocker");
    l.invisilock = c("invisilock");
    l.inAppAlert = c("inAppAlert");
    l.chrome = c("chrome");
    l.loadingOffDebug = app->field("loadingOff_debug");
    l.currentEnv = app->field("currentEnv");
    return l;
}

void placeInvisilock(const Layers& layers, const Layout& layout) {
    auto lock = layers.invisilock;
    // Alpha 0 makes the lock transparent but leaves its visible flag as it was, so a layout pass
    // neither raises nor lowers it.
    lock->setAlpha(0);
    lock->setWidth(layout.appWidth);
    lock->setHeight(layout.appHeight);
    lock->setPosition(layout.leftAlign(), layout.topAlign());
}

bool isMapBackPage(const stage::DisplayObject& child) {
    return child.name() == mapBackPageName;
}

void placeMapBackPage(const Layers& layers, const Layout& layout, ListenerRegistry& registry) {
    auto& maps = *layers.maps;
    // The name check keeps a map page at the bottom from being removed when no back page has been
    // placed yet.
    if (maps.numChildren() > 0 && isMapBackPage(*maps.childAt(0))) registry.killChild(maps.childAt(0));
    stage::ClipPtr page;
    if (layout.widescreenAspect) {
        page = stage::ClipLibrary::make("Blank_ws");
        page->setWidth(layout.appWidth);
        page->setHeight(layout.appHeight);
        // The picture inside is moved to the clip's own origin, so that placing the clip at the
        // area's corner places the picture there too.
        if (page->numChildren() > 0) page->childAt(0)->setPosition(0, 0);
        page->setPosition(layout.leftAlign(), layout.topAlign());
    } else {
        // Drawn on the design page like every page, shown at its scale.
        page = stage::ClipLibrary::make("Blank_pg");
        page->setScale(Layout::appResizer);
    }
    // The next pass recognises the page by this name; without it, back pages would pile up.
    page->setName(std::string(mapBackPageName));
    // Presses belong to the map above it.
    page->setMouseEnabled(false);
    page->setMouseChildren(false);
    // Index 0 puts it beneath the map pages already in the layer.
    maps.addChildAt(page, 0);
}

}  // namespace vellane::core
