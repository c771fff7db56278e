/*
 * Raises and lowers a full-screen busy clip and changes its message on a timer. loadingOn builds a
 * new clip in the loading holder, fades it in and blocks input; loadingOff clears the state at
 * once but removes the clip and releases input only when the fade-out ends. The flag loadingIsOn_
 * makes repeated calls harmless, while currentLoadingTxt_ links the text on display with the
 * choice of the next tip.
 */
#include "shell/LoadingOverlay.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Timer.h"
#include "platform/stage/Tween.h"
#include "shell/AppAreaCover.h"
#include "shell/Random.h"
#include "shell/RightBar.h"

#include <algorithm>

namespace vellane::shell {

using stage::TweenProperty;

namespace {
constexpr double kTipMs = 8000;
constexpr double kFadeSeconds = 0.05;
}  // namespace

const std::vector<QString>& LoadingOverlay::loadingMapMsg(bool desktop) {
    static const std::vector<QString> touch = {
        "Don't appreciate the runic lock? Turn it off on the Options page (gears in the Right Bar).",
        "Arrows on pages aren't just decorative. Tap left or right to cycle through content.",
        "You can add many tiles at once by holding down on the map. When a drag indicator is visible, you "
        "can drag a "
        "swath of tiles.",
        "There are many map tools available. Tap the sextant icon in the bottom bar to use a delete, "
        "doormaker, "
        "pathbreaker, and other tools.",
        "See a metal pin in the center of your map? That is where your players begin. You can move it in map "
        "tools.",
        "Using Fog of War? The center of the map will always be revealed to the players so they have a place "
        "to add "
        "their tokens.",
        "If you've scrolled too far away, you can always go back to the center of your map, by tapping the "
        "crystal "
        "lens in the upper left.",
        "Want to see all of your map at once? Try the overview map, viewable by holding down on the zoom "
        "sextant in "
        "the upper left.",
        "Zoom in and out of your map by tapping the zoom part of the sextant in the upper left.",
        "You can open or close the bottom and right bars by tapping on their tabs and dragging them.",
        "Take your hosted games to the next level by using in-app chat! You can send public or secret "
        "message in or "
        "out of character.",
        "When using chat, you can speak 'as' any Character Token you have in the game, meaning you can shout "
        "at the "
        "party as Goblin Lord 01.",
        "Did you know the Vellane is cross-platform? You can sign in on mobile or desktop devices.",
        "Can you read this text? If the answer is no, turn on readability mode in options. Of course, if you "
        "can't "
        "read this...",
        "Wish you could view those handy tutorials you skipped past? Tap the question mark in the right bar "
        "to "
        "current page's tutorial.",
        "You can set any tileset as a 'favorite' by tapping the tileset and then the star icon in the "
        "tilesets page.",
        "The Vellane is great for screen-casting to a gaming table with an inset TV.",
        "You can invite your friends to a game with their username or email. If they don't have an account, "
        "we'll "
        "email them a link to download the app.",
        "Setting 'Remember Me' in options will automatically log you in on this device.",
        "On the Overview Map you can hold to center your view on any location.",
        "There are two types of Fog of War in games - Realistic and Block. Try turning off Realistic if you "
        "are "
        "having lag in games.",
        "When building a map, there's two ways to delete a tile - tap it again with the same tile type "
        "selected or "
        "use the Erase tool in map tools.",
        "Games not syncing up between users? Try going into the game room and reloading the game.",
        "If on mobile, you can change from Portrait to Landscape Mode in Options, perfect for tablets.",
        "Don't forget that when viewing tiles in the Bottom Bar, you can swipe over to see more.",
    };
    // The desktop list is a copy of the touch list with one keyboard tip added. Both are built
    // once, on the first call, so the returned reference stays valid.
    static const std::vector<QString> withDesktop = [] {
        auto all = touch;
        all.emplace_back(
            "On a map, you can toggle to tools like rotate (default R) or cycle art (default A) by holding "
            "Shift and "
            "tapping the corresponding key.");
        return all;
    }();
    return desktop ? withDesktop : touch;
}

// The timer completes after a single run of kTipMs, so changeLoadingText has to start it again for
// each further tip.
LoadingOverlay::LoadingOverlay(ShellContext& context, RightBar& rightBar)
    : ctx_(context), rightBar_(rightBar), changeLoadingTimer_(std::make_unique<stage::Timer>(kTipMs, 1)) {
    changeLoadingTimer_->addEventListener(stage::EventType::TimerComplete, [this] { changeLoadingText(); });
}

LoadingOverlay::~LoadingOverlay() = default;

// The newest clip is the last child. Null comes back when the holder is empty or its top child is
// not a clip.
stage::ClipPtr LoadingOverlay::overlay() const {
    const auto& holder = ctx_.layers.loadingHolder;
    if (holder->numChildren() == 0) return nullptr;
    return std::dynamic_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1));
}

