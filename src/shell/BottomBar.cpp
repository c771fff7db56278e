/*
 * Shows a title, a content and an optional action on the bottom bar, and remembers earlier states
 * so that they can be brought back. A request enters at setUpBB, which lets an open overlay take
 * it or hands it to buildNormally; that picks the state, changes the title and has a message or a
 * registered builder put new content on the parchment. New content fades in over the old with
 * blockers raised, and the end of the newest fade removes what is left and lowers them. The bar
 * must have been built before the rest is used.
 */
#include "shell/BottomBar.h"

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/Blockers.h"
#include "shell/ModalOverlay.h"
#include "storage/Text.h"

#include <algorithm>
#include <utility>

namespace vellane::shell {

using stage::TweenProperty;

namespace {
// 8 frames at 48 a second, about 0.167 s.
constexpr double kFadeSeconds = 8.0 / 48;
constexpr double kSweepSeconds = 2.5;
const QString kAppLock = QStringLiteral("appLock");
const QString kPrevious = QStringLiteral("previous");

// The special words count only when title, content and message all carry them.
bool allAre(const QString& word, const QString& a, const QString& b, const QString& c) {
    return a == word && b == word && c == word;
}

// A title too long for the ribbon shrinks to it; past a floor it breaks onto
// two lines, so that the longest name a user can type is read whole.
void fitToRibbon(const stage::TextFieldPtr& field) {
    constexpr double kFloor = 21, kTwoLines = 19;
    // With room for 200, a title 250 wide at size 30 shrinks to 24. One 400 wide would need 15, is
    // held at 21, and goes on to two lines if it is still too wide.
    const double room = field->boxWidth() - 4;
    field->setWordWrap(false);  // measured on one line
    if (field->textWidth() <= room) return;
    auto format = field->format();
    format.size = std::max(kFloor, format.size * room / field->textWidth());
    field->setFormat(format);
    if (field->textWidth() <= room) return;
    format.size = kTwoLines;
    field->setFormat(format);
    field->setWordWrap(true);
    // Two lines stand a little higher and taller than one, still on the ribbon.
    field->setY(field->y() - 4);
    field->setBoxSize(field->boxWidth(), field->boxHeight() + 8);
}
}  // namespace

BottomBar::BottomBar(ShellContext& context, Blockers& blockers) : ctx_(context), blockers_(blockers) {}

void BottomBar::build() {
    bar_ = stage::ClipLibrary::make("BottomBar");
    bar_->setName("bar");
    ctx_.layers.bottomBar->addChild(bar_);
    for (const char* name : {"bbMain", "bbShadow", "variableLeft", "variableRight"}) {
        // These parts let presses through, so that art lying over the parchment does not catch
        // them.
        auto part = bar_->child(name);
        part->setMouseEnabled(false);
        part->setMouseChildren(false);
    }
    placeFrame();
}

stage::ClipPtr BottomBar::parchment() const {
    return bar_->child("parchment");
}

// Sets positions and widths outright instead of adding to them, so it can be run again after the
// layout changes. With a left edge of -60 and a width of 600, the centred parts stand at 240.
void BottomBar::placeFrame() {
    const auto& l = ctx_.layout;
    auto& layer = *ctx_.layers.bottomBar;
    layer.setY(std::round(l.bottomAlign()));
    bar_->child("variableLeft")->setX(l.leftAlign());
    bar_->child("variableRight")->setX(l.rightAlign());
    auto parch = parchment();
    parch->setX(0);
    parch->child("bg")->setX(l.leftAlign());
    parch->child("bg")->setWidth(l.appWidth);
    bar_->child("bbShadow")->setX(l.leftAlign());
    bar_->child("bbShadow")->setWidth(l.appWidth);
    bar_->child("bbMain")->setX(l.leftAlign() + l.appWidth / 2.0);
    bar_->child("grab")->setX(l.leftAlign() + l.appWidth / 2.0);
    bar_->child("bbTitle")->setX(l.leftAlign() + l.appWidth / 2.0);
}

// Builders are tried in the order they were added and the first matching prefix wins, so a longer
// prefix has to be added before a shorter one that it begins with.
void BottomBar::addStripBuilder(const QString& kindPrefix, StripBuilder builder) {
    builders_.emplace_back(kindPrefix, std::move(builder));
}

QString BottomBar::titleShown() const {
    auto holder = bar_->child("bbTitle");
    if (holder->numChildren() == 0) return {};
    // The newest title is the last child; during a fade this is the one coming in.
    auto last = std::dynamic_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1));
    return last ? last->field("txt")->text() : QString();
}

