/*
 * Drives two-state switches whose state, handler and click listener are stored on the clip itself,
 * so one Toggles object serves many clips. setToggle gives a clip its first state and look and
 * starts listening. A click then reaches activateToggle, which flips the state, stops listening
 * and starts three tweens; when the clip's own tween completes, it listens again and passes the
 * new state to the handler.
 */
#include "account/options/Toggles.h"

#include "core/events/ListenerRegistry.h"
#include "platform/stage/Tween.h"
#include "shell/ShellContext.h"

#include <optional>

namespace vellane::account {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {
struct ToggleData {
    bool on = true;
    Toggles::OnChange handler;
    std::optional<Handler> click;
};
}  // namespace

bool Toggles::isOn(const stage::ClipPtr& toggle) {
    const auto* data = toggle->findData<ToggleData>();
    return data && data->on;
}

void Toggles::listen(const stage::ClipPtr& toggle, bool on) {
    auto& data = toggle->data<ToggleData>();
    if (!data.click) {
        // The handler is kept in the clip's own data, so a shared pointer captured here would make
        // the clip keep itself alive.
        std::weak_ptr<stage::Clip> weak = toggle;
        data.click = Handler([this, weak] {
            if (auto t = weak.lock()) activateToggle(t);
        });
    }
    // Removing first keeps a single registration when setToggle is called again on a clip that
    // already listens.
    ctx_.registry.removeEL(toggle, EventType::Click, *data.click);
    if (on) ctx_.registry.addEL(toggle, EventType::Click, *data.click, "clickToggle");
}

void Toggles::setToggle(const stage::ClipPtr& toggle, const QString& caption, OnChange handler, bool on) {
    auto& data = toggle->data<ToggleData>();
    data.on = on;
    data.handler = std::move(handler);
    ctx_.formatTxt(toggle->field("txt"), &caption);
    listen(toggle, true);
    if (!on) {
        toggle->setAlpha(inactiveAlpha);
        auto l = toggle->child("lArrow"), r = toggle->child("rArrow");
        l->setAlpha(inactiveAlpha);
        r->setAlpha(inactiveAlpha);
        // The clip is expected in its on look: the chevrons move outwards from wherever they
        // stand, a left one at 40 going to 15.
        l->setX(l->x() - arrowSlide);
        r->setX(r->x() + arrowSlide);
    }
}

void Toggles::activateToggle(const stage::ClipPtr& toggle, bool runHandler) {
    auto& data = toggle->data<ToggleData>();
    // From here on isOn answers with the new state, before the fade has ended.
    data.on = !data.on;
    const bool on = data.on;
    listen(toggle, false);
    const double alpha = on ? 1 : inactiveAlpha;
    const double slide = on ? arrowSlide : -arrowSlide;
    auto l = toggle->child("lArrow"), r = toggle->child("rArrow");
    const stage::TweenOptions ease{.seconds = fadeSeconds, .ease = stage::Ease::SineIn};
    stage::tween(l, {{TweenProperty::X, l->x() + slide}, {TweenProperty::Alpha, alpha}}, ease);
    stage::tween(r, {{TweenProperty::X, r->x() - slide}, {TweenProperty::Alpha, alpha}}, ease);
    std::weak_ptr<stage::Clip> weak = toggle;
    stage::tween(
        toggle, {{TweenProperty::Alpha, alpha}},
        {.seconds = fadeSeconds, .ease = stage::Ease::SineIn, .onComplete = [this, weak, runHandler, on] {
             auto t = weak.lock();
             if (!t) return;
             listen(t, true);
             auto handler = t->data<ToggleData>().handler;
             if (runHandler && handler) handler(on);
         }});
}

}  // namespace vellane::account