// The text is read back from the field after formatTxt, so that currentLoadingTxt_ holds what is
// displayed rather than what was passed in. Each line break becomes one space.
void LoadingOverlay::showText(const stage::ClipPtr& clip, const QString& text) {
    auto field = clip->child("msg")->field("txt");
    ctx_.formatTxt(field, &text);
    QString shown = field->text();
    shown.replace('\r', ' ');
    shown.replace('\n', ' ');
    field->setText(shown);
    currentLoadingTxt_ = shown;
}

void LoadingOverlay::loadingOn(const LoadingOptions& options) {
    // Only the exact value 0.455 selects 0.65; every other value, the default 0.85 included, gives
    // 0.9.
    const double target = options.loadingAlpha == 0.455 ? 0.65 : 0.9;
    auto& app = *ctx_.layers.app;
    // The right bar stays above the busy sign.
    app.setChildIndex(*ctx_.layers.loadingHolder, app.childIndex(*ctx_.layers.rightBar) - 1);
    // While the sign is up, a further call keeps the message and the tip timer as they are. It can
    // turn the progress bar on but not off.
    if (loadingIsOn_) {
        if (options.loadingBarOn)
            if (auto clip = overlay()) clip->child("loadingBar")->setVisible(true);
        return;
    }
    changeLoadingTimer_->reset();
    changeLoadingTimer_->start();
    // The catcher takes the presses from here until lowerCatcher hides it.
    ctx_.layers.invisilock->setVisible(true);
    rightBar_.setGrab(false);

    const auto& layout = ctx_.layout;
    auto clip = stage::ClipLibrary::make(layout.widescreenAspect ? "Loading_ws" : "Loading_pg");
    clip->setName("loading");
    if (layout.widescreenAspect) {
        double w = clip->width(), h = clip->height();
        if (w < layout.appWidth || h < layout.appHeight) {
            // The larger ratio covers the area in both directions. A clip of 1000 by 500 in an
            // area of 1200 by 800 gives ratios 1.2 and 1.6, so it grows to 1600 by 800 and is
            // centred with 200 hanging over on the left and right. A clip that already covers the
            // area is not shrunk.
            clip->setScale(std::max(layout.appWidth / w, layout.appHeight / h));
            w = clip->width();
            h = clip->height();
        }
        clip->setPosition(layout.leftAlign() + (layout.appWidth - w) / 2,
                          layout.topAlign() + (layout.appHeight - h) / 2);
    } else {
        clip->setScale(core::Layout::appResizer);
        clip->setPosition(core::callHook(toolbarVisible) ? 25 : layout.leftAlign(), layout.topAlign());
        coverAppArea(clip, layout);
    }
    // Added on top, so overlay() finds this clip even if an earlier one is still fading out below
    // it.
    ctx_.layers.loadingHolder->addChild(clip);
    auto where = clip->field("where");
    where->setText(options.where);
    where->setVisible(false);
    showText(clip, options.msg);
    // Layer blending composes the children first and applies the alpha to the result, so
    // overlapping parts do not show through one another during the fade.
    clip->setBlendMode(stage::BlendMode::Layer);
    clip->setAlpha(0);
    stage::tween(clip, {{TweenProperty::Alpha, target}},
                 {.seconds = kFadeSeconds, .ease = stage::Ease::SineIn});
    clip->child("loadingBar")->setVisible(options.loadingBarOn);
    // Set before the signal goes out, so that whoever listens to raised already finds loadingIsOn
    // true.
    loadingIsOn_ = true;
    raised.notify();
}