void BottomBar::setUpBB(const QString& titleIn, const QString& content, const QString& message,
                        std::function<void()> action, bool makePrev, bool attentionNeeded) {
    // "BB" as a title means keep the one that shows.
    const QString title = titleIn == "BB" ? titleShown() : titleIn;
    if (overlay_ && overlay_->cancelOverlayOn()) {
        // While the overlay is up, a single "previous" among the three is enough to ignore the
        // request.
        if (title == kPrevious || content == kPrevious || message == kPrevious) return;
        // With the overlay up, a message is shown in it, and other content is built on the bar
        // before the overlay is taken away. If it is already leaving, the request is built as
        // usual.
        if (!overlay_->removingCO()) {
            if (content.startsWith("message")) {
                overlay_->showMessage(message, action);
                return;
            }
            buildNormally(title, content, message, std::move(action), makePrev, attentionNeeded);
            overlay_->removeCancelOverlay();
            return;
        }
    }
    buildNormally(title, content, message, std::move(action), makePrev, attentionNeeded);
}

void BottomBar::buildNormally(const QString& title, const QString& content, const QString& message,
                              std::function<void()> action, bool makePrev, bool attentionNeeded) {
    // The request is dropped here, not queued, and the history stays as it was.
    if (core::callHook(zooming)) return;
    BBState next{title, content, message, std::move(action)};
    if (allAre(kAppLock, title, content, message)) {
        // Builds the current state again, with its own action in place of the one passed in.
        next = current_;
    } else if (allAre(kPrevious, title, content, message)) {
        // With no earlier state the bar stays as it is.
        if (history_.empty()) return;
        next = history_.back();
        history_.pop_back();
    }
    // Only makePrev touches current_: going from A to B with it stores A and makes B current,
    // while without it B shows but is not remembered.
    if (makePrev) {
        history_.push_back(current_);
        current_ = next;
    }
    bbTitleSays(next.title);
    // Tells showsKind, when a builder calls it, whether this state is being remembered. The outer
    // value is put back because a builder may itself start another build.
    const bool outer = std::exchange(keeping_, makePrev);
    buildContent(next.content, next.message, attentionNeeded);
    keeping_ = outer;
    // Has to follow buildContent, since the button is attached to the topmost content of the
    // parchment.
    if (next.action) makeBBButton(next.action);
}

void BottomBar::buildContent(const QString& kind, const QString& message, bool attentionNeeded) {
    if (kind.startsWith("message")) {
        makeBBMessage(message, attentionNeeded);
        return;
    }
    for (const auto& [prefix, builder] : builders_) {
        // An empty prefix would match every kind, so it is passed over. A kind that no builder
        // claims adds no content.
        if (!prefix.isEmpty() && kind.startsWith(prefix)) {
            builder(kind);
            return;
        }
    }
}

// Lets a builder correct the kind recorded for the current state, so that going back later asks
// for what was really shown.
void BottomBar::showsKind(const QString& kind) {
    if (keeping_) current_.content = kind;
}

