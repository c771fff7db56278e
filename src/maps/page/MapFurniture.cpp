/*
 * Builds the rulers, gears, sextant and glass ring and runs their two-step slide. toggleRulers
 * moves them out and, when that ends, slideIn has the rulers rebuilt and brings the parts back.
 * slides_ numbers the calls, and a callback whose number is out of date does nothing, so the
 * latest call wins. Input blockers go up with the first call and come down when the latest
 * slide-in ends; signals mark the stages in between.
 */
#include "maps/page/MapFurniture.h"

#include "maps/zoom/ZoomSteps.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Tween.h"
#include "shell/Blockers.h"

namespace vellane::maps {

using stage::Ease;
using stage::TweenProperty;

namespace {

constexpr double kFade = 8;  // the page-fade constant
// Resting places inside the gears layer: the x of vGear and the y of hGear.
constexpr double kGearX = 30.5, kGearY = 34.5;

// A clip of the library as the only child of an empty stage layer.
stage::ClipPtr fill(const stage::ClipPtr& layer, const char* className, QPointF at = {}) {
    layer->removeChildren();
    auto clip = stage::ClipLibrary::make(className);
    clip->setPosition(at.x(), at.y());
    layer->addChild(clip);
    return clip;
}

}  // namespace

MapFurniture::MapFurniture(core::Layers& layers, const core::Layout& layout, shell::Blockers& blockers,
                           MapFurnitureHooks hooks)
    : layers_(layers), layout_(layout), blockers_(blockers), hooks_(std::move(hooks)) {
    hRuler_ = fill(layers_.hRuler, "HRuler");
    vRuler_ = fill(layers_.vRuler, "VRuler");
    for (auto* layer : {&layers_.hRuler, &layers_.vRuler}) {
        (*layer)->setMouseEnabled(false);
        (*layer)->setMouseChildren(false);
    }
    // The gears layer holds the two gears themselves.
    gears_ = layers_.gears;
    gears_->removeChildren();
    // toggleRulers and slideIn look the gears up by these names.
    for (const char* name : {"hGear", "vGear"}) {
        auto gear = stage::ClipLibrary::make("RulerGear");
        gear->setName(name);
        gears_->addChild(gear);
    }
    gears_->child("hGear")->setY(kGearY);
    gears_->child("vGear")->setX(kGearX);
    sextant_ = fill(layers_.sextant, "Sextant", {44, 44});
    // The glass ring's art and its hit area lie in one clip, on the layer that takes clicks.
    layers_.glassRing->removeChildren();
    glassRing_ = fill(layers_.glassRingHit, "GlassRing", {150, 150});
    glassRingHit_ = glassRing_->child("glassRingHit");
    // Made last, as it is given the clips built above.
    rulers_ = std::make_unique<MapRulers>(hRuler_, vRuler_, gears_);
}

RulerSlide MapFurniture::offMap() const {
    // An area 1024 wide gives 1324, so the segments reach 300 beyond its width.
    return {.width = layout_.appWidth + 300.0,
            .height = layout_.appHeight + 300.0,
            .x = layout_.appWidth / 2.0 + layout_.leftAlign(),
            .y = layout_.appHeight / 2.0 + layout_.topAlign() - 35,
            .onMap = false,
            .zoom = 1,
            .firstSquare = layout_.widescreenAspect ? MapPoint{-800, -600} : MapPoint{-400, -600}};
}

void MapFurniture::toggleRulers(const RulerSlide& slide) {
    const int mine = ++slides_;
    rulers_->unsetReference();
    // Raised once for a run of overlapping slides, because a slide that is overtaken skips its
    // hitBlockersOff.
    if (!sliding_) blockers_.hitBlockersOn("toggleRulers");
    sliding_ = true;
    const double left = layout_.leftAlign(), top = layout_.topAlign();
    // Both bases are the area's own left and top, so the differences are 0 and the gears go to
    // 30.5 - 40 = -9.5 and 34.5 - 40 = -5.5.
    const double xdiff = vRulerXBase() - left, ydiff = hRulerYBase() - top;
    // Back to the resting places first, so a call that interrupts a slide starts from a known
    // position.
    layers_.vRuler->setX(vRulerXBase());
    layers_.hRuler->setY(hRulerYBase());
    gears_->setPosition(left, top);
    gears_->child("vGear")->setX(kGearX);
    gears_->child("hGear")->setY(kGearY);
    for (const auto& corner : {layers_.sextant, layers_.glassRingHit}) corner->setPosition(left, top);

    const stage::TweenOptions out{.seconds = kFade / 24, .ease = Ease::SineOut};
    auto then = out;
    // The vertical ruler's tween carries the step to slideIn; the horizontal one takes the same 8
    // / 24, a third of a second. slide is copied because this function returns before the callback
    // runs.
    then.onComplete = [this, slide, mine] {
        if (mine == slides_) slideIn(slide);
    };
    stage::tween(layers_.vRuler, {{TweenProperty::X, left - 5}}, then);
    stage::tween(layers_.hRuler, {{TweenProperty::Y, top - 5}}, out);
    if (layers_.toolbar->numChildren() > 0)
        stage::tween(layers_.toolbar, {{TweenProperty::X, left - layers_.toolbar->width()}},
                     {.seconds = kFade / 14, .ease = Ease::SineOut});
    stage::tween(gears_->child("vGear"), {{TweenProperty::X, kGearX - xdiff - 40}}, out);
    stage::tween(gears_->child("hGear"), {{TweenProperty::Y, kGearY - ydiff - 40}}, out);
    stage::tween(layers_.glassRingHit, {{TweenProperty::X, left - 26}, {TweenProperty::Y, top - 26}}, out);
    stage::tween(layers_.sextant, {{TweenProperty::X, left - 55}, {TweenProperty::Y, top - 55}}, out);
    slidingOut.notify(xdiff, ydiff);
}

void MapFurniture::slideIn(const RulerSlide& slide) {
    if (slide.onMap) outOnMap.notify();
    const bool toolbar = slide.onMap && hooks_.toolbarOnMap && hooks_.toolbarOnMap();
    layers_.toolbar->setVisible(toolbar);
    toolbarShown.notify(toolbar);
    rulers_->rebuild(slide.width, slide.height, {slide.x, slide.y}, slide.onMap ? slide.zoom : 1,
                     slide.firstSquare);

    const double left = layout_.leftAlign(), top = layout_.topAlign();
    const stage::TweenOptions in{.seconds = 12 / 24.0, .ease = Ease::SineIn};
    auto then = in;
    const int mine = slides_;
    then.onComplete = [this, onMap = slide.onMap, mine] {
        // An overtaken slide leaves sliding_ true and the blockers up, as the newer one is still
        // moving and clears both at its end.
        if (mine != slides_) return;
        sliding_ = false;
        slidIn.notify(onMap);
        blockers_.hitBlockersOff("toggleRulers");
    };
    if (toolbar)
        stage::tween(layers_.toolbar, {{TweenProperty::X, left + 4}},
                     {.seconds = 12 / 14.0, .ease = Ease::SineIn});
    // The sextant and the glass ring act only on a map; elsewhere they would
    // cover the corner of a page's content, so they stay out.
    for (const auto& corner : {layers_.sextant, layers_.glassRingHit}) corner->setVisible(slide.onMap);
    stage::tween(layers_.vRuler, {{TweenProperty::X, vRulerXBase()}}, then);
    stage::tween(layers_.hRuler, {{TweenProperty::Y, hRulerYBase()}}, in);
    stage::tween(gears_->child("vGear"), {{TweenProperty::X, kGearX}}, in);
    stage::tween(gears_->child("hGear"), {{TweenProperty::Y, kGearY}}, in);
    for (const auto& corner : {layers_.sextant, layers_.glassRingHit})
        stage::tween(corner, {{TweenProperty::X, left}, {TweenProperty::Y, top}}, in);
    slidingIn.notify(slide.engageLock);
    // A sextant without a zoomRing is left as it is; off the map the ring turns to its place for
    // zoom 1.
    if (auto ring = sextant_->find("zoomRing"))
        ring->setRotation(zoomRingRotation(slide.onMap ? slide.zoom : 1));
}

}  // namespace vellane::maps
