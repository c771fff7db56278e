/*
 * Moves a held token clip with the pointer by listening to the stage's frame and mouse-up events
 * between a start and a stop. Two modes share the same state. A token being designed keeps its
 * grab offset and drops by itself at a border or on release, while a copy bound for the map hangs
 * centred on the pointer and leaves its drop to the caller. One token follows at a time, and a new
 * start first ends the drag before it.
 */
#include "tokens/placing/TokenFollow.h"

#include "FWS/FwsMath.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/Stage.h"
#include "tokens/TokenClip.h"

namespace vellane::tokens {

using stage::EventType;

TokenFollow::TokenFollow(FollowContext context)
    : ctx_(std::move(context)),
      frame_(this, &TokenFollow::moveToken),
      release_(this, &TokenFollow::moveTokenOff) {}

TokenFollow::~TokenFollow() {
    stopFollowing();
}

// The order matters: with wobble off the upright request is not taken and waits for a later
// pick-up.
int TokenFollow::randomTilt() {
    if (!core::callHook(ctx_.wobbleOn)) return 0;
    if (ctx_.takeDoNotWobble()) return 0;
    return int(fws::fwsMath::getRand(*ctx_.random, kTokenRotation, -kTokenRotation));
}

QPointF TokenFollow::pointerIn(const stage::DisplayObject& parent) const {
    return parent.globalToLocal(ctx_.stage->mousePosition());
}

void TokenFollow::moveTokenOn(const stage::ClipPtr& token) {
    if (token_) moveTokenOffHandler();
    token_ = token;
    borderBound_ = true;
    holding_ = false;
    released_ = nullptr;
    const TokenInfo& info = tokenInfo(*token);
    token->setRotation(0);
    if (info.pressSize > 0) setTokenWidth(*token, info.pressSize);
    // Measured after the resize and at rotation 0. With the pointer at 120 and the token at 100
    // the offset is 20, and moveToken() subtracts it so that the token does not jump.
    if (auto* parent = token->parent()) grab_ = pointerIn(*parent) - QPointF(token->x(), token->y());
    token->setRotation(randomTilt());
    startFollowing();
}

void TokenFollow::followToMap(const stage::ClipPtr& copy, std::function<void()> released) {
    if (token_) moveTokenOffHandler();
    token_ = copy;
    borderBound_ = false;
    holding_ = false;
    grab_ = {};
    released_ = std::move(released);
    copy->setVisible(false);
    copy->setRotation(randomTilt());
    startFollowing();
}

void TokenFollow::startFollowing() {
    ctx_.listeners->addEL(*ctx_.stage, EventType::EnterFrame, frame_, "moveToken");
    ctx_.listeners->addEL(*ctx_.stage, EventType::MouseUp, release_, "moveTokenOff");
}

void TokenFollow::stopFollowing() {
    // The destructor comes through here as well, whatever the context was given.
    if (!ctx_.listeners || !ctx_.stage) return;
    ctx_.listeners->removeEL(*ctx_.stage, EventType::EnterFrame, frame_);
    ctx_.listeners->removeEL(*ctx_.stage, EventType::MouseUp, release_);
}

void TokenFollow::cancel() {
    stopFollowing();
    token_.reset();
    holding_ = false;
    released_ = nullptr;
}

void TokenFollow::moveToken() {
    if (!token_) return;
    auto* parent = token_->parent();
    if (!parent) return;
    // The position is in the parent's units; the border and bar tests below use the application's
    // units, so the two points are not interchangeable.
    const QPointF at = pointerIn(*parent) - grab_;
    token_->setPosition(at.x(), at.y());
    const QPointF onStage = ctx_.pointer ? ctx_.pointer() : ctx_.stage->mousePosition();
    const FollowBounds bounds = ctx_.bounds();
    if (borderBound_) {
        if (bounds.atBorder(onStage)) moveTokenOffHandler();
        return;
    }
    // There is no branch that hides the copy again: once shown, it stays visible if the pointer
    // dips back below the line.
    if (onStage.y() <= bounds.barLine()) {
        token_->setVisible(true);
        token_->setAlpha(0.65);
        holding_ = true;
        ctx_.shownOverMap(token_);
    }
}

void TokenFollow::moveTokenOff() {
    if (!token_) return;
    if (!borderBound_) {
        // The map's drop handles the copy; the follow just stops.
        auto released = std::move(released_);
        // The follow is over before the callback runs, so the callback may start another one.
        stopFollowing();
        token_.reset();
        holding_ = false;
        if (released) released();
        return;
    }
    moveTokenOffHandler();
}

// The state is cleared first and the token kept in a local. It is resized upright, nudged by up to
// 4 units on each axis, and then gets its tilt back.
void TokenFollow::moveTokenOffHandler() {
    stopFollowing();
    auto token = std::move(token_);
    token_.reset();
    holding_ = false;
    released_ = nullptr;
    if (!token) return;
    const double kept = token->rotation();
    token->setRotation(0);
    const TokenInfo* info = findTokenInfo(*token);
    if (info && info->baseSize > 0) setTokenWidth(*token, info->baseSize);
    token->setX(token->x() + fws::fwsMath::getRand(*ctx_.random, 4, -4));
    token->setY(token->y() + fws::fwsMath::getRand(*ctx_.random, 4, -4));
    token->setRotation(kept);
}

}  // namespace vellane::tokens
