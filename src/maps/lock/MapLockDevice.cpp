/*
 * Builds the lock clip above the frame and tweens its four prongs between rest and engaged places.
 * A tap on a hit area reaches toggle, which starts a slide one way or the other; the locked flag
 * and holdChanged follow when that slide ends, with a named input blocker up in between.
 * setUpMapLocker comes first, as the other moves return early without the clip. Callbacks hold a
 * weak reference to alive_ and test it before touching members, since they can outlive the device.
 */
#include "maps/lock/MapLockDevice.h"

#include "core/Layers.h"
#include "core/Layout.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"

namespace vellane::maps {

using stage::Ease;
using stage::TweenProperty;

namespace {
constexpr double kSlide = 8.0 / 24;
const char* const kHits[] = {"ulHit", "llHit", "luHit", "ruHit"};
}  // namespace

MapLockDevice::MapLockDevice(MapLockContext context) : ctx_(std::move(context)) {}

MapLockDevice::~MapLockDevice() {
    *alive_ = false;
}

// Dereferences locker_ unchecked, so callers make sure the clip exists. A child that is not a Clip
// comes back as null.
stage::ClipPtr MapLockDevice::part(const char* name) const {
    return std::dynamic_pointer_cast<stage::Clip>(locker_->child(name));
}

double MapLockDevice::restX() const {
    return ctx_.layout.leftAlign() - frameEdge + 2;
}

double MapLockDevice::restY() const {
    return ctx_.layout.topAlign() - frameEdge;
}

// Listeners are told on each call, even when the value stays the same, as when removeMapLocker
// runs on a map that is not held.
void MapLockDevice::setLocked(bool on) {
    locked_ = on;
    holdChanged.notify(on);
}

void MapLockDevice::setUpMapLocker() {
    if (locker_) return;
    locker_ = stage::ClipLibrary::make("MapLocker");
    locker_->setName("mapLocker");
    auto& app = *ctx_.layers.app;
    app.addChildAt(locker_, app.childIndex(*ctx_.layers.frame) + 1);
    for (const char* hit : kHits)
        ctx_.shell.context().registry.addEL(
            locker_->child(hit), stage::EventType::Click, [this] { toggle(); }, "toggleMapLocker");
    setMapLockerXY();
    // Invisible, yet these take the taps; the prongs give up the mouse below so that they do not
    // catch them first.
    for (const char* hit : kHits) locker_->child(hit)->setAlpha(0);
    for (const char* prong : {"ul", "ll", "lu", "ru"}) {
        part(prong)->setMouseEnabled(false);
        part(prong)->setMouseChildren(false);
    }
}

void MapLockDevice::setMapLockerXY() {
    if (!locker_) return;
    const auto& l = ctx_.layout;
    const double left = l.leftAlign(), top = l.topAlign();
    // The hit area is centred on along and sits at the rest place from the start, while the prong
    // begins fully outside its edge and slides in afterwards.
    const auto place = [&](const char* prong, const char* hit, bool across, double along) {
        auto p = part(prong);
        auto h = locker_->child(hit);
        if (across) {
            p->setPosition(left - p->width(), along);
            h->setPosition(restX(), along - h->height() / 2);
        } else {
            p->setPosition(along, top - p->height());
            h->setPosition(along - h->width() / 2, restY());
        }
    };
    // For an area 1200 wide and 900 high at 0, 0, the left prongs stand at y 183 and 649, the top
    // ones at x 351 and 851.
    place("ul", "ulHit", true, l.appHeight / 3.0 + top - 117);
    place("ll", "llHit", true, l.appHeight * 2.0 / 3 + top + 49);
    place("lu", "luHit", false, l.appWidth / 3.0 + left - 49);
    place("ru", "ruHit", false, l.appWidth * 2.0 / 3 + left + 51);
    auto topBlock = locker_->child("topBlock");
    topBlock->setY(top - topBlock->height());
    auto leftBlock = locker_->child("leftBlock");
    leftBlock->setX(left - leftBlock->width());
    slide(restX(), restY(), kSlide, {});
}

// The four tweens last equally long and only "ul" carries done, so it runs once a slide and not
// four times.
void MapLockDevice::slide(double prongX, double prongY, double seconds, const std::function<void()>& done) {
    for (const char* prong : {"ul", "ll"})
        stage::tween(part(prong), {{TweenProperty::X, prongX}},
                     {.seconds = seconds,
                      .ease = Ease::SineOut,
                      .onComplete = std::string_view(prong) == "ul" ? done : nullptr});
    for (const char* prong : {"lu", "ru"})
        stage::tween(part(prong), {{TweenProperty::Y, prongY}}, {.seconds = seconds, .ease = Ease::SineOut});
}

void MapLockDevice::toggle() {
    if (!locker_ || ctx_.shell.blockers().depth() > 0 || !ctx_.shell.pages().onMap()) return;
    if (locked_)
        disengageMapLocker();
    else
        engageMapLocker();
}

void MapLockDevice::engageMapLocker() {
    if (!locker_) return;
    ctx_.shell.blockers().hitBlockersOn("engageMapLocker");
    engaging.notify();
    // The hold begins when the slide has ended.
    slide(ctx_.layout.leftAlign(), ctx_.layout.topAlign(), kSlide,
          [this, alive = std::weak_ptr<bool>(alive_)] {
              if (!alive.lock()) return;
              setLocked(true);
              ctx_.shell.blockers().hitBlockersOff("engageMapLocker");
          });
}

void MapLockDevice::disengageMapLocker() {
    if (!locker_) return;
    ctx_.shell.blockers().hitBlockersOn("disengageMapLocker");
    slide(restX(), restY(), kSlide, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        setLocked(false);
        ctx_.shell.blockers().hitBlockersOff("disengageMapLocker");
    });
}

