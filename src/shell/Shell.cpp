/*
 * Wires the pages, the two bars, the overlays and the blockers together and settles what the back
 * key does. The constructor joins the parts by reference and by hooks; build() then puts the bars
 * into their layers and adds the clicks that close the right bar. A back press goes through
 * pressBackOnPhone() to appGoBack(), which tries the map's bar modes first and the page history
 * after them.
 */
#include "shell/Shell.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/KeyCodes.h"

namespace vellane::shell {

// Members are initialised in the order the class declares them, whatever the order written here.
// overlay_ is handed pages_ before pages_ is constructed, so its constructor may keep the
// reference but must not use the object.
Shell::Shell(ShellContext context)
    : ctx_(std::move(context)),
      blockers_(ctx_.layers, ctx_.registry, ctx_.layout),
      bottomBar_(ctx_, blockers_),
      motion_(ctx_, blockers_, bottomBar_),
      rightBar_(ctx_, blockers_),
      overlay_(ctx_, bottomBar_, motion_, rightBar_, pages_),
      loading_(ctx_, rightBar_),
      pages_(ctx_, blockers_, bottomBar_, motion_, rightBar_, overlay_) {
    bottomBar_.setOverlay(&overlay_);
    bottomBar_.contentShown.connect([this] {
        if (isMapPage(pages_.currentPg())) pages_.setGoBack(true);
    });
    bottomBar_.rightBarCovers = [this] {
        // On a narrow screen a page opens the bar after its message is laid
        // out: the page's entry tells whether it will stand open.
        if (ctx_.layout.widescreenAspect) return rightBar_.coveredWidth();
        // With no current page, or one whose entry leaves the bar down, nothing is covered and the
        // width is 0.
        const auto shown = pages_.currentPg();
        return shown && pages_.pageDict[*shown].rbUp ? rightBar_.columnWidth() : 0.0;
    };
    rightBar_.askBeforeLeaving = [this](std::function<void()> proceed) {
        dialog(bottomBar_.titleShown(), "You haven't yet saved your token. Are you sure you want to proceed?",
               {.btnTxt = "Proceed"}, std::move(proceed));
    };
}

void Shell::build() {
    bottomBar_.build();
    motion_.build();
    rightBar_.build();
    overlay_.rebuildForLayout();
    // A click beside the right bar, on the page or on the chat, puts it away
    // where it covers them; the home page keeps it open as its own menu.
    ctx_.registry.addEL(ctx_.layers.pages, stage::EventType::Click, stage::Handler(this, &Shell::closeRB),
                        "closeRB");
    ctx_.registry.addEL(ctx_.layers.chatHolder, stage::EventType::Click,
                        stage::Handler(this, &Shell::closeRBchat), "closeRBchat");
}

void Shell::closeRB() {
    if (pages_.currentPg() == PageKey::homePage || ctx_.layout.widescreenAspect) return;
    rightBar_.rightBarClose();
}

void Shell::closeRBchat() {
    if (!ctx_.layout.widescreenAspect) rightBar_.rightBarClose();
}

void Shell::layOut() {
    bottomBar_.placeFrame();
    rightBar_.placeFrame();
    checkWidescreenAspect(pages_.pageDict, ctx_.layout.widescreenAspect);
    overlay_.rebuildForLayout();
}

void Shell::appGoBack() {
    rightBar_.removeAreYouSure();
    if (!pages_.onMap()) {
        onePageBack();
        return;
    }
    const auto use = core::callHook(back.usingMapFor);
    // An empty result means there is no earlier bar mode for this use of the map, and the step
    // back then falls to the page history below.
    if (const std::optional<PageKey> mode = pages_.mapModes().back(use)) {
        const auto& entry = pages_.pageDict.at(*mode);
        bottomBar_.setUpBB(core::callHook(back.mapTitle), entry.bbContent, entry.bbMessage, {}, true, true);
        return;
    }
    onePageBack();
}

void Shell::onePageBack() {
    auto& history = pages_.history();
    const auto takeLast = [&history] {
        const PageKey last = history.back();
        history.pop_back();
        return last;
    };
    if (history.empty()) return;
    if (isMapPage(pages_.currentPg())) pages_.goingbackfrommap = true;
    // With A, B, B in the history and B on show, both B entries are dropped and A is set up.
    PageKey key = takeLast();
    // A page shown again in place lies on top of its own history.
    while (key == pages_.currentPg()) {
        if (history.empty()) return;
        key = takeLast();
    }
    pages_.setUpPage(key, 0, true);
}

void Shell::pressBackOnPhone(stage::Event& event) {
    if (event.key.keyCode != stage::key::Back && event.key.keyCode != stage::key::F1) return;
    // The signal goes out and the event is consumed before the check below, so a press during
    // loading or under a blocker is still used up here.
    back.pressed.notify();
    event.preventDefault();
    event.stopPropagation();
    if (loading_.loadingIsOn() || blockers_.depth() > 0 || core::callHook(back.tutorOn)) return;
    // The first branch that applies ends the press. The chat's branch has no body because the hook
    // in its condition acts on the key itself and reports whether it took it.
    if (overlay_.cancelOverlayOn()) {
        overlay_.removeCancelOverlay();
    } else if (core::callHook(back.chatBack)) {
    } else if (pages_.goBack() && !core::callHook(back.appLocked)) {
        appGoBack();
    } else if (core::callHook(back.loggingInNow)) {
        back.pressedOnSignIn.notify();
    }
}

void Shell::listUnset(core::UnsetHooks& unset) const {
    const auto& b = back;
    // The names in the text stand in the same order as the hooks passed after it, so a hook added
    // here has to go into both.
    unset.need("Shell::back", "appLocked, loggingInNow, mapTitle, usingMapFor, tutorOn, chatBack",
               b.appLocked, b.loggingInNow, b.mapTitle, b.usingMapFor, b.tutorOn, b.chatBack);
    bottomBar_.listUnset(unset);
    overlay_.listUnset(unset);
    loading_.listUnset(unset);
    rightBar_.listUnset(unset);
    pages_.hooks.listUnset(unset);
}

void Shell::dialog(const QString& title, const QString& message, const CancelOverlayOptions& options,
                   std::function<void()> action) {
    // The message replaces the button; it keeps the button's own action.
    if (!action) action = options.btnDoWhat;
    overlay_.makeCancelOverlay(options);
    bottomBar_.setUpBB(title, "message", message, std::move(action), true, true);
}

}  // namespace vellane::shell
