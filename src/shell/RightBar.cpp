/*
 * Builds a menu column at the right edge and moves it in two ways: the whole layer slides sideways
 * between open and closed, and the parchment inside it scrolls up and down. build() has to come
 * first, then setUpRbIcons() fills the column from rbIcons. Both drags work alike: a press starts
 * a timer and a stage-wide release listener, the ticks follow the pointer, and the release ends
 * both and settles the position. A click reaches its action through clickIcon(), or by way of
 * areYouSure() while the guard is up.
 */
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

namespace {
constexpr double kDragBuffer = 5;
constexpr double kOverscroll = 15;
constexpr double kSpringSeconds = 0.25;

// The size that a label was given, before any fitting shrank it.
struct LabelSize {
    double size = 0;
};
}  // namespace

RightBar::RightBar(ShellContext& context, Blockers& blockers)
    : ctx_(context),
      blockers_(blockers),
      dragTimer_(std::make_unique<stage::Timer>(5)),
      columnTimer_(std::make_unique<stage::Timer>(5)),
      glide_([this](double step) { glideStep(step); }) {
    dragTimer_->addEventListener(EventType::Timer, [this] { rbDragTimer(); });
    columnTimer_->addEventListener(EventType::Timer, [this] { columnTick(); });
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
    auto parchment = bar_->child("parchment");
    ctx_.registry.addEL(parchment, EventType::MouseDown, Handler(this, &RightBar::downRB), "downRB");
    if (ctx_.isDesktop && ctx_.isDesktop())
        ctx_.registry.addEL(parchment, EventType::MouseWheel, Handler(this, &RightBar::wheelRB), "wheelRB");
}

// Lays the frame out from the current layout and can run again when that changes. The column goes
// back to its top, so its scroll position is lost, while rbOpenNow_ decides where the layer
// stands. With rightAlign() at 1000 the open position is 992 and the closed one 1070.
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
    bar_->child("moreAbove")->setY(l.topAlign());
    bar_->child("moreBelow")->setY(l.bottomAlign());
    sizeColumn();
    showMore();
    layer.setX(rbOpenNow_ ? openPos_ : rbClosePos());
}

bool RightBar::columnScrolls() const {
    auto h = holder();
    return h && h->height() > ctx_.layout.appHeight - 100.0;
}

void RightBar::showMore() {
    const bool scrolls = columnScrolls();
    const double y = bar_->child("parchment")->y();
    bar_->child("moreAbove")->setVisible(scrolls && y < rbParchInitialY() - 0.5);
    bar_->child("moreBelow")->setVisible(scrolls && y > rbParchMinY() + 0.5);
}

void RightBar::fitCaptions() {
    auto h = holder();
    if (!h) return;
    ctx_.fixTextFields(bar_);
    for (const auto& child : h->children()) {
        auto icon = std::dynamic_pointer_cast<stage::Clip>(child);
        auto caption = icon ? std::dynamic_pointer_cast<stage::TextField>(icon->find("caption")) : nullptr;
        if (!caption) continue;
        auto& given = caption->data<LabelSize>();
        auto format = caption->format();
        // The size is recorded once and restored before each fitting, so repeated calls do not
        // shrink a label further and further.
        if (given.size == 0) given.size = format.size;
        format.size = given.size;
        caption->setFormat(format);
        // Glyphs do not scale quite in proportion: a second step settles it.
        const double room = caption->boxWidth() - 2;
        for (int step = 0; step < 3 && caption->textWidth() > room; ++step) {
            // A text 80 wide in a room of 58 goes from size 20 to 20 * 0.99 * 58 / 80, about 14.4.
            // The loop stops once the text fits, or after three steps.
            format.size *= 0.99 * room / caption->textWidth();
            caption->setFormat(format);
        }
    }
}

double RightBar::coveredWidth() const {
    if (!ctx_.layout.widescreenAspect || !rbOpenNow_) return 0;
    return columnWidth();
}

double RightBar::columnWidth() const {
    constexpr double kColumnLeft = 74;  // the wood's inner edge, left of the bar's origin
    return std::max(0.0, ctx_.layout.rightAlign() - (openPos_ - kColumnLeft));
}

void RightBar::sizeColumn() {
    // The wood scrolls with the icons: it reaches past the last one by more
    // than the column can be dragged, so that the area's foot never shows
    // the bottom bar through it.
    auto h = holder();
    // A holder 1300 high gives 38 + 1300 + 100 + 30 = 1468. In an area 768 high with its top at 0,
    // the column can be dragged up to y -565, which still leaves 903 of that height below the top.
    const double icons = h ? kRbiY + h->height() + 100 + 2 * kOverscroll : 0;
    bar_->child("parchment")->child("bg")->setHeight(std::max<double>(ctx_.layout.appHeight, icons));
}