// A call while nothing is up returns here, so lowered is sent once for each raising. It is sent as
// the fade begins, when the clip is still on the stage.
void LoadingOverlay::loadingOff(const char*) {
    if (!loadingIsOn_) return;
    changeLoadingTimer_->reset();
    changeLoadingTimer_->stop();
    loadingIsOn_ = false;
    lowered.notify();
    auto clip = overlay();
    if (!clip) return;
    std::weak_ptr<stage::Clip> weak = clip;
    stage::tween(clip, {{TweenProperty::Alpha, 0}},
                 {.seconds = kFadeSeconds,
                  .ease = stage::Ease::SineIn,
                  .onComplete = [this, weak, alive = std::weak_ptr<bool>(alive_)] {
                      // This check comes before any member is touched, because the tween may end
                      // after the overlay object is destroyed.
                      if (alive.expired()) return;
                      if (auto gone = weak.lock()) ctx_.registry.killChild(gone);
                      rightBar_.setGrab(false);
                      lowerCatcher();
                      // The grab comes back only if rbOnYet agrees at the end of the fade;
                      // otherwise it stays off.
                      if (core::callHook(rbOnYet)) rightBar_.setGrab(true);
                  }});
}

void LoadingOverlay::lowerCatcher() {
    if (!catcherHeld_) ctx_.layers.invisilock->setVisible(false);
}

void LoadingOverlay::changeLoadingText() {
    // A sign opened without a message has an empty current text, so it shows no tips, and the
    // timer is not started again.
    if (!loadingIsOn_ || currentLoadingTxt_.isEmpty()) return;
    // Drawing until a tip differs from the one shown and from the cycle's
    // earlier ones is a uniform pick among those left; none left starts a
    // new cycle.
    auto candidates = [this] {
        std::vector<QString> left;
        for (const auto& tip : loadingMapMsg(ctx_.isDesktop())) {
            // The tips are compared after translation through words and with carriage returns made
            // spaces, because the current text and the running list hold displayed text, not the
            // raw tips.
            QString shown = ctx_.words(tip);
            shown.replace('\r', ' ');
            const auto& running = runningListLoadingMsgs_;
            if (shown != currentLoadingTxt_ &&
                std::find(running.begin(), running.end(), shown) == running.end())
                left.push_back(shown);
        }
        return left;
    };
    auto left = candidates();
    // After the list is cleared, the second draw still leaves out the tip on display, so a new
    // cycle does not begin by repeating it. The list is not cleared when the sign goes down, so a
    // cycle runs on over several raisings.
    if (left.empty()) {
        runningListLoadingMsgs_.clear();
        left = candidates();
    }
    if (left.empty()) return;
    const QString tip = pickOne(ctx_.random, left);
    if (auto clip = overlay()) showText(clip, tip);
    // This must follow showText, which has just set currentLoadingTxt_ to the new tip; pushed
    // earlier, it would record the text being replaced.
    runningListLoadingMsgs_.push_back(currentLoadingTxt_);
    changeLoadingTimer_->reset();
    changeLoadingTimer_->start();
}

void LoadingOverlay::setProgress(double fraction) {
    auto clip = overlay();
    if (!clip) return;
    auto bar = clip->child("loadingBar");
    // Shares outside the range are held at its ends, so 1.2 fills the bar and -0.1 empties it.
    // Setting the share does not make the bar visible; loadingOn decides that.
    bar->child("lbProgress")->setScaleX(std::clamp(fraction, 0.0, 1.0));
}

}  // namespace vellane::shell
