/*
 * Runs the intro clip from set-up to removal, with every step working on the one clip held in
 * intro_. Progress, the first-run message and notices share the firstTimeMsg panel, so a notice
 * saves what it displaces and endNotice restores it. The way out has two halves: startAppAnimation
 * slides the mask and calls the handOver hook, then the fade waits until introOut1Start is called
 * from outside. From there introOut2 and introOut3 follow as each tween completes.
 */
#include "core/Intro.h"

#include "core/Layout.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"

namespace vellane::core {

using stage::Ease;
using stage::TweenProperty;

// Looks among the animation's direct children first, then inside firstTimeMsg, so callers need not
// know where a part is nested. A direct child that is not a Clip comes back as null.
stage::ClipPtr Intro::part(const char* name) const {
    auto anim = intro_->child("logoAnim");
    if (std::string_view(name) == "logoAnim") return anim;
    if (auto p = anim->find(name)) return std::dynamic_pointer_cast<stage::Clip>(p);
    return anim->child("firstTimeMsg")->child(name);
}

void Intro::setUpOurIntro(const stage::ClipPtr& intro, const Layout& layout, bool useMasking) {
    intro_ = intro;
    // A notice saved from an earlier clip must not be restored into this one, and the new clip
    // needs its own tap listener.
    before_.reset();
    tap_.reset();
    intro_->setScale(Layout::appResizer);
    auto bar = part("progressBar");
    auto track = part("progressBack");
    barStretch_ = 1;
    bar->setScaleX(0);
    auto logo = part("logo");
    auto mask = part("logoMask");
    logo->setCacheAsBitmap(true);
    mask->setCacheAsBitmap(true);
    intro_->setBlendMode(stage::BlendMode::Layer);
    intro_->setAlpha(1);
    if (layout.widescreenAspect) {
        // The groove spans the middle three fifths of the area; the intro is
        // scaled, so stage lengths are divided by its scale. The fill keeps to
        // the groove's inside, which the stretch widens with the rest.
        const double natural = track->width();
        // With appWidth 1600 and a left edge at -500, the groove becomes 1600 * 0.6 / 1.25 = 768
        // wide and starts at (320 - 500) / 1.25 = -144.
        track->setWidth(layout.appWidth * 0.6 / Layout::appResizer);
        track->setX((layout.appWidth * 0.2 + layout.leftAlign()) / Layout::appResizer);
        // The natural width had to be read before setWidth. A groove stretched from 384 to 768
        // gives 2, which puts the fill 30 inside the groove instead of 15.
        barStretch_ = track->width() / natural;
        bar->setX(track->x() + kGrooveInset * barStretch_);
    }
    // The ground covers the whole area, however the layout stretched it.
    auto ground = intro_->child("ground");
    ground->setPosition(layout.leftAlign() / Layout::appResizer, layout.topAlign() / Layout::appResizer);
    ground->setWidth(layout.appWidth / Layout::appResizer);
    ground->setHeight(layout.appHeight / Layout::appResizer);
    mask->setVisible(useMasking);
    logo->setMask(useMasking ? mask : nullptr);
}

bool Intro::onStage() const {
    // intro_ stays set after introOut3 removes the clip, so the pointer alone does not show that
    // the intro is up.
    return intro_ && intro_->stage();
}

void Intro::showFirstRunMessage(const QString& text) {
    if (!intro_) return;
    auto panel = part("firstTimeMsg");
    panel->field("txt")->setText(text);
    panel->setVisible(true);
}

void Intro::setProgress(double fraction) {
    if (!intro_) return;
    // The clamp keeps the fill inside the groove; half done with a stretch of 2 gives a scale of
    // 1.
    part("progressBar")->setScaleX(std::clamp(fraction, 0.0, 1.0) * barStretch_);
}

bool Intro::covering() const {
    // The mark's animation goes before the clip does, in introOut2, and the panel for notices goes
    // with it.
    return onStage() && intro_->visible() && intro_->find("logoAnim");
}

bool Intro::showNotice(const QString& text) {
    if (!covering()) return false;
    auto panel = part("firstTimeMsg");
    auto field = panel->field("txt");
    // Saved for the first notice only: a second one would otherwise store the first one's text as
    // the first-run message.
    if (!before_) before_ = Before{field->text(), panel->visible()};
    if (hooks_.formatText)
        hooks_.formatText(field, text);
    else
        field->setText(text);
    panel->setAlpha(1);
    // Without a first-run download under way, no empty progress bar shows.
    for (const char* bar : {"progressBack", "progressBar"}) panel->child(bar)->setVisible(before_->shown);
    panel->setVisible(true);
    // One listener serves all notices in a row, so a tap is reported once.
    if (!tap_) {
        tap_ = stage::Handler([this] { tapped(); });
        registry_.addEL(intro_, stage::EventType::Click, *tap_, "noticeTapped");
    }
    return true;
}

void Intro::tapped() {
    noticeTapped_.notify();
}

void Intro::endNotice() {
    // The click listener stays while anyone still listens to noticeTapped_; a later endNotice can
    // then remove it.
    if (intro_ && tap_ && noticeTapped_.listenerCount() == 0) {
        registry_.removeEL(intro_, stage::EventType::Click, *tap_);
        tap_.reset();
    }
    // Once introOut2 has removed the animation there is no panel left to restore.
    if (!intro_ || !before_ || !intro_->find("logoAnim")) return;
    // The first-run text comes back while the request is out again.
    auto panel = part("firstTimeMsg");
    panel->field("txt")->setText(before_->text);
    panel->setVisible(before_->shown);
    for (const char* bar : {"progressBack", "progressBar"}) panel->child(bar)->setVisible(true);
    before_.reset();
}

void Intro::startAppAnimation() {
    if (!onStage()) return;
    if (hooks_.slideSound) hooks_.slideSound();
    // The slide takes 1.5 of the 2 seconds; the message panel fades beside it in two thirds of a
    // second.
    stage::tween(
        part("logoMask"), {{TweenProperty::X, 450}},
        {.seconds = introTweenTime * 0.75, .ease = Ease::SineOut, .onComplete = [this] { introOut1(); }});
    auto panel = part("firstTimeMsg");
    if (panel->visible())
        stage::tween(panel, {{TweenProperty::Alpha, 0}},
                     {.seconds = introTweenTime / 3, .ease = Ease::SineOut});
}

void Intro::introOut1() {
    if (hooks_.handOver) hooks_.handOver();
}

void Intro::introOut1Start() {
    if (!onStage()) return;
    auto anim = intro_->find("logoAnim");
    if (!anim) return;  // already fading past the mark
    stage::tween(
        anim, {{TweenProperty::Alpha, 0}},
        {.seconds = introTweenTime / 2, .ease = Ease::SineOut, .onComplete = [this] { introOut2(); }});
}

void Intro::introOut2() {
    if (!onStage()) return;
    // The layout is fitted again while the intro still hides the page beneath.
    if (hooks_.resizeApp) hooks_.resizeApp();
    if (auto anim = intro_->find("logoAnim")) registry_.killChild(anim);
    stage::tween(
        intro_, {{TweenProperty::Alpha, 0}},
        {.seconds = introTweenTime / 3, .ease = Ease::SineIn, .onComplete = [this] { introOut3(); }});
}

void Intro::introOut3() {
    if (!onStage()) return;
    registry_.killChild(intro_);
}

}  // namespace vellane::core