void BottomBar::makeBBMessage(const QString& message, bool attentionNeeded) {
    const auto& l = ctx_.layout;
    auto clip = stage::ClipLibrary::make("BBmessage");
    auto field = clip->field("txt");
    // Beside the open right bar the text keeps clear of its column, by the
    // same inset on both sides, so that it stays centred under the ribbon.
    const double covered = rightBarCovers ? rightBarCovers() : 0;
    // A bar covering 100 gives an inset of 66, so in an area 600 wide the text gets 600 - 80 - 132
    // = 388. A bar covering 34 or less gives none.
    const double inset = covered > 0 ? std::max(0.0, covered + 6 - 40) : 0;
    field->setWidth(l.appWidth - 80 - 2 * inset);
    clip->setX(l.leftAlign() + 40 + inset);
    ctx_.formatTxt(field, &message);
    // Shorter text is moved down: a height of 20 by 12, one of 40 by 6, and one of 60 not at all.
    const double shift = field->textHeight() < 26 ? 12 : field->textHeight() < 50 ? 6 : 0;
    field->setY(field->y() + shift);
    // Goes in before bbFade, which takes the topmost child as the new content.
    parchment()->addChild(clip);
    if (attentionNeeded && core::callHook(useMaskingOn)) attentionSweep(clip);
    bbFade();
}

// A bright copy of the text under a round mask that sweeps once across it.
void BottomBar::attentionSweep(const stage::ClipPtr& message) {
    const auto& l = ctx_.layout;
    auto field = message->field("txt");
    auto bright = stage::ClipLibrary::make("BBmessage");
    bright->setName("shine");
    auto brightField = bright->field("txt");
    // Width, height on the bar and format are copied from the laid-out field, so that the bright
    // text breaks and lies exactly over it.
    brightField->setWidth(field->width());
    brightField->setY(field->y());
    auto format = field->format();
    brightField->setFormat(format);
    brightField->setText(field->text());
    brightField->setColorTransform(stage::ColorTransform::tint(QColor(0xFF, 0xDE, 0x85), 1));
    auto mask = stage::ClipLibrary::make("LogoMaskCircle");
    mask->setName("sweep");
    // The mask moves in the message's coordinates, hence the message's x is taken off. With a left
    // edge of 0, a mask 50 wide and a message at 40 it starts at -90; with a right edge of 480 it
    // ends at 490.
    const double startX = l.leftAlign() - mask->width() - message->x();
    mask->setX(startX);
    mask->setY(-10);
    bright->addChild(mask);
    brightField->setMask(mask);
    // The copy lies above the message and must not take the presses meant for what is below.
    bright->setMouseEnabled(false);
    bright->setMouseChildren(false);
    message->addChild(bright);
    stage::tween(mask, {{TweenProperty::X, l.rightAlign() + mask->width() - message->x()}},
                 {.seconds = kSweepSeconds, .ease = stage::Ease::SineIn});
}

void BottomBar::makeBBButton(const std::function<void()>& doWhat) {
    auto parch = parchment();
    // Child 0 is the ground, so fewer than two children means there is no content to carry a
    // button.
    if (parch->numChildren() < 2) return;
    auto content = std::dynamic_pointer_cast<stage::Clip>(parch->childAt(parch->numChildren() - 1));
    if (!content) return;
    const auto& l = ctx_.layout;
    auto button = stage::ClipLibrary::make("HitArea");
    button->setName("bbButton");
    const QRectF area = parch->child("bg")->bounds(parch.get());
    button->setWidth(l.appWidth);
    button->setHeight(area.height());
    // The content may stand anywhere; the button covers the parchment.
    button->setPosition(l.leftAlign() - content->x(), area.y() - content->y());
    // As a child of the content, the button fades and is removed together with it.
    content->addChild(button);
    ctx_.registry.addEL(button, stage::EventType::Click, stage::Handler([doWhat] { doWhat(); }), "bbButton");
}

void BottomBar::addContent(const stage::ClipPtr& content) {
    parchment()->addChild(content);
    bbFade();
}

