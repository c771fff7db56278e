/*
 * Two drags are handled here: the whole bar moving up and down by its handle, and a wide strip
 * moving sideways inside it. In both, the press starts a timer and a mouse-up listener on the
 * stage, the timer follows the pointer, and the release stops both and settles the position. A
 * strip goes from downBB through stripTick to stripRelease and checkBBEdges, with glideStep moving
 * it on after a flick. Blockers raised for a drag have to be lowered again once it settles.
 */
#include "shell/BottomBarMotion.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Timer.h"
#include "platform/stage/Tween.h"
#include "shell/Blockers.h"
#include "shell/BottomBar.h"
#include "shell/ShellContext.h"

#include <cmath>

namespace vellane::shell {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {
constexpr double kDragBuffer = 5;
constexpr double kPastEnd = 25;
constexpr double kPullOut = 135;  // the pointer this far above the bar's foot pulls an item out
void run(const std::function<void()>& f) {
    if (f) f();
}
}  // namespace

BottomBarMotion::BottomBarMotion(ShellContext& context, Blockers& blockers, BottomBar& bar)
    : ctx_(context),
      blockers_(blockers),
      bar_(bar),
      dragTimer_(std::make_unique<stage::Timer>(5)),
      stripTimer_(std::make_unique<stage::Timer>(5)),
      glide_([this](double step) { glideStep(step); }) {
    dragTimer_->addEventListener(EventType::Timer, [this] { bbDragTimer(); });
    stripTimer_->addEventListener(EventType::Timer, [this] { stripTick(); });
}

BottomBarMotion::~BottomBarMotion() {
    auto& reg = ctx_.registry;
    // Either drag may still be under way here, with its handler on the stage pointing at this
    // object.
    reg.removeEL(ctx_.stage, EventType::MouseUp, Handler(this, &BottomBarMotion::bbDragOff));
    reg.removeEL(ctx_.stage, EventType::MouseUp, Handler(this, &BottomBarMotion::stripRelease));
}

void BottomBarMotion::build() {
    ctx_.registry.addEL(bar_.clip()->child("grab"), EventType::MouseDown,
                        Handler(this, &BottomBarMotion::bbDragOn), "bbDragOn");
}

double BottomBarMotion::bbOpenPos() const {
    return std::round(ctx_.layout.bottomAlign());
}

void BottomBarMotion::slideTo(double y) {
    auto layer = ctx_.layers.bottomBar;
    if (layer->y() == y) return;
    // The time follows the distance, so the speed is the same for each slide: the full 95 takes
    // 0.25 * 95 / 47.5 = 0.5 seconds, and half of it 0.25.
    const double seconds = bbMaxTweenTime * std::abs(y - layer->y()) / (bbCloseBuffer / 2);
    stage::tween(layer, {{TweenProperty::Y, y}}, {.seconds = seconds, .ease = stage::Ease::SineOut});
}

void BottomBarMotion::bottomBarOpen() {
    slideTo(bbOpenPos());
}

void BottomBarMotion::bottomBarClose() {
    slideTo(bbClosePos());
}

void BottomBarMotion::bbDragOn() {
    auto layer = ctx_.layers.bottomBar;
    // Only from rest: a press while the bar slides starts nothing, nor one
    // during a drag whose release never came.
    if (draggingBBar_ || (layer->y() != bbOpenPos() && layer->y() != bbClosePos())) return;
    blockers_.hitBlockersOn("bbDragOn");
    draggingBBar_ = true;
    // Keeps the bar at a fixed distance from the pointer: pressed at 620 with the bar at 600 the
    // offset is 20, so a pointer at 650 puts the bar at 630.
    bbDragOffset_ = ctx_.layers.app->mousePosition().y() - layer->y();
    dragTimer_->start();
    ctx_.registry.addEL(ctx_.stage, EventType::MouseUp, Handler(this, &BottomBarMotion::bbDragOff),
                        "bbDragOff");
}

void BottomBarMotion::bbDragTimer() {
    const double y = ctx_.layers.app->mousePosition().y() - bbDragOffset_;
    ctx_.layers.bottomBar->setY(std::clamp(y, bbOpenPos(), bbClosePos()));
}

void BottomBarMotion::bbDragOff() {
    if (!draggingBBar_) return;
    blockers_.hitBlockersOff("bbDragOff");
    dragTimer_->stop();
    ctx_.registry.removeEL(ctx_.stage, EventType::MouseUp, Handler(this, &BottomBarMotion::bbDragOff));
    const double y = ctx_.layers.bottomBar->y();
    if (y > bbOpenPos() && y < bbClosePos()) {
        // The nearer end wins. Open at 600 and closed at 695, the middle is 647.5: let go at 640
        // the bar opens, at 650 it closes. Exactly on an end it needs no slide.
        if (y < bbOpenPos() + bbCloseBuffer / 2)
            bottomBarOpen();
        else
            bottomBarClose();
    }
    draggingBBar_ = false;
}

double BottomBarMotion::bbMinX() const {
    // The strip may go left by as much as it is wider than the area: from 0, a strip of 1500 in an
    // area of 1000 stops at -500.
    return strip_ ? bbInitialX - strip_->width() + ctx_.layout.appWidth : bbInitialX;
}

double BottomBarMotion::pointerXInBar() const {
    return bar_.clip()->mousePosition().x();
}

void BottomBarMotion::downBB(const stage::ClipPtr& strip, StripHooks hooks) {
    glide_.press(strip->x());
    strip_ = strip;
    hooks_ = std::move(hooks);
    initialDragOffset_ = offset_ = pointerXInBar() - strip->x();
    // In an area of 1000 a strip of 985 stays put and one of 986 drags. The glide, strip_ and
    // hooks_ have already been given the new press by then.
    if (strip->width() <= ctx_.layout.appWidth - 15.0) return;
    draggingBB_ = false;
    stripTimer_->start();
    ctx_.registry.addEL(ctx_.stage, EventType::MouseUp, Handler(this, &BottomBarMotion::stripRelease),
                        "dragBBOff");
    run(hooks_.checkBBChildren);
}

void BottomBarMotion::stripTick() {
    if (!strip_) return;
    const double pointer = pointerXInBar();
    if (!draggingBB_) {
        // A movement of up to 5 either way still counts as a tap.
        if (std::abs((pointer - strip_->x()) - initialDragOffset_) <= kDragBuffer) return;
        if (hooks_.holdingToken && hooks_.holdingToken()) return;
        draggingBB_ = true;
    }
    run(hooks_.stopEraseTimer);
    if (!stripHeld_) {
        blockers_.hitBlockersOn("dragBB");
        stripHeld_ = true;
    }
    const double x = std::clamp(pointer - offset_, bbMinX() - kPastEnd, bbInitialX + kPastEnd);
    strip_->setX(x);
    // Measured again after the clamp, so that a strip stopped 25 past its end follows at once when
    // the pointer turns back, without first making up the distance overshot.
    offset_ = pointer - x;
    glide_.dragged(x);
    if (ctx_.layers.app->mousePosition().y() < ctx_.layout.bottomAlign() - kPullOut) {
        // An item is being pulled out: the strip stays where it is.
        stripTimer_->stop();
        glide_.forgetMoves();
    }
    run(hooks_.checkBBChildren);
}

void BottomBarMotion::stripRelease() {
    ctx_.registry.removeEL(ctx_.stage, EventType::MouseUp, Handler(this, &BottomBarMotion::stripRelease));
    if (!strip_) return;
    // Has to come before checkBBEdges, which stops the glide again if the strip was let go beyond
    // an end.
    glide_.release(strip_->x());
    stripTimer_->stop();
    draggingBB_ = false;
    checkBBEdges(true);
    if (hooks_.settled) hooks_.settled(strip_->x());
}

void BottomBarMotion::glideStep(double step) {
    if (!strip_) return;
    strip_->setX(strip_->x() + step);
    if (hooks_.settled) hooks_.settled(strip_->x());
    checkBBEdges(false);
}

void BottomBarMotion::lowerStripHold() {
    // The flag pairs each raise with one lowering: a press that never became a drag raised nothing
    // and lowers nothing.
    if (!stripHeld_) return;
    stripHeld_ = false;
    blockers_.hitBlockersOff("checkBBEdges");
}

// Needs strip_ set, which both callers check. With ends at 0 and -500, an x of 20 springs to 0,
// -510 to -500, and -200 stays. After a release the blockers stay up until the spring ends; a
// glide passes false because they are not its to lower.
void BottomBarMotion::checkBBEdges(bool fromRelease) {
    run(hooks_.checkBBChildren);
    const double x = strip_->x();
    const double target = x > bbInitialX ? bbInitialX : x < bbMinX() ? bbMinX() : x;
    if (target == x) {
        if (fromRelease) lowerStripHold();
        return;
    }
    glide_.stop();
    std::weak_ptr<bool> alive = alive_;
    auto strip = strip_;
    stage::tween(strip, {{TweenProperty::X, target}},
                 {.seconds = 0.25, .ease = stage::Ease::SineOut, .onComplete = [this, alive, fromRelease] {
                      if (alive.expired()) return;
                      run(hooks_.checkBBChildren);
                      if (fromRelease) lowerStripHold();
                  }});
}

}  // namespace vellane::shell
