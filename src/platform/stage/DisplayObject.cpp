/*
 * Holds an object's place, look and name in the display tree and passes events up that tree. A
 * property setter such as setX() returns early on an equal value, then calls aboutToChange(),
 * stores the value and calls changedSelf(), so that the stage hears of the object while its old
 * state still holds. Changes reach the stage by climbing to the top object, whose rootOf_ points
 * to it, and drop the cached bounds and paint of the ancestors on the way. A change of an object's
 * own content goes through invalidate() or childrenChanged() instead, which drop its own caches as
 * well.
 */
#include "DisplayObject.h"

#include "Clip.h"
#include "DisplayTree.h"
#include "Painter.h"
#include "Stage.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

namespace vellane::stage {

namespace detail {
// Objects with at least one EnterFrame listener, each listed once. The pointers do not own, so the
// destructor has to take out an object that still listens.
std::vector<DisplayObject*>& frameListeners() {
    static std::vector<DisplayObject*> list;
    return list;
}
// Counts listeners, not objects, over the whole process: an object with two of them adds two, and
// its destructor takes off whatever it still has.
int& stageListenerCount() {
    static int count = 0;
    return count;
}
}  // namespace detail

namespace {

constexpr std::array<std::pair<BlendMode, std::string_view>, 3> kBlendNames{{
    {BlendMode::Normal, "normal"},
    {BlendMode::Layer, "layer"},
    {BlendMode::Multiply, "multiply"},
}};

// Fixed width, so that no generated name is a prefix of another and paths
// of siblings never prefix each other.
std::string generatedName() {
    static unsigned long long next = 1;
    return QStringLiteral("instance%1").arg(next++, 8, 10, QLatin1Char('0')).toStdString();
}

// Sine and cosine that are exact at multiples of 90°, so that turned
// sprites stay axis-aligned.
std::pair<double, double> sinCos(double degrees) {
    const double quarter = degrees / 90;
    if (quarter == std::floor(quarter)) {
        // The second modulo brings negative turns into 0..3: -90° is quarter -1, which becomes 3
        // and gives sine -1 and cosine 0.
        switch (((static_cast<int>(quarter) % 4) + 4) % 4) {
            case 0:
                return {0, 1};
            case 1:
                return {1, 0};
            case 2:
                return {0, -1};
            default:
                return {-1, 0};
        }
    }
    const double r = degrees * std::numbers::pi / 180;
    return {std::sin(r), std::cos(r)};
}

bool isPointerEvent(EventType t) {
    switch (t) {
        case EventType::MouseDown:
        case EventType::MouseUp:
        case EventType::Click:
        case EventType::MouseMove:
        case EventType::MouseOver:
        case EventType::MouseOut:
        case EventType::RollOver:
        case EventType::RollOut:
        case EventType::MouseWheel:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<BlendMode> blendModeFromName(std::string_view name) {
    for (auto [m, n] : kBlendNames)
        if (n == name) return m;
    return std::nullopt;
}

DisplayObject::DisplayObject() : name_(generatedName()) {}

DisplayObject::~DisplayObject() {
    if (hasEventListener(EventType::EnterFrame)) std::erase(detail::frameListeners(), this);
    detail::stageListenerCount() -=
        static_cast<int>(listenerCount(EventType::AddedToStage) + listenerCount(EventType::RemovedFromStage));
    // A mask that is also held elsewhere lives on, and would otherwise keep its flag.
    if (mask_) mask_->isMask_ = false;
}

void DisplayObject::setName(std::string name) {
    if (name == name_) return;
    // The new name is in place before the parent is told, and the old one is passed along because
    // it can no longer be read from the object.
    std::string old = std::exchange(name_, std::move(name));
    if (parent_) parent_->renamed(this, old);
}

std::shared_ptr<Clip> DisplayObject::parentPtr() const {
    return parent_ ? std::static_pointer_cast<Clip>(parent_->shared_from_this()) : nullptr;
}

Stage* DisplayObject::stage() const {
    const DisplayObject* top = this;
    while (top->parent_) top = top->parent_;
    // Null when the tree is not on a stage.
    return top->rootOf_;
}

std::string DisplayObject::path() const {
    std::vector<const std::string*> names;
    for (const DisplayObject* o = this; o; o = o->parent_) names.push_back(&o->name_);
    std::string out;
    // The names were gathered from the object upwards, so they are read backwards to put the top
    // one first, as in a>b>c.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!out.empty()) out += '>';
        out += **it;
    }
    return out;
}

void DisplayObject::removeFromParent() {
    if (parent_) parent_->removeChild(*this);
}

void DisplayObject::setX(double v) {
    if (v == x_) return;
    aboutToChange();
    x_ = v;
    changedSelf();
}
void DisplayObject::setY(double v) {
    if (v == y_) return;
    aboutToChange();
    y_ = v;
    changedSelf();
}
void DisplayObject::setPosition(double x, double y) {
    if (x == x_ && y == y_) return;
    aboutToChange();
    x_ = x;
    y_ = y;
    changedSelf();
}
void DisplayObject::setScaleX(double v) {
    if (v == scaleX_) return;
    aboutToChange();
    scaleX_ = v;
    changedSelf();
}
void DisplayObject::setScaleY(double v) {
    if (v == scaleY_) return;
    aboutToChange();
    scaleY_ = v;
    changedSelf();
}
void DisplayObject::setScale(double both) {
    if (both == scaleX_ && both == scaleY_) return;
    aboutToChange();
    scaleX_ = scaleY_ = both;
    changedSelf();
}
void DisplayObject::setRotation(double degrees) {
    // Brings the angle into the range above -180 up to 180, so that equal directions compare equal
    // below: 270 becomes -90, and -180 becomes 180. fmod keeps the sign of its input, hence a
    // check on either side.
    double r = std::fmod(degrees, 360.0);
    if (r > 180) r -= 360;
    if (r <= -180) r += 360;
    if (r == rotation_) return;
    aboutToChange();
    rotation_ = r;
    std::tie(sin_, cos_) = sinCos(r);
    changedSelf();
}

double DisplayObject::width() const {
    return boundsInParent().width();
}
double DisplayObject::height() const {
    return boundsInParent().height();
}

void DisplayObject::setWidth(double w) {
    // Scales by ratio: a scale of 2 at width 100 becomes 3 for setWidth(150). The measured width
    // is positive even for a mirrored object, so a negative scale keeps its sign. Content without
    // any width leaves the scale alone.
    const double current = width();
    if (current > 0) {
        setScaleX(scaleX_ * w / current);
    } else if (const double own = localBounds().width(); own > 0 && rotation_ == 0) {
        setScaleX(w / own);  // scaled to nothing before: start from the content's width
    }
}

void DisplayObject::setHeight(double h) {
    const double current = height();
    if (current > 0) {
        setScaleY(scaleY_ * h / current);
    } else if (const double own = localBounds().height(); own > 0 && rotation_ == 0) {
        setScaleY(h / own);
    }
}

void DisplayObject::setAlpha(double a) {
    // Clamped before the comparison, so that 1.5 on an opaque object counts as no change.
    a = std::clamp(a, 0.0, 1.0);
    if (a == alpha_) return;
    aboutToChange();
    alpha_ = a;
    changedSelf();
}
void DisplayObject::setVisible(bool v) {
    if (v == visible_) return;
    aboutToChange();
    visible_ = v;
    changedSelf();
}
void DisplayObject::setBlendMode(BlendMode mode) {
    if (mode == blend_) return;
    aboutToChange();
    blend_ = mode;
    changedSelf();
}
void DisplayObject::setColorTransform(const ColorTransform& ct) {
    if (ct == colour_) return;
    aboutToChange();
    colour_ = ct;
    changedSelf();
}
void DisplayObject::setMask(DisplayObjectPtr mask) {
    if (mask == mask_) return;
    aboutToChange();
    // The flag sits on the masks themselves, so the old and the new one change along with this
    // object. All three are announced before any flag is switched.
    if (mask_) mask_->aboutToChange();
    if (mask) mask->aboutToChange();
    if (mask_) {
        mask_->isMask_ = false;
        mask_->changedSelf();
    }
    mask_ = std::move(mask);
    if (mask_) {
        mask_->isMask_ = true;
        mask_->changedSelf();
    }
    changedSelf();
}
void DisplayObject::setCacheAsBitmap(bool on) {
    if (on == cacheAsBitmap_) return;
    aboutToChange();
    cacheAsBitmap_ = on;
    // Only the bitmap is let go; the rest of the paint cache stays.
    if (!on && paintCache_) paintCache_->bitmap = {};
    changedSelf();
}

QTransform DisplayObject::transform() const {
    // Scales first, then turns, then moves: with an x scale of 2 and a turn of 90°, the point (1,
    // 0) lands on (0, 2) before x_ and y_ are added.
    return QTransform(cos_ * scaleX_, sin_ * scaleX_, -sin_ * scaleY_, cos_ * scaleY_, x_, y_);
}

QTransform DisplayObject::globalTransform() const {
    QTransform t = transform();
    // In Qt the left factor is applied first, so each parent is multiplied on from the right.
    for (const DisplayObject* p = parent_; p; p = p->parent_) t *= p->transform();
    return t;
}

QPointF DisplayObject::localToGlobal(QPointF p) const {
    return globalTransform().map(p);
}
QPointF DisplayObject::globalToLocal(QPointF p) const {
    return globalTransform().inverted().map(p);
}

QPointF DisplayObject::mousePosition() const {
    const Stage* s = stage();
    return s ? globalToLocal(s->mousePosition()) : QPointF();
}

QRectF DisplayObject::bounds(const DisplayObject* space) const {
    if (space == this) return localBounds();
    // Goes up to the outermost space and from there down into `space`; with null the result stays
    // in outermost coordinates. For a turned object this is the upright box around its turned
    // bounds.
    QTransform t = globalTransform();
    if (space) t *= space->globalTransform().inverted();
    return t.mapRect(localBounds());
}

QRectF DisplayObject::boundsInParent() const {
    return transform().mapRect(localBounds());
}

bool DisplayObject::hitTestPoint(QPointF stagePoint) const {
    // The point is taken into the object's own space, so a turned object is tested against its
    // turned box and not the larger upright one. Only the box counts, not the shape drawn in it.
    return localBounds().contains(globalToLocal(stagePoint));
}

void DisplayObject::dispatchEvent(Event& event) {
    // The path is fixed now: listeners that move objects do not change it.
    std::vector<std::shared_ptr<DisplayObject>> chain;
    // The shared pointers keep each object on the path alive until the event is through, even if a
    // listener removes it. The object and its ancestors must therefore already be owned by shared
    // pointers.
    for (DisplayObject* o = this; o; o = o->parent_) chain.push_back(o->shared_from_this());
    Stage* stage = chain.back()->rootOf_;
    event.target_ = this;
    const bool pointer = isPointerEvent(event.type());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        // The target is notified in any case, its ancestors only while the event bubbles and has
        // not been stopped. Returning here leaves out the stage too.
        if (i > 0 && (!event.bubbles() || event.stopped_)) return;
        if (pointer) event.pointer.local = chain[i]->globalToLocal(event.pointer.stage);
        chain[i]->notify(event);
    }
    // The stage is not in the chain, so it gets a bubbling event last, with the stage point as its
    // local one.
    if (stage && event.bubbles() && !event.stopped_) {
        if (pointer) event.pointer.local = event.pointer.stage;
        static_cast<EventDispatcher*>(stage)->notify(event);
    }
}

void DisplayObject::invalidate() {
    boundsCache_.reset();
    if (paintCache_) paintCache_->stale();
    changedSelf();
}

void DisplayObject::changedSelf() {
    DisplayObject* top = this;
    // Starts at the parent: a move or a new alpha leaves this object's own caches as they are.
    for (DisplayObject* p = parent_; p; p = p->parent_) {
        p->boundsCache_.reset();
        if (p->paintCache_) p->paintCache_->stale();
        top = p;
    }
    if (Stage* stage = top->rootOf_) {
        if (damagedOn_ != stage) stage->damageWhole();
        stage->markDirty();
    }
}

void DisplayObject::aboutToChange() {
    // Has to run before the field is written, because the stage is handed the object itself and
    // can read only what it holds at that moment.
    if (Stage* s = stage()) s->damagePlaceOf(*this);
}

void DisplayObject::childrenChanged() {
    // Children are part of this object's content, so its own caches go as well. The stage is only
    // marked dirty; no damage is reported from here.
    boundsCache_.reset();
    if (paintCache_) paintCache_->stale();
    DisplayObject* top = this;
    for (DisplayObject* p = parent_; p; p = p->parent_) {
        p->boundsCache_.reset();
        if (p->paintCache_) p->paintCache_->stale();
        top = p;
    }
    if (top->rootOf_) top->rootOf_->markDirty();
}

void DisplayObject::listenersChanged(EventType type, int delta) {
    if (type == EventType::EnterFrame) {
        auto& list = detail::frameListeners();
        const auto count = listenerCount(type);
        // The count already includes the change, so a count equal to delta means there were no
        // listeners before. A second listener gives a count of 2 with a delta of 1, and the object
        // is not listed twice.
        if (delta > 0 && count == static_cast<std::size_t>(delta)) list.push_back(this);
        if (count == 0) std::erase(list, this);
    } else if (type == EventType::AddedToStage || type == EventType::RemovedFromStage) {
        detail::stageListenerCount() += delta;
    }
}

}  // namespace vellane::stage