void BottomBar::bbFade() {
    // Each call raises a set at once; finishFade lowers them all together, so fades that never
    // finish themselves are still paid back.
    blockers_.hitBlockersOn("bbFade");
    ++fadeRun_;
    auto parch = parchment();
    auto fresh = parch->childAt(parch->numChildren() - 1);
    // The order is ground, old content, new content, so index 1 is old only when there are more
    // than two children.
    stage::DisplayObjectPtr old = parch->numChildren() > 2 ? parch->childAt(1) : nullptr;
    fresh->setAlpha(0);
    fresh->setBlendMode(stage::BlendMode::Layer);
    stage::tween(fresh, {{TweenProperty::Alpha, 1}}, {.seconds = kFadeSeconds, .ease = stage::Ease::SineIn});
    // Only the newest fade's end runs: a later fade takes over the same old
    // content, and its tween replaces the earlier one with its completion.
    const auto runs = fadeRun_;
    // The completion can come after the bar has been destroyed, so alive is checked before any
    // member is read.
    auto done = [this, old, runs, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        if (runs != fadeRun_) return;
        finishFade(old);
    };
    if (old) {
        old->setBlendMode(stage::BlendMode::Layer);
        stage::tween(old, {{TweenProperty::Alpha, 0}},
                     {.seconds = kFadeSeconds, .ease = stage::Ease::SineIn, .onComplete = done});
    } else {
        // With no old content to fade out, the new one's own fade has to carry the completion.
        stage::tween(fresh, {{TweenProperty::Alpha, 1}},
                     {.seconds = kFadeSeconds, .ease = stage::Ease::SineIn, .onComplete = done});
    }
}

void BottomBar::finishFade(const stage::DisplayObjectPtr& old) {
    // One set for every fade that ran into this one.
    auto parch = parchment();
    // The old content may have been taken off the parchment since the fade began, so its parent is
    // checked first.
    if (old && old->parentPtr() == parch) ctx_.registry.killChild(old);
    while (parch->numChildren() >= 3) ctx_.registry.killChild(parch->childAt(1));
    // If fadeRun_ is 5 and fadeDone_ is 2, three fades ran together and three sets are lowered.
    for (std::uint64_t i = 0; i < fadeRun_ - fadeDone_; ++i) blockers_.hitBlockersOff("bbFade");
    fadeDone_ = fadeRun_;
    // Told last, when the old content has gone and the blockers of the fades are down.
    contentShown.notify();
}

void BottomBar::bbTitleSays(const QString& saysWhatIn, bool hb) {
    const QString saysWhat = storage::unDBizeText(saysWhatIn);
    // The text is compared after conversion, and an unchanged title neither fades nor raises
    // blockers.
    if (saysWhat == titleShown()) return;
    auto holder = bar_->child("bbTitle");
    if (hb) blockers_.hitBlockersOn("bbTitleSays");
    auto title = stage::ClipLibrary::make("BBTitleTxt");
    auto field = title->field("txt");
    ctx_.formatTxt(field, &saysWhat);
    fitToRibbon(field);
    // Taken before the new title is added, which would otherwise be found as the old one.
    stage::DisplayObjectPtr old =
        holder->numChildren() ? holder->childAt(holder->numChildren() - 1) : nullptr;
    holder->addChild(title);
    title->setAlpha(0);
    stage::tween(title, {{TweenProperty::Alpha, 1}}, {.seconds = kFadeSeconds, .ease = stage::Ease::SineIn});
    auto done = [this, old, hb, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        if (old) ctx_.registry.killChild(old);
        if (hb) blockers_.hitBlockersOff("bbTitleSays");
    };
    if (old) {
        stage::tween(old, {{TweenProperty::Alpha, 0}},
                     {.seconds = kFadeSeconds, .ease = stage::Ease::SineIn, .onComplete = done});
    } else {
        // With no old title there is nothing to wait for, so the blockers come down at once while
        // the new title is still fading in.
        done();
    }
}

// Without clearCurrent the state now recorded stays, and becomes the first entry when the next one
// is remembered.
void BottomBar::clearPreviousHistory(bool clearCurrent) {
    history_.clear();
    if (clearCurrent) current_ = {};
}

}  // namespace vellane::shell
