#include "shell/RightBar.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Timer.h"
#include "platform/stage/Tween.h"
#include "shell/Blockers.h"

#include <cmath>

namespace vellane::shell {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

RightBar::RightBar(ShellContext& context, Blockers& blockers)
    : ctx_(context), blockers_(blockers), dragTimer_(std::make_unique<stage::Timer>(5)) {
    dragTimer_->addEventListener(EventType::Timer, [this] { rbDragTimer(); });
}

RightBar::~RightBar() = default;

void RightBar::build() {
    bar_ = stage::ClipLibrary::make("RightBar");
    bar_->setName("bar");
    ctx_.layers.rightBar->addChild(bar_);
    for (const char* name : {"rbShadow", "variableTop", "variableBottom", "rbMain"}) {
        bar_->child(name)->setMouseEnabled(false);
        bar_->child(name)->setMouseChildren(false);
    }
    placeFrame();
    ctx_.layers.rightBar->setX(rbClosePos());
}

void RightBar::placeFrame() {
    const auto& l = ctx_.layout;
    auto& layer = *ctx_.layers.rightBar;
    openPos_ = std::round(l.rightAlign() - 8);
    bar_->child("variableTop")->setY(l.topAlign());
    bar_->child("variableBottom")->setY(l.bottomAlign());
    bar_->child("rbMain")->setY(l.topAlign() + 0.465 * l.appHeight - 60);
    bar_->child("grab")->setY(l.topAlign() + 0.465 * l.appHeight - 52);
    auto parchment = bar_->child("parchment");
    parchment->setY(l.topAlign());
    parchment->child("bg")->setHeight(l.appHeight);
    layer.setX(rbOpenNow_ ? openPos_ : rbClosePos());
}

void RightBar::setUpRbIcons() {
    auto parchment = bar_->child("parchment");
    if (auto old = parchment->find("rb")) ctx_.registry.killChild(old);
    auto holder = stage::Clip::make("rb");
    holder->setY(38);
    parchment->addChild(holder);
    double y = 0;
    for (const auto& entry : rbIcons) {
        auto icon = stage::ClipLibrary::make(entry.icon.toStdString());
        icon->setName(entry.icon.toStdString());
        icon->setY(y);
        y += 100;
        holder->addChild(icon);
        auto click = entry.click;
        ctx_.registry.addEL(icon, EventType::Click, Handler([click] {
                                if (click) click();
                            }),
                            entry.icon.toStdString());
    }
    if (auto cap = holder->find("RB_cap")) holder->setChildIndex(*cap, 0);
    ctx_.fixTextFields(bar_);
}

void RightBar::slideTo(double x) {
    auto layer = ctx_.layers.rightBar;
    if (layer->x() == x) return;
    const double seconds = kMaxTweenTime * std::abs(x - layer->x()) / 35;
    stage::tween(layer, {{TweenProperty::X, x}}, {.seconds = seconds, .ease = stage::Ease::SineOut});
}

void RightBar::rightBarOpen() {
    rbOpenNow_ = true;
    slideTo(openPos_);
}

void RightBar::rightBarClose() {
    rbOpenNow_ = false;
    slideTo(rbClosePos());
}

void RightBar::setGrab(bool on) {
    const Handler press(this, &RightBar::rbDragOn);
    auto grab = bar_->child("grab");
    ctx_.registry.removeEL(grab, EventType::MouseDown, press);
    if (on) ctx_.registry.addEL(grab, EventType::MouseDown, press, "rbDragOn");
}

void RightBar::rbDragOn() {
    auto layer = ctx_.layers.rightBar;
    // A press while the bar slides is ignored.
    if (layer->x() != openPos_ && layer->x() != rbClosePos()) return;
    blockers_.hitBlockersOn("rbDragOn");
    dragging_ = true;
    dragOffset_ = ctx_.layers.app->mousePosition().x() - layer->x();
    dragTimer_->start();
    ctx_.registry.addEL(ctx_.stage, EventType::MouseUp, Handler(this, &RightBar::rbDragOff), "rbDragOff");
}

void RightBar::rbDragTimer() {
    const double x = ctx_.layers.app->mousePosition().x() - dragOffset_;
    ctx_.layers.rightBar->setX(std::clamp(x, openPos_, rbClosePos()));
}

void RightBar::rbDragOff() {
    if (!dragging_) return;
    dragging_ = false;
    blockers_.hitBlockersOff("rbDragOff");
    dragTimer_->stop();
    ctx_.registry.removeEL(ctx_.stage, EventType::MouseUp, Handler(this, &RightBar::rbDragOff));
    const double x = ctx_.layers.rightBar->x();
    if (x <= openPos_) {
        rbOpenNow_ = true;
    } else if (x >= rbClosePos()) {
        rbOpenNow_ = false;
    } else if (x < (openPos_ + rbClosePos()) / 2) {
        rightBarOpen();
    } else {
        rightBarClose();
    }
}

}  // namespace vellane::shell
