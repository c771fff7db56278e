#include "shell/ModalOverlay.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Timer.h"
#include "platform/stage/Tween.h"
#include "shell/AppAreaCover.h"
#include "shell/BottomBar.h"
#include "shell/BottomBarMotion.h"
#include "shell/Pages.h"
#include "shell/RightBar.h"

#include <algorithm>
#include <cmath>

namespace vellane::shell {

using stage::TweenProperty;

namespace {
constexpr double kFadeSeconds = 8.0 / 48;
constexpr double kGroundShare = 0.9;  // of the ground's own alpha
constexpr double kSelfCloseMs = 3000;
constexpr double kRibbonClearance = 8;  // stage units between the button and the ribbon
}  // namespace

ModalOverlay::ModalOverlay(ShellContext& context, BottomBar& bar, BottomBarMotion& barMotion,
                           RightBar& rightBar, Pages& pages)
    : ctx_(context),
      bar_(bar),
      barMotion_(barMotion),
      rightBar_(rightBar),
      pages_(pages),
      selfCloseTimer_(std::make_unique<stage::Timer>(kSelfCloseMs, 1)) {
    selfCloseTimer_->addEventListener(stage::EventType::TimerComplete, [this] {
        // As if tapped: closes only an overlay that listens to taps.
        if (!overlay_) return;
        stage::Event tap(stage::EventType::Click);
        overlay_->dispatchEvent(tap);
    });
}

ModalOverlay::~ModalOverlay() = default;

void ModalOverlay::rebuildForLayout() {
    const auto& l = ctx_.layout;
    if (overlay_ && overlay_->parentPtr()) ctx_.registry.killChild(overlay_);
    cancelOverlayOn_ = removingCO_ = false;
    overlay_ = stage::ClipLibrary::make(l.widescreenAspect ? "Dialog_ws" : "CancelOverlay_pg");
    overlay_->setName("cancelOverlay");
    overlay_->setScale(core::Layout::appResizer);
    if (l.widescreenAspect) {
        overlay_->setScale(core::Layout::appResizer);
        double w = overlay_->width(), h = overlay_->height();
        if (w < l.appWidth || h < l.appHeight) {
            overlay_->setScale(overlay_->scaleX() * std::max(l.appWidth / w, l.appHeight / h));
            w = overlay_->width();
            h = overlay_->height();
        }
        overlay_->setPosition(l.leftAlign() + (l.appWidth - w) / 2, l.topAlign() + (l.appHeight - h) / 2);
    } else {
        overlay_->setPosition(l.leftAlign(), l.topAlign());
    }
    buttonDesignY_ = overlay_->child("coBtn")->y();
    sheetDesignY_ = overlay_->child("msg")->y();
    sheetDesignHeight_ = overlay_->child("msg")->child("paper")->height();
}

// The sheet takes the height of its words, never more than the room the art
// gives it, and stands in the middle of that room: two lines are not shown
// on a sheet made for six.
void ModalOverlay::fitSheetToMessage() {
    auto message = overlay_->child("msg");
    auto paper = message->child("paper");
    auto words = message->field("txt");
    const double margin = words->y() - paper->y();  // above the words, and as much below them
    const double needed = std::min(sheetDesignHeight_, words->textHeight() + 2 * margin);
    paper->setHeight(needed);
    message->setY(sheetDesignY_ + (sheetDesignHeight_ - needed) / 2 * message->scaleY());
}

void ModalOverlay::makeCancelOverlay(const CancelOverlayOptions& options) {
    if (!overlay_) rebuildForLayout();
    ++showing_;
    if (options.selfDestruct) {
        selfCloseTimer_->reset();
        selfCloseTimer_->start();
    }
    auto& app = *ctx_.layers.app;
    const auto& below = options.aboveBlockers ? ctx_.layers.pagesBlockerHolder : ctx_.layers.chatHolder;
    if (overlay_->parentPtr()) overlay_->removeFromParent();
    int at = app.childIndex(*below) + 1;
    // The lock covers the pages; a dialog always stands over it.
    const auto& lock = ctx_.layers.lockPageHolder;
    if (lock->numChildren() > 0) at = std::max(at, app.childIndex(*lock) + 1);
    app.addChildAt(overlay_, at);
    // A fade-out that was running is overtaken: this showing keeps the clip.
    stage::stopTweens(*overlay_);
    removingCO_ = false;
    overlay_->setMouseEnabled(true);
    overlay_->setMouseChildren(true);

    overlay_->setAlpha(0);
    // The dimmed ground lets the page show through; the sheet and its words
    // stand opaque over it, so no page text reads through the message.
    overlay_->child("bg")->setAlpha(options.bgAlpha * kGroundShare);
    auto message = overlay_->child("msg");
    ctx_.formatTxt(message->field("txt"), &options.txt);
    fitSheetToMessage();
    // A readout alone (a new message's popup) shows no empty sheet under it.
    message->setVisible(!options.smbigtxt || !options.txt.isEmpty());
    auto zoom = overlay_->field("zoomTxt");
    zoom->setVisible(true);
    zoom->setText({});
    overlay_->field("codeText")->setText(options.codeTxt);
    for (const char* name : {"smTxt1", "bigTxt", "bigTxtRoll", "smTxt2"}) overlay_->field(name)->setText({});
    if (auto burst = overlay_->find("starburst")) ctx_.registry.killChild(burst);
    placeReadout(options);
    cancelOverlayOn_ = true;
    closesOnTap_ = options.addListener && options.codeTxt.isEmpty();
    replaceButton(options.btnTxt, options.btnDoWhat);

    // The shaded parchment over the bar: a tap on the bar closes the dialog.
    auto barClip = bar_.clip();
    if (auto old = barClip->find("bbParchCO")) ctx_.registry.killChild(old);
    auto shade = stage::ClipLibrary::make("BBParchmentScroll");
    shade->setName("bbParchCO");
    shade->setPosition(ctx_.layout.leftAlign(), bar_.parchment()->y());
    shade->setWidth(ctx_.layout.appWidth);
    shade->setAlpha(0);
    barClip->addChildAt(shade, barClip->childIndex(*bar_.parchment()) + 1);
    ctx_.registry.addEL(shade, stage::EventType::Click, stage::Handler([this] { clickCancelOverlay(); }),
                        "clickCancelOverlay");
    stage::tween(shade, {{TweenProperty::Alpha, 0.75}},
                 {.seconds = kFadeSeconds, .ease = stage::Ease::SineIn});

    // The overlay takes its taps from the moment it starts to fade in: a
    // dialog that a tap closes does not swallow the first one.
    setTapListeners(options.addListener, !options.codeTxt.isEmpty());
    stage::tween(overlay_, {{TweenProperty::Alpha, 1}},
                 {.seconds = kFadeSeconds, .ease = stage::Ease::SineIn});
    if (options.openbb) barMotion_.bottomBarOpen();
    if (!ctx_.layout.widescreenAspect) {
        overlay_->setX(core::callHook(toolbarVisible) ? 25 : ctx_.layout.leftAlign());
        coverAppArea(overlay_, ctx_.layout);
    }
    keepButtonAboveRibbon();
}

// The portrait art reaches the bottom of the design rectangle, where the
// bar's ribbon stands: in an area no taller than that, the button rises
// until the whole of it is seen and takes its taps above the ribbon.
void ModalOverlay::keepButtonAboveRibbon() {
    auto button = overlay_->child("coBtn");
    button->setY(buttonDesignY_);
    const auto* app = ctx_.layers.app.get();
    // Measured where the bar stands open, which it may still be sliding to.
    const double barOpenShift = std::round(ctx_.layout.bottomAlign()) - ctx_.layers.bottomBar->y();
    const double ribbonTop = bar_.clip()->child("grab")->bounds(app).top() + barOpenShift;
    const double overlap = button->child("hit")->bounds(app).bottom() + kRibbonClearance - ribbonTop;
    if (overlap > 0) button->setY(buttonDesignY_ - overlap / overlay_->scaleY());
}

namespace {

// The large line is made for a total or a few words; a longer message gets a
// smaller type, and beyond that more lines, rather than losing its end.
void fitReadout(stage::TextField& field, const QString& text) {
    struct FullSize {
        double size = 0;
    };
    auto& full = field.data<FullSize>();
    if (full.size == 0) full.size = field.format().size;
    stage::TextFormat format = field.format();
    format.size = full.size;
    field.setFormat(format);
    field.setWordWrap(false);
    field.setText(text);
    constexpr double kSmallest = 28;
    while (field.textWidth() > field.width() && format.size > kSmallest) {
        format.size = std::max(kSmallest, format.size - 4);
        field.setFormat(format);
    }
    if (field.textWidth() <= field.width()) return;
    field.setWordWrap(true);
    field.setHeight(std::max(field.height(), field.textHeight()));
}

}  // namespace

void ModalOverlay::placeReadout(const CancelOverlayOptions& options) {
    if (!options.smbigtxt) return;
    const auto& lines = *options.smbigtxt;
    auto small1 = overlay_->field("smTxt1");
    auto big = overlay_->field(options.aRoll ? "bigTxtRoll" : "bigTxt");
    auto small2 = overlay_->field("smTxt2");
    small1->setText(lines[0]);
    fitReadout(*big, lines[1]);
    small2->setText(lines[2]);
    // A roll's remark takes a line of its own under the formula.
    constexpr double gutters = 4;
    if (small2->textHeight() + gutters > small2->height()) small2->setHeight(small2->textHeight() + gutters);
    big->setY(small1->y() + small1->textHeight() + 5);
    small2->setY(big->y() + big->textHeight() + 5);
    if (!options.sburst) return;
    auto burst = stage::ClipLibrary::make("Starburst");
    burst->setName("starburst");
    burst->setAlpha(0.15);
    burst->setBlendMode(stage::BlendMode::Layer);
    burst->setPosition(big->x() + big->width() / 2, big->y() + big->height() / 3);
    overlay_->addChildAt(burst, overlay_->childIndex(*small1));
    // Turns a quarter a second, for as long as it lives.
    std::weak_ptr<stage::Clip> weak = burst;
    auto spin = std::make_shared<std::function<void()>>();
    *spin = [weak, spin] {
        auto b = weak.lock();
        if (!b || !b->parentPtr()) return;
        b->setRotation(0);
        std::weak_ptr<std::function<void()>> again = spin;
        stage::tween(b, {{TweenProperty::Rotation, 90}}, {.seconds = 1, .onComplete = [again] {
                                                              if (auto f = again.lock()) (*f)();
                                                          }});
    };
    burst->data<std::shared_ptr<std::function<void()>>>() = spin;
    (*spin)();
}

void ModalOverlay::replaceButton(const QString& caption, const std::function<void()>& action) {
    auto old = overlay_->child("coBtn");
    auto button = stage::ClipLibrary::make("CObtn");
    button->setName("coBtn");
    button->setPosition(old->x(), old->y());
    const int index = overlay_->childIndex(*old);
    ctx_.registry.killChild(old);
    overlay_->addChildAt(button, index);
    ctx_.formatTxt(button->field("txt"), &caption);
    button->setVisible(!caption.isEmpty());
    // The tap closes a dialog that closes on taps; an action that opened
    // another dialog keeps that one.
    ctx_.registry.addEL(button, stage::EventType::Click, stage::Handler([this, action] {
                            const auto shown = showing_;
                            if (action) action();
                            if (closesOnTap_ && shown == showing_) removeCancelOverlay();
                        }),
                        "coBtnAction");
}

void ModalOverlay::showMessage(const QString& message, const std::function<void()>& action) {
    overlay_->child("msg")->setVisible(true);
    ctx_.formatTxt(overlay_->child("msg")->field("txt"), &message);
    const QString caption = overlay_->child("coBtn")->field("txt")->text();
    replaceButton(caption, action);
    ctx_.fixTextFields(overlay_);
    fitSheetToMessage();
    if (!ctx_.layout.widescreenAspect) rightBar_.rightBarClose();
}

void ModalOverlay::setTapListeners(bool addListener, bool withCode) {
    const stage::Handler close(this, &ModalOverlay::clickCancelOverlay);
    auto bg = overlay_->child("bg");
    ctx_.registry.removeEL(overlay_, stage::EventType::Click, close);
    ctx_.registry.removeEL(bg, stage::EventType::Click, close);
    if (!addListener) return;
    auto message = overlay_->child("msg");
    if (!withCode) {
        ctx_.registry.addEL(overlay_, stage::EventType::Click, close, "clickCancelOverlay");
        message->setMouseChildren(true);
        message->setMouseEnabled(true);
    } else {
        ctx_.registry.addEL(bg, stage::EventType::Click, close, "clickCancelOverlay");
        message->setMouseChildren(false);
        message->setMouseEnabled(false);
        overlay_->field("zoomTxt")->setVisible(false);
    }
}

void ModalOverlay::clickCancelOverlay() {
    removeCancelOverlay();
    ctx_.registry.removeEL(overlay_, stage::EventType::Click,
                           stage::Handler(this, &ModalOverlay::clickCancelOverlay));
}

void ModalOverlay::removeCancelOverlay() {
    selfCloseTimer_->stop();
    if (removingCO_ || !cancelOverlayOn_) return;
    removingCO_ = true;
    pages_.setGoBack(false);
    const auto shown = showing_;
    if (auto shade = bar_.clip()->find("bbParchCO"))
        stage::tween(shade, {{TweenProperty::Alpha, 0}},
                     {.seconds = kFadeSeconds, .ease = stage::Ease::SineIn});
    stage::tween(overlay_, {{TweenProperty::Alpha, 0}},
                 {.seconds = kFadeSeconds,
                  .ease = stage::Ease::SineIn,
                  .onComplete = [this, shown, alive = std::weak_ptr<bool>(alive_)] {
                      if (alive.expired()) return;
                      // A new dialog that came during the fade keeps the clip.
                      if (shown != showing_) return;
                      if (auto shade = bar_.clip()->find("bbParchCO")) ctx_.registry.killChild(shade);
                      overlay_->field("zoomTxt")->setText({});
                      if (auto icon = overlay_->find("icon")) ctx_.registry.killChild(icon);
                      ctx_.registry.killChild(overlay_);
                      cancelOverlayOn_ = false;
                      removingCO_ = false;
                      pages_.setGoBack(true);
                      overlay_->setMouseEnabled(true);
                      overlay_->setMouseChildren(true);
                      core::callHook(closed);
                      for (auto& then : std::exchange(afterClose_, {})) then();
                  }});
}

}  // namespace vellane::shell
