/*
 * Raises and lowers sets of HitArea clips that lie over the pages, the bars that have been built
 * and the zoom control. No separate count is kept: the blockers in the layers are the state, and
 * lowering a set removes one child of the given name from each holder. A hold ties a set to a
 * shared flag, so that either its owner or releaseHolds can lower it, but not both.
 */
#include "shell/Blockers.h"

#include "core/Layers.h"
#include "core/Layout.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"

namespace vellane::shell {

namespace {
constexpr double kZoomBlockerSize = 125;

// The parchment of a bar, when the bar has been built into its layer.
stage::ClipPtr parchmentOf(const stage::ClipPtr& barLayer) {
    // A bar not built yet gives null, and makeBarBlockers then leaves it out.
    if (barLayer->numChildren() == 0) return nullptr;
    auto bar = std::dynamic_pointer_cast<stage::Clip>(barLayer->childAt(0));
    if (!bar) return nullptr;
    auto found = std::dynamic_pointer_cast<stage::Clip>(bar->find("parchment"));
    return found;
}
}  // namespace

stage::ClipPtr Blockers::makeBlocker(const std::string& name, double alpha) const {
    auto blocker = stage::ClipLibrary::make("HitArea");
    blocker->setName(name);
    // In devMode the given alpha is ignored and every blocker shows at 0.2.
    blocker->setAlpha(devMode ? 0.2 : alpha);
    return blocker;
}

void Blockers::hitBlockersOn(const char*) {
    auto blocker = makeBlocker("blocker", 0);
    // The size comes from the pages, else from the maps, else from the layout's application area.
    double w = layers_.pages->width();
    double h = layers_.pages->height();
    if (w <= 0) {
        // The map pages, not the blank page that lies under them.
        QRectF maps;
        for (const auto& child : layers_.maps->children())
            if (!core::isMapBackPage(*child)) maps |= child->boundsInParent();
        w = maps.width();
        h = maps.height();
    }
    // An empty layer still has the whole application area to guard.
    if (w <= 0 || h <= 0) {
        w = layout_.appWidth;
        h = layout_.appHeight;
    }
    blocker->setWidth(w);
    blocker->setHeight(h);
    blocker->setPosition(layout_.leftAlign(), layout_.topAlign());
    layers_.pagesBlockerHolder->addChild(blocker);
    makeBarBlockers(0, "blocker");
}

// A blocker on a bar is measured in that bar's layer and added there, so it moves with the layer.
// The zoom blocker goes into the app layer whether or not the bars exist.
void Blockers::makeBarBlockers(double alpha, const std::string& name) {
    if (auto parchment = parchmentOf(layers_.rightBar)) {
        auto rb = makeBlocker(name, alpha);
        const QRectF area = parchment->bounds(layers_.rightBar.get());
        rb->setWidth(area.width());
        rb->setHeight(area.height());
        rb->setPosition(area.x(), area.y());
        layers_.rightBar->addChild(rb);
    }
    if (auto parchment = parchmentOf(layers_.bottomBar)) {
        auto bb = makeBlocker(name, alpha);
        const QRectF area = parchment->bounds(layers_.bottomBar.get());
        bb->setWidth(area.width());
        bb->setHeight(area.height());
        bb->setPosition(layout_.leftAlign(), area.y());
        layers_.bottomBar->addChild(bb);
    }
    auto zoom = makeBlocker(name, alpha);
    zoom->setWidth(kZoomBlockerSize);
    zoom->setHeight(kZoomBlockerSize);
    zoom->setPosition(layers_.sextant->x(), layers_.sextant->y());
    layers_.app->addChild(zoom);
}

void Blockers::killFirstNamed(const stage::ClipPtr& holder, const std::string& name) {
    for (const auto& child : holder->children()) {
        if (child->name() == name) {
            registry_.killChild(child);
            // Stops at the first match: one call lowers one set and leaves nested ones up, and the
            // child list must not be walked further after a removal.
            return;
        }
    }
}

void Blockers::hitBlockersOff(const char*) {
    killFirstNamed(layers_.pagesBlockerHolder, "blocker");
    killBarBlockers("blocker");
}

void Blockers::killBarBlockers(const std::string& name) {
    killFirstNamed(layers_.rightBar, name);
    killFirstNamed(layers_.bottomBar, name);
    killFirstNamed(layers_.app, name);
}

// The caller has to keep the returned hold, because holds_ has only a weak pointer to it and
// dropping the last copy lowers nothing.
Blockers::Hold Blockers::hold(const char* from) {
    hitBlockersOn(from);
    auto held = std::make_shared<bool>(true);
    holds_.push_back(held);
    return held;
}

void Blockers::release(const Hold& held) {
    // A second release, or one after releaseHolds, finds the flag false and does nothing, so it
    // cannot take down another caller's set.
    if (!held || !*held) return;
    *held = false;
    hitBlockersOff("release");
}

void Blockers::releaseHolds() {
    // The list is moved out first, so the loop does not depend on holds_ while sets are being
    // lowered.
    auto holds = std::move(holds_);
    holds_.clear();
    for (const auto& weak : holds)
        if (auto held = weak.lock()) release(held);
}

// Counts page blockers only; bar blockers made on their own do not show here.
int Blockers::depth() const {
    int n = 0;
    for (const auto& child : layers_.pagesBlockerHolder->children()) n += child->name() == "blocker";
    return n;
}

}  // namespace vellane::shell
