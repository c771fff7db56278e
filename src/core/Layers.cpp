#include "core/Layers.h"

#include "core/Layout.h"
#include "platform/stage/TextField.h"

namespace vellane::core {

Layers Layers::from(const stage::ClipPtr& app) {
    Layers l;
    l.app = app;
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
    lock->setAlpha(0);
    lock->setWidth(layout.appWidth);
    lock->setHeight(layout.appHeight);
    lock->setPosition(layout.leftAlign(), layout.topAlign());
}

}  // namespace vellane::core