void RightBar::setUpRbIcons() {
    auto parchment = bar_->child("parchment");
    if (auto old = parchment->find("rb")) ctx_.registry.killChild(old);
    auto holder = stage::Clip::make("rb");
    holder->setY(kRbiY);
    parchment->setY(ctx_.layout.topAlign());
    parchment->addChild(holder);
    double y = 0;
    for (const auto& entry : rbIcons) {
        auto icon = stage::ClipLibrary::make(entry.icon.toStdString());
        icon->setName(entry.icon.toStdString());
        icon->setY(y);
        y += 100;
        holder->addChild(icon);
        // The listener keeps its own copy of the name, because entry refers into rbIcons, which
        // may change while the icon stands.
        const QString name = entry.icon;
        ctx_.registry.addEL(icon, EventType::Click, Handler([this, name] { clickIcon(name); }),
                            entry.icon.toStdString());
    }
    if (auto cap = holder->find("RB_cap")) holder->setChildIndex(*cap, 0);
    sizeColumn();
    // The old guard went with the old holder, but the flag still says it is up, and
    // makeAreYouSure() returns at once while it is set. Clearing it first lets a new guard cover
    // the new icons.
    if (checkingSure_) {
        checkingSure_ = false;
        makeAreYouSure();
    }
    fitCaptions();
    showMore();
}

void RightBar::clickIcon(const QString& icon) {
    for (const auto& entry : rbIcons)
        if (entry.icon == icon && entry.click) {
            auto click = entry.click;  // the column may be rebuilt by the click
            click();
            return;
        }
}

stage::ClipPtr RightBar::holder() const {
    auto found = bar_->child("parchment")->find("rb");
    return std::static_pointer_cast<stage::Clip>(found);
}

double RightBar::rbParchInitialY() const {
    return ctx_.layout.topAlign();
}

// The smallest y at which the parchment may rest. With topAlign() at 0, an area 768 high and a
// holder 1300 high it is 0 - 1398 + 768 + 80 = -550.
double RightBar::rbParchMinY() const {
    auto h = holder();
    const double height = h ? h->height() : 0;
    return rbParchInitialY() - (height + 98) + ctx_.layout.appHeight + 80;
}

// Takes the pointer's offset twice: initialDragOffset_ keeps its value to tell whether a drag has
// begun, while columnOffset_ is corrected as the drag goes on. A column that does not scroll gets
// no timer and no release listener.
void RightBar::downRB() {
    auto h = holder();
    if (!h) return;
    auto parchment = bar_->child("parchment");
    glide_.press(parchment->y());
    initialDragOffset_ = bar_->mousePosition().y() - parchment->y();
    columnOffset_ = initialDragOffset_;
    if (h->height() <= ctx_.layout.appHeight - 100.0) return;
    draggingRB_ = false;
    columnTimer_->start();
    ctx_.registry.addEL(ctx_.stage, EventType::MouseUp, Handler(this, &RightBar::columnRelease), "upRB");
}

void RightBar::columnTick() {
    auto parchment = bar_->child("parchment");
    const double pointer = bar_->mousePosition().y();
    if (!draggingRB_) {
        // A move of 5 or less is still a tap: from an offset of 300, 305 starts nothing and 306
        // starts the drag. Coming back within the buffer does not end it.
        if (std::abs((pointer - parchment->y()) - initialDragOffset_) <= kDragBuffer) return;
        draggingRB_ = true;
    }
    // Ticks repeat, so this flag raises the blockers once per drag. columnRelease() lowers them
    // only if it is set, which a plain tap does not do.
    if (!columnHeld_) {
        blockers_.hitBlockersOn("rbColumn");
        columnHeld_ = true;
    }
    const double y =
        std::clamp(pointer - columnOffset_, rbParchMinY() - kOverscroll, rbParchInitialY() + kOverscroll);
    parchment->setY(y);
    showMore();
    // Taking the offset anew after the clamp lets the column follow at once when the pointer turns
    // back. Pressed at 300 with the column at 0, a pointer at 340 gives y 15 and offset 325, so
    // 330 then gives y 5.
    columnOffset_ = pointer - y;
    glide_.dragged(y);
}

void RightBar::columnRelease() {
    ctx_.registry.removeEL(ctx_.stage, EventType::MouseUp, Handler(this, &RightBar::columnRelease));
    columnTimer_->stop();
    auto parchment = bar_->child("parchment");
    // The order matters: the glide is released first, so that checkRBEdges() below can stop it if
    // the column already lies past an end.
    glide_.release(parchment->y());
    draggingRB_ = false;
    if (columnHeld_) {
        columnHeld_ = false;
        blockers_.hitBlockersOff("rbColumn");
    }
    checkRBEdges();
}

void RightBar::glideStep(double step) {
    auto parchment = bar_->child("parchment");
    parchment->setY(parchment->y() + step);
    checkRBEdges();
    showMore();
}