void MapLockDevice::removeMapLocker() {
    setLocked(false);
    if (!locker_) return;
    ctx_.shell.blockers().hitBlockersOn("removeMapLocker");
    // With locker_ cleared, the other moves do nothing and setUpMapLocker can build a new clip,
    // while going keeps the old one until its prongs are out.
    auto going = locker_;
    locker_.reset();
    const double left = ctx_.layout.leftAlign(), top = ctx_.layout.topAlign();
    for (const char* prong : {"ll", "lu", "ru"}) {
        auto p = std::dynamic_pointer_cast<stage::Clip>(going->child(prong));
        // The second letter picks the axis: "ll" leaves along x, "lu" and "ru" along y. "ul" is
        // handled apart because its tween carries the clean-up.
        const bool across = prong[1] == 'l';
        stage::tween(
            p,
            {{across ? TweenProperty::X : TweenProperty::Y, across ? left - p->width() : top - p->height()}},
            {.seconds = kSlide, .ease = Ease::SineOut});
    }
    auto ul = going->child("ul");
    stage::tween(ul, {{TweenProperty::X, left - ul->width()}},
                 {.seconds = kSlide,
                  .ease = Ease::SineOut,
                  .onComplete = [this, going, alive = std::weak_ptr<bool>(alive_)] {
                      if (!alive.lock()) return;
                      ctx_.shell.context().registry.killChild(going);
                      ctx_.shell.blockers().hitBlockersOff("removeMapLocker");
                  }});
}

void MapLockDevice::checkMapLockedOops(const QString&) {
    // The count restarts and the threshold grows by 3, so the message comes at the 3rd, 9th and
    // 18th refusal overall.
    if (++mapLockedOopsCount != mapLockedOopsMax) return;
    mapLockedOopsCount = 0;
    mapLockedOopsMax += 3;
    auto& shell = ctx_.shell;
    shell.dialog("Map Is Locked", "The map is currently locked from movement.", {.btnTxt = "Unlock Map"},
                 [&shell, this, alive = std::weak_ptr<bool>(alive_)] {
                     if (alive.lock()) disengageMapLocker();
                     shell.overlay().clickCancelOverlay();
                 });
}

void MapLockDevice::prongsOut(double xdiff, double ydiff) {
    if (!locker_) return;
    const stage::TweenOptions out{.seconds = kSlide, .ease = Ease::SineOut};
    // With the left edge at 0 and xdiff 20, the prongs go to -30 - 20 - 12 = -62. locked_ is
    // untouched, so prongsIn can still tell where they belong.
    for (const char* prong : {"ul", "ll"})
        stage::tween(part(prong), {{TweenProperty::X, restX() - xdiff - 12}}, out);
    for (const char* prong : {"lu", "ru"})
        stage::tween(part(prong), {{TweenProperty::Y, restY() - ydiff - 12}}, out);
}

void MapLockDevice::prongsIn(bool engageLock) {
    if (!locker_) return;
    // Asking for the engaged places is not enough: a map that is not held gets its prongs back at
    // rest.
    if (engageLock && locked_)
        slide(ctx_.layout.leftAlign(), ctx_.layout.topAlign(), 12.0 / 18, {});
    else
        slide(restX(), restY(), 12.0 / 24, {});
}

}  // namespace vellane::maps