void RightBar::checkRBEdges() {
    auto parchment = bar_->child("parchment");
    const double y = parchment->y();
    double target = y;
    if (y > rbParchInitialY())
        target = rbParchInitialY();
    else if (y < rbParchMinY())
        target = rbParchMinY();
    if (target == y) return;
    glide_.stop();
    // The tween may outlive this object, so its callback touches members only while alive_ still
    // exists.
    std::weak_ptr<bool> alive = alive_;
    stage::tween(parchment, {{TweenProperty::Y, target}},
                 {.seconds = kSpringSeconds, .ease = stage::Ease::SineOut, .onUpdate = [this, alive] {
                      if (!alive.expired()) showMore();
                  }});
}

void RightBar::wheelRB(stage::Event& event) {
    auto h = holder();
    if (!h || h->height() <= ctx_.layout.appHeight - 100.0) return;
    auto parchment = bar_->child("parchment");
    parchment->setY(
        std::clamp(parchment->y() + 10.0 * event.pointer.wheelLines, rbParchMinY(), rbParchInitialY()));
    showMore();
}

// Each finished fade calls this again, which makes the pulse. Only the fade-in asks for
// rbFlashing, so clearing the flag lets the indicator fade out and stay at 0. A call in mid-fade
// finds alpha between 0 and 1 and does nothing, so no second pulse starts.
void RightBar::rbIndicatorFlash() {
    auto indicator = bar_->child("rbMain")->find("indicator");
    if (!indicator) return;
    std::weak_ptr<bool> alive = alive_;
    const auto again = [this, alive] {
        if (!alive.expired()) rbIndicatorFlash();
    };
    if (indicator->alpha() >= 1)
        stage::tween(indicator, {{TweenProperty::Alpha, 0}},
                     {.seconds = 1, .ease = stage::Ease::SineIn, .onComplete = again});
    else if (indicator->alpha() <= 0 && rbFlashing)
        stage::tween(indicator, {{TweenProperty::Alpha, 1}},
                     {.seconds = 1, .ease = stage::Ease::SineIn, .onComplete = again});
}

void RightBar::makeAreYouSure() {
    auto h = holder();
    if (checkingSure_ || !h) return;
    auto guard = stage::ClipLibrary::make("HitArea");
    guard->setName("ays");
    const double width = h->width(), height = h->height();
    guard->setWidth(width);
    guard->setHeight(height);
    h->addChild(guard);
    ctx_.registry.addEL(guard, EventType::Click, Handler(this, &RightBar::areYouSure), "areYouSure");
    checkingSure_ = true;
}

void RightBar::removeAreYouSure() {
    auto h = holder();
    if (!checkingSure_) return;
    if (h)
        if (auto guard = h->find("ays")) ctx_.registry.killChild(guard);
    checkingSure_ = false;
}

// The guard takes the click in place of the icons, so the icon is found from the pointer's height.
// Where two meet, the later child wins: at y 200, an icon that begins there beats one that ends
// there.
void RightBar::areYouSure() {
    auto h = holder();
    if (!h) return;
    const double y = h->mousePosition().y();
    QString clicked;
    for (const auto& child : h->children()) {
        if (child->name() == "ays") continue;
        if (y >= child->y() && y <= child->y() + child->height())
            clicked = QString::fromStdString(child->name());
    }
    if (clicked.isEmpty()) return;
    static const QStringList harmless = {"RB_help", "RB_lock", "RB_chat"};
    if (harmless.contains(clicked) || core::callHook(chatOn)) {
        clickIcon(clicked);
        return;
    }
    if (!askBeforeLeaving) return;
    askBeforeLeaving([this, clicked] {
        // The guard goes first: if the click rebuilds the column while checkingSure_ is set,
        // setUpRbIcons() puts the guard back.
        removeAreYouSure();
        clickIcon(clicked);
    });
}

void RightBar::slideTo(double x) {
    auto layer = ctx_.layers.rightBar;
    if (layer->x() == x) return;
    // The time grows with the distance: 35 units take 0.25 seconds, the full way of 78 about 0.56.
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
    // Removing first keeps repeated calls with true from adding a second listener.
    ctx_.registry.removeEL(grab, EventType::MouseDown, press);
    if (on) ctx_.registry.addEL(grab, EventType::MouseDown, press, "rbDragOn");
}

void RightBar::rbDragOn() {
    auto layer = ctx_.layers.rightBar;
    // A press while the bar slides is ignored, and so is one during a drag
    // whose release never came (the pointer left the window): a second set
    // of blockers would outlast the one release that ends the drag.
    if (dragging_ || (layer->x() != openPos_ && layer->x() != rbClosePos())) return;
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
    // At either end the bar is already in place and only the flag is set. In between, the nearer
    // side wins: with 992 and 1070 the middle is 1031, so 1020 opens the bar and 1031 closes it.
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
