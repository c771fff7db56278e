/*
 * Turns input, time and changes to the display tree into events and pixels. Pointer and key input
 * is resolved to a target by hit test or focus, and goes to the stage itself when there is none. A
 * clock task that reschedules itself runs enterFrame, which tells listeners first, then refreshes
 * the hover and asks for a repaint if something was marked dirty. Between paints, changed objects
 * are collected as damage; paint then either draws straight to the device or repairs a kept copy
 * of the last frame.
 */
#include "Stage.h"

#include "DisplayTree.h"
#include "KeyCodes.h"
#include "Painter.h"
#include "SpriteCache.h"
#include "TextField.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vellane::stage {

namespace {

constexpr double kDoubleClickMs = 400;

Modifiers modifiersOf(Qt::KeyboardModifiers m) {
    // On macOS Qt reports Command as ControlModifier and Control as MetaModifier; either counts as
    // ctrl here.
    return {.shift = m.testFlag(Qt::ShiftModifier),
            .ctrl = m.testFlag(Qt::ControlModifier) || m.testFlag(Qt::MetaModifier),
            .alt = m.testFlag(Qt::AltModifier)};
}

// The target of a press at `local` (in o's coordinates) within o, or null
// when o and its subtree let the press through.
DisplayObject* hitIn(const DisplayObject& o, QPointF local, QPointF stagePoint) {
    // A text field ends the search: it has no children to ask, and its bounds alone decide.
    if (const auto* text = dynamic_cast<const TextField*>(&o))
        return text->mouseEnabled() && text->localBounds().contains(local) ? const_cast<TextField*>(text)
                                                                           : nullptr;
    const auto* clip = dynamic_cast<const Clip*>(&o);
    if (!clip) return nullptr;
    auto* self = const_cast<Clip*>(clip);
    if (!clip->mouseChildren()) {
        // The clip takes the hits of its whole subtree, or none of them.
        return clip->mouseEnabled() && clip->hitTestPoint(stagePoint) ? self : nullptr;
    }
    // The mask cuts off the whole subtree, so it is asked before any child. It gets the stage
    // point, because `local` is in this clip's coordinates, not the mask's.
    if (const auto& mask = clip->mask(); mask && !mask->hitTestPoint(stagePoint)) return nullptr;
    const auto& children = clip->children();
    // Last child first, and the first one that hits wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const DisplayObject& c = **it;
        if (!c.visible() || c.isMaskObject() || !clip->childOnFrame(c)) continue;
        // The bounds are in this clip's coordinates, as `local` is, so a miss is found before the
        // child's transform has to be inverted.
        if (!c.boundsInParent().contains(local)) continue;
        if (DisplayObject* hit = hitIn(c, c.transform().inverted().map(local), stagePoint)) return hit;
    }
    // The clip's own drawing counts only after its children missed. With mouseEnabled off the
    // press passes through the drawing, though children can still be hit.
    return clip->mouseEnabled() && clip->graphics().contains(local) ? self : nullptr;
}

// The object itself comes first and its outermost ancestor last; null gives an empty chain. The
// strong pointers keep them alive while listeners run.
std::vector<DisplayObjectPtr> chainOf(const DisplayObjectPtr& o) {
    std::vector<DisplayObjectPtr> chain;
    for (DisplayObjectPtr p = o; p; p = p->parentPtr()) chain.push_back(p);
    return chain;
}

bool inChain(const std::vector<DisplayObjectPtr>& chain, const DisplayObjectPtr& o) {
    return std::ranges::find(chain, o) != chain.end();
}

}  // namespace

struct Stage::Impl {
    SpriteCache sprites;
    // Frames.
    Clock* clock = nullptr;
    // Checked before the raw `clock` pointer is used to cancel a task, since the clock may be gone
    // by then.
    std::weak_ptr<void> clockAlive;
    Clock::TaskId frameTask = 0;
    // When the next frame is due, in the clock's milliseconds; not when the last one ran.
    double nextFrame = 0;
    // Pointer.
    std::weak_ptr<DisplayObject> hover;
    std::weak_ptr<DisplayObject> pressed;
    // The press hit no object. Kept apart from an empty `pressed`, which may also mean that the
    // pressed object has died; that must not become a click on the stage.
    bool pressedStage = false;
    // Set by any change to the display, so that the next frame tests again what lies under the
    // pointer.
    bool hoverStale = false;
    bool pointerInside = false;
    Modifiers modifiers;
    int touch = 0;  // the touch point acting as the pointer, 0 for the mouse
    // The fraction of a line that wheel steps have added up to but not yet sent.
    double wheelRemainder = 0;
    // So far in the past that the next press cannot pair with it as a double click.
    double lastPressAt = -1e9;
    QPointF lastPressPoint;
};

Stage::Stage(QSize size) : root_(Clip::make("root")), size_(size), impl_(std::make_unique<Impl>()) {
    root_->rootOf_ = this;
    sizeSpriteCache();
    restartFrames();
}

// The cache holds a number of windows' worth of pictures: a window's own,
// with room for what a pan or a page brings back soon, and keeps little of
// what no longer shows.
void Stage::sizeSpriteCache() {
    // Bytes of one window at four per pixel. For 1920 by 1080 at ratio 1 that is 8,294,400: the
    // limit becomes 132,710,400, between the two bounds, and 33,177,600 may stay off screen.
    const double window = std::ceil(size_.width() * dpr_) * std::ceil(size_.height() * dpr_) * 4;
    constexpr double kMin = 32 << 20, kMax = 256 << 20;
    impl_->sprites.setLimit(static_cast<std::size_t>(std::clamp(16 * window, kMin, kMax)));
    impl_->sprites.setOffscreenLimit(static_cast<std::size_t>(4 * window));
}

Stage::~Stage() {
    // Objects can outlive the stage, and their mark is a raw pointer to it. The frame task holds
    // `this` as well, so it is cancelled next.
    for (const auto& weak : damaged_)
        if (auto o = weak.lock(); o && o->damagedOn_ == this) o->damagedOn_ = nullptr;
    if (impl_->frameTask && !impl_->clockAlive.expired()) impl_->clock->cancel(impl_->frameTask);
    root_->rootOf_ = nullptr;
}

void Stage::setSize(QSize size) {
    if (size == size_) return;
    size_ = size;
    sizeSpriteCache();
    wholeDamaged_ = true;
    markDirty();
    dispatchEvent(EventType::Resize);
}

void Stage::setDevicePixelRatio(double ratio) {
    if (ratio == dpr_) return;
    dpr_ = ratio;
    // The kept pictures were made for the old ratio's device sizes.
    impl_->sprites.clear();
    sizeSpriteCache();
    wholeDamaged_ = true;
    markDirty();
}

void Stage::setBackground(QColor c) {
    background_ = c;
    wholeDamaged_ = true;
    markDirty();
}

// Only sets flags. The repaint is requested by the next enterFrame, so any number of changes
// within a frame cost one request.
void Stage::markDirty() {
    dirty_ = true;
    impl_->hoverStale = true;
}

// --- Frames

void Stage::setFrameRate(double fps) {
    frameRate_ = std::clamp(fps, 1.0, 240.0);
    restartFrames();
}

void Stage::restartFrames() {
    // Drops the pending frame first, or two chains of frames would run side by side. The clock is
    // fetched anew, since the current one may differ from the one that holds the old task.
    if (impl_->frameTask && !impl_->clockAlive.expired()) impl_->clock->cancel(impl_->frameTask);
    impl_->clock = &Clock::current();
    impl_->clockAlive = impl_->clock->lifetime();
    impl_->nextFrame = impl_->clock->now() + 1000 / frameRate_;
    impl_->frameTask = impl_->clock->schedule(1000 / frameRate_, [this] {
        // This task has run, so there is nothing left to cancel. The next frame is scheduled
        // before listeners hear of this one: if one of them calls setFrameRate, restartFrames
        // finds that task and replaces it.
        impl_->frameTask = 0;
        scheduleFrame();
        enterFrame();
    });
}

void Stage::scheduleFrame() {
    // Steady: each frame is due one interval after the last was due, unless
    // the loop fell behind by more than that.
    const double interval = 1000 / frameRate_;
    const double now = Clock::current().now();
    impl_->nextFrame += interval;
    // At 50 frames a second, a frame due at 100 that runs at 107 makes the next due at 120, after
    // 13 ms. If it runs at 130 instead, 120 has passed and the next is due at 150: missed frames
    // are dropped, not made up in a burst.
    if (impl_->nextFrame < now) impl_->nextFrame = now + interval;
    impl_->frameTask = impl_->clock->schedule(impl_->nextFrame - now, [this] {
        impl_->frameTask = 0;
        scheduleFrame();
        enterFrame();
    });
}

void Stage::enterFrame() {
    Event e(EventType::EnterFrame);
    dispatchEvent(e);
    // Strong pointers are gathered before any is called, because a listener may add or remove
    // frame listeners or release objects. One removed during the round still hears this frame.
    std::vector<DisplayObjectPtr> listeners;
    for (DisplayObject* o : detail::frameListeners())
        if (auto p = o->weak_from_this().lock()) listeners.push_back(std::move(p));
    for (const auto& o : listeners) {
        Event each(EventType::EnterFrame);
        o->dispatchEvent(each);
    }
    // Something may have moved under a still pointer.
    if (impl_->hoverStale && impl_->pointerInside) updateHover(mouse_, impl_->modifiers, impl_->touch);
    impl_->hoverStale = false;
    // After the listeners, so that what they changed shows in this frame's repaint.
    // repaintRequested_ stays set until paint runs, which keeps a slow window from being asked
    // again.
    if (dirty_ && !repaintRequested_ && repaintRequest_) {
        repaintRequested_ = true;
        repaintRequest_();
    }
}

// --- Pointer

DisplayObjectPtr Stage::hitTest(QPointF p) const {
    if (!root_->visible()) return nullptr;
    // The search works in the root's own coordinates, but takes the stage point along for masks
    // and for clips that answer for their subtree.
    DisplayObject* hit = hitIn(*root_, root_->transform().inverted().map(p), p);
    return hit ? hit->shared_from_this() : nullptr;
}

namespace {
Event pointerEvent(EventType type, QPointF p, Modifiers m, bool down, int touch) {
    Event e(type);
    e.pointer = {.stage = p,
                 .local = p,
                 .buttonDown = down,
                 .shift = m.shift,
                 .ctrl = m.ctrl,
                 .alt = m.alt,
                 .touchId = touch};
    return e;
}
}  // namespace

// Moves the hover to what lies under `p`. Going from A to B inside the same group G, A is sent
// MouseOut and RollOut, then B RollOver and MouseOver; G is sent no roll event, as the pointer
// never left it.
void Stage::updateHover(QPointF p, Modifiers m, int touchId) {
    DisplayObjectPtr now = impl_->pointerInside ? hitTest(p) : nullptr;
    DisplayObjectPtr old = impl_->hover.lock();
    if (old && old->stage() != this) old.reset();  // gone from the display: it hears nothing more
    if (now == old) {
        impl_->hover = now;
        return;
    }
    // Both chains are taken before the first event, since listeners may change the tree.
    const auto oldChain = chainOf(old), newChain = chainOf(now);
    // Set before any event goes out, so that a listener that asks about the hover, or causes
    // another update, starts from the new state.
    impl_->hover = now;
    if (old) {
        Event out = pointerEvent(EventType::MouseOut, p, m, buttonDown_, touchId);
        out.relatedObject = now;
        old->dispatchEvent(out);
        for (const auto& o : oldChain) {
            // From the first shared ancestor upwards all are shared, so none of them is rolled out
            // of.
            if (inChain(newChain, o)) break;
            Event roll = pointerEvent(EventType::RollOut, p, m, buttonDown_, touchId);
            roll.relatedObject = now;
            o->dispatchEvent(roll);
        }
    }
    if (now) {
        // Outermost first, the reverse of rolling out: a container hears of the pointer before
        // what it holds.
        for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
            if (inChain(oldChain, *it)) continue;
            Event roll = pointerEvent(EventType::RollOver, p, m, buttonDown_, touchId);
            roll.relatedObject = old;
            (*it)->dispatchEvent(roll);
        }
        Event over = pointerEvent(EventType::MouseOver, p, m, buttonDown_, touchId);
        over.relatedObject = old;
        now->dispatchEvent(over);
    }
}

void Stage::pointerDown(QPointF p, Modifiers m, int touchId) {
    if (touchId != 0) {
        // The first finger keeps the role until it lifts. Presses of others end here, and their
        // moves and releases fail the id check in pointerMove and pointerUp.
        if (impl_->touch != 0 && impl_->touch != touchId) return;  // one finger acts as the pointer
        impl_->touch = touchId;
    }
    mouse_ = p;
    impl_->modifiers = m;
    impl_->pointerInside = true;
    // A finger has no hover before it lands, so its target hears RollOver and MouseOver here,
    // ahead of MouseDown.
    updateHover(p, m, touchId);
    buttonDown_ = true;
    // Tested again rather than taken from the hover, because the listeners just called may have
    // moved things.
    DisplayObjectPtr target = hitTest(p);
    impl_->pressed = target;
    impl_->pressedStage = !target;

    auto field = std::dynamic_pointer_cast<TextField>(target);
    // A press on such a field gives it the focus. A press anywhere else takes the focus from a
    // text field, but leaves it with any other kind of object.
    const bool editable = field && (field->type() == TextField::Type::Input || field->selectable());
    if (editable) {
        setFocus(field);
        const double now = Clock::current().now();
        const bool twice =
            now - impl_->lastPressAt < kDoubleClickMs && QLineF(p, impl_->lastPressPoint).length() < 4;
        if (twice)
            field->selectWordAt(field->globalToLocal(p));
        else
            field->handlePress(field->globalToLocal(p), m.shift);
        // A double click uses up its presses. With presses on one spot at 1000, 1300 and 1500 ms,
        // the second selects a word and the third places the caret afresh instead of counting as
        // another double click.
        impl_->lastPressAt = twice ? -1e9 : now;
        impl_->lastPressPoint = p;
    } else if (std::dynamic_pointer_cast<TextField>(focus())) {
        setFocus(nullptr);
    }

    Event e = pointerEvent(EventType::MouseDown, p, m, true, touchId);
    if (target)
        target->dispatchEvent(e);
    else
        dispatchEvent(e);
}

void Stage::pointerMove(QPointF p, Modifiers m, int touchId) {
    if (touchId != impl_->touch) return;
    mouse_ = p;
    impl_->modifiers = m;
    impl_->pointerInside = true;
    updateHover(p, m, touchId);
    if (buttonDown_) {
        auto pressed = impl_->pressed.lock();
        // Selecting by drag goes on in the field where the press began, wherever the pointer is
        // now, but only while that field still has the focus.
        if (auto field = std::dynamic_pointer_cast<TextField>(pressed); field && field == focus())
            field->handleDrag(field->globalToLocal(p));
    }
    Event e = pointerEvent(EventType::MouseMove, p, m, buttonDown_, touchId);
    // updateHover has just tested this point, so its result serves as the target.
    if (auto target = impl_->hover.lock())
        target->dispatchEvent(e);
    else
        dispatchEvent(e);
}

void Stage::pointerUp(QPointF p, Modifiers m, int touchId) {
    if (touchId != impl_->touch) return;
    mouse_ = p;
    impl_->modifiers = m;
    updateHover(p, m, touchId);
    buttonDown_ = false;
    // The release goes to what is under the pointer now, which need not be the object that was
    // pressed.
    DisplayObjectPtr target = hitTest(p);
    Event up = pointerEvent(EventType::MouseUp, p, m, false, touchId);
    if (target)
        target->dispatchEvent(up);
    else
        dispatchEvent(up);
    const auto pressed = impl_->pressed.lock();
    // A click needs press and release on the same object, or both on the bare stage.
    const bool sameTarget = target ? pressed == target : impl_->pressedStage;
    // Cleared before the click goes out, so that a press started by one of its listeners is not
    // wiped afterwards.
    impl_->pressed.reset();
    impl_->pressedStage = false;
    if (sameTarget) {
        Event click = pointerEvent(EventType::Click, p, m, false, touchId);
        if (target)
            target->dispatchEvent(click);
        else
            dispatchEvent(click);
    }
    if (touchId != 0) {
        // A lifted finger hovers nowhere.
        impl_->touch = 0;
        impl_->pointerInside = false;
        updateHover(p, m, touchId);
    }
}

// Forgets the hover but not the press: a button held while the pointer leaves still waits for its
// release.
void Stage::pointerLeave() {
    impl_->pointerInside = false;
    updateHover(mouse_, impl_->modifiers, impl_->touch);
    dispatchEvent(EventType::MouseLeave);
}

void Stage::wheel(QPointF p, int lines, Modifiers m) {
    // Small touchpad steps that do not yet make a whole line arrive here as 0 and send nothing.
    if (lines == 0) return;
    mouse_ = p;
    Event e = pointerEvent(EventType::MouseWheel, p, m, buttonDown_, 0);
    e.pointer.wheelLines = lines;
    if (auto target = hitTest(p))
        target->dispatchEvent(e);
    else
        dispatchEvent(e);
}

// Sends the Click alone, at the last pointer position; press, hover and focus stay as they are.
void Stage::click(const DisplayObjectPtr& target) {
    Event e = pointerEvent(EventType::Click, mouse_, {}, false, 0);
    if (target)
        target->dispatchEvent(e);
    else
        dispatchEvent(e);
}

bool Stage::pointerOverButton() const {
    // A button's parts are usually what is hovered, so the ancestors are asked too.
    for (auto o = impl_->hover.lock(); o; o = o->parentPtr())
        if (auto clip = std::dynamic_pointer_cast<Clip>(o); clip && clip->buttonMode()) return true;
    return false;
}

// --- Keyboard and focus

void Stage::setFocus(const DisplayObjectPtr& object) {
    auto old = focus_.lock();
    if (old == object) return;
    // Changed before the events, so that their listeners already see the new focus.
    focus_ = object;
    if (old) {
        if (auto f = std::dynamic_pointer_cast<TextField>(old)) f->focusChanged(false);
        Event out(EventType::FocusOut);
        out.relatedObject = object;
        old->dispatchEvent(out);
    }
    // A FocusOut listener may have moved the focus on. That inner call has then told its own
    // object, and `object` must not hear that it gained a focus it does not have.
    if (object && focus_.lock() == object) {
        if (auto f = std::dynamic_pointer_cast<TextField>(object)) f->focusChanged(true);
        Event in(EventType::FocusIn);
        in.relatedObject = old;
        object->dispatchEvent(in);
    }
    // A program without a QGuiApplication has no input method to update.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QInputMethod* im = QGuiApplication::inputMethod();
        im->update(Qt::ImQueryAll);
        // On touch screens this raises and lowers the system keyboard.
        if (wantsInputMethod())
            im->show();
        else
            im->hide();
    }
}

void Stage::keyDown(std::uint32_t keyCode, std::uint32_t charCode, const QString& text, Modifiers m) {
    auto target = focus();
    // An object that has left this stage must not receive keys: its focus is dropped and the stage
    // gets the event. keyUp only redirects the event and leaves the focus alone.
    if (target && target->stage() != this) {
        setFocus(nullptr);
        target.reset();
    }
    Event e(EventType::KeyDown);
    e.key = {.keyCode = keyCode, .charCode = charCode, .shift = m.shift, .ctrl = m.ctrl, .alt = m.alt};
    if (target)
        target->dispatchEvent(e);
    else
        dispatchEvent(e);
    // The field edits its text after the KeyDown listeners have run, and only if they left it the
    // focus.
    if (auto field = std::dynamic_pointer_cast<TextField>(target); field && field == focus())
        field->handleKey(keyCode, text, m.shift, m.ctrl);
}

void Stage::keyUp(std::uint32_t keyCode, std::uint32_t charCode, Modifiers m) {
    auto target = focus();
    if (target && target->stage() != this) target.reset();
    Event e(EventType::KeyUp);
    e.key = {.keyCode = keyCode, .charCode = charCode, .shift = m.shift, .ctrl = m.ctrl, .alt = m.alt};
    if (target)
        target->dispatchEvent(e);
    else
        dispatchEvent(e);
}

bool Stage::wantsInputMethod() const {
    auto f = std::dynamic_pointer_cast<TextField>(focus());
    // Selectable fields can hold the focus too, but only input fields on this stage call for a
    // keyboard.
    return f && f->type() == TextField::Type::Input && f->stage() == this;
}

QRectF Stage::inputMethodRect() const {
    auto f = std::dynamic_pointer_cast<TextField>(focus());
    if (!f) return {};
    // From the field's own coordinates to those of the stage.
    return f->globalTransform().mapRect(f->caretRect());
}

void Stage::objectRemoved(const DisplayObject& object) {
    if (auto f = focus()) {
        // Climbs from the focused object, so that removing any of its ancestors takes the focus
        // away as well. The hover is left for the next frame to correct.
        for (auto* o = f.get(); o; o = o->parent())
            if (o == &object) {
                setFocus(nullptr);
                break;
            }
    }
    impl_->hoverStale = true;
}

void Stage::setActive(bool active) {
    dispatchEvent(active ? EventType::Activate : EventType::Deactivate);
}

// Returns true for events taken here and false for those the caller should treat in its own way.
bool Stage::handleQtEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends this in place of the second press. It is handled as a plain press, since
        // pointerDown finds double clicks by itself.
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Touch is handled as touch; Qt's mouse events made from it are dropped.
            if (me->device() && me->device()->type() == QInputDevice::DeviceType::TouchScreen) return true;
            const Modifiers m = modifiersOf(me->modifiers());
            if (event->type() == QEvent::MouseMove) {
                pointerMove(me->position(), m);
            } else if (me->button() == Qt::LeftButton) {
                if (event->type() == QEvent::MouseButtonRelease)
                    pointerUp(me->position(), m);
                else
                    pointerDown(me->position(), m);
            }
            return true;
        }
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(event);
            // Whole lines; a touchpad's small steps add up.
            const int perNotch = QGuiApplication::styleHints()->wheelScrollLines();
            // An angle of 120 is one notch. At 3 lines a notch, a step of 30 adds 0.75: the first
            // sends nothing, the second reaches 1.5, sends one line and leaves 0.5. Truncation
            // treats both directions alike.
            impl_->wheelRemainder += we->angleDelta().y() / 120.0 * perNotch;
            const int lines = static_cast<int>(std::trunc(impl_->wheelRemainder));
            impl_->wheelRemainder -= lines;
            wheel(we->position(), lines, modifiersOf(we->modifiers()));
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(event);
            const bool release = event->type() == QEvent::KeyRelease;
            // A held key gives repeated KeyDown events but a single KeyUp.
            if (release && ke->isAutoRepeat()) return true;
            const KeyCodes codes =
                translateKey(ke->key(), ke->text(), ke->modifiers().testFlag(Qt::KeypadModifier));
            const Modifiers m = modifiersOf(ke->modifiers());
            if (release)
                keyUp(codes.keyCode, codes.charCode, m);
            else
                keyDown(codes.keyCode, codes.charCode, ke->text(), m);
            return true;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            auto* te = static_cast<QTouchEvent*>(event);
            const Modifiers m = modifiersOf(te->modifiers());
            for (const auto& point : te->points()) {
                // Shifted by one because 0 stands for the mouse, while Qt's point ids may start at
                // 0.
                const int id = point.id() + 1;
                switch (point.state()) {
                    case QEventPoint::Pressed:
                        pointerDown(point.position(), m, id);
                        break;
                    case QEventPoint::Updated:
                        pointerMove(point.position(), m, id);
                        break;
                    case QEventPoint::Released:
                        pointerUp(point.position(), m, id);
                        break;
                    default:
                        break;
                }
            }
            // Without this release a cancelled finger would remain the pointer, and later ones
            // would be turned away.
            if (event->type() == QEvent::TouchCancel && impl_->touch) pointerUp(mouse_, m, impl_->touch);
            // Qt sends the updates and the end of a touch only if its beginning was accepted.
            event->accept();
            return true;
        }
        case QEvent::InputMethod: {
            auto* ie = static_cast<QInputMethodEvent*>(event);
            if (auto f = std::dynamic_pointer_cast<TextField>(focus()))
                f->handlePreedit(ie->preeditString(), ie->commitString());
            return true;
        }
        case QEvent::InputMethodQuery: {
            auto* q = static_cast<QInputMethodQueryEvent*>(event);
            auto f = std::dynamic_pointer_cast<TextField>(focus());
            const bool on = wantsInputMethod();
            q->setValue(Qt::ImEnabled, on);
            if (on && f) {
                q->setValue(Qt::ImCursorRectangle, inputMethodRect());
                // A password's text is not handed to the input method; the hints below also ask it
                // not to predict or store.
                q->setValue(Qt::ImSurroundingText, f->displayAsPassword() ? QString() : f->text());
                q->setValue(Qt::ImCursorPosition, f->caretIndex());
                // The anchor is the end of the selection away from the caret: for a selection from
                // 2 to 7, a caret at 7 gives 2 and a caret at 2 gives 7.
                q->setValue(Qt::ImAnchorPosition,
                            f->caretIndex() == f->selectionBegin() ? f->selectionEnd() : f->selectionBegin());
                q->setValue(
                    Qt::ImHints,
                    f->displayAsPassword()
                        ? QVariant(int(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText))
                        : QVariant(int(f->multiline() ? Qt::ImhMultiLine : Qt::ImhNone)));
                q->setValue(Qt::ImMaximumTextLength,
                            f->maxChars() > 0 ? QVariant(f->maxChars()) : QVariant());
            }
            q->accept();
            return true;
        }
        case QEvent::Leave:
            pointerLeave();
            return true;
        case QEvent::FocusIn:
            setActive(true);
            return true;
        case QEvent::FocusOut:
            setActive(false);
            return true;
        default:
            return false;
    }
}

// --- Painting

QRect Stage::deviceViewport() const {
    // Rounded up so that a partly covered last pixel is painted too: 801 at ratio 1.25 gives 1002.
    return QRect(0, 0, static_cast<int>(std::ceil(size_.width() * dpr_)),
                 static_cast<int>(std::ceil(size_.height() * dpr_)));
}

// To be called before the object changes, as it records where the object shows now; paint adds the
// new place later. Places it passes through in between were never painted, so further calls before
// the next paint return at once.
void Stage::damagePlaceOf(DisplayObject& object) {
    if (wholeDamaged_ || object.damagedOn_ == this) return;  // known already
    damageNextPlaceOf(object);
    // The call above may have given up on single places, and then there is nothing to add.
    if (!wholeDamaged_) addDamage(object);
}

// Notes the object without its present place, so that paint adds only where it shows by then. This
// is enough for one that was not on screen before.
void Stage::damageNextPlaceOf(DisplayObject& object) {
    if (wholeDamaged_ || object.damagedOn_ == this) return;
    auto weak = object.weak_from_this();
    if (weak.expired()) return damageWhole();  // not shared: it cannot be followed to the next frame
    object.damagedOn_ = this;
    damaged_.push_back(std::move(weak));
}

void Stage::addDamage(const DisplayObject& object) {
    const QRectF b = object.bounds(nullptr);
    // Written as a negation so that a NaN size is rejected as well.
    if (!(b.width() > 0 && b.height() > 0)) return;
    // Three pixels more for antialiased edges, pictures snapped to pixels
    // and turned sprites, which reach past the bounds.
    const QRectF device =
        QRectF(b.x() * dpr_ - 3, b.y() * dpr_ - 3, b.width() * dpr_ + 6, b.height() * dpr_ + 6) &
        QRectF(deviceViewport());
    if (device.isEmpty()) return;
    damage_ += device.toAlignedRect();
    // A large change is painted whole, without clipping. What a repaint of
    // the changes would cover counts, not the box around them: a thin strip
    // at one edge and a picture at the other leave most of the window alone.
    double covered = 0;
    // In a window of 800 by 600, two strips of 10 by 600 at opposite edges cover 12,000 of 480,000
    // pixels and are repaired singly, though the box around them is the whole window.
    for (const QRect& area : damageAreas()) covered += double(area.width()) * area.height();
    const QRect viewport = deviceViewport();
    if (covered > 0.5 * viewport.width() * viewport.height()) wholeDamaged_ = true;
}

// The areas that a repaint of the changes paints, each clipped to itself;
// many small ones are painted as the box around them.
std::vector<QRect> Stage::damageAreas() const {
    std::vector<QRect> areas(damage_.begin(), damage_.end());
    if (areas.size() > 8) areas = {damage_.boundingRect()};
    return areas;
}

void Stage::paintInto(QPainter& painter) {
    const double deviceDpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QRect viewport = deviceViewport();
    // Cancels the device's own pixel ratio, so that from here on one unit is one device pixel.
    painter.setWorldTransform(QTransform::fromScale(1 / deviceDpr, 1 / deviceDpr));
    // Source replaces what was there, so a translucent background does not mix with old pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(viewport, background_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QTransform stageToDevice = QTransform::fromScale(dpr_, dpr_);
    // The cache learns what is off screen from what goes unused between these two calls, so they
    // must enclose a painting of everything.
    impl_->sprites.beginWholeFrame();
    Painter p(painter, viewport, stageToDevice, impl_->sprites);
    p.paintObject(*root_, stageToDevice, 1.0, {});
    impl_->sprites.endWholeFrame();
}

void Stage::paint(QPainter& painter) {
    dirty_ = false;
    repaintRequested_ = false;
    for (const auto& weak : damaged_) {
        const auto o = weak.lock();
        // An object since marked by another stage belongs to that stage's next paint, and its mark
        // must stay.
        if (!o || o->damagedOn_ != this) continue;
        o->damagedOn_ = nullptr;
        // addDamage can itself decide for a whole repaint. The remaining rounds then only clear
        // marks, and the flag is read after the loop for this reason.
        if (!wholeDamaged_ && o->stage() == this) addDamage(*o);  // where it shows now
    }
    damaged_.clear();
    const QRect viewport = deviceViewport();
    const bool whole = wholeDamaged_;
    wholeDamaged_ = false;
    paintedWhole_ = whole || !lastFrameKept_ || lastFrame_.size() != viewport.size();
    if (whole) {
        // Straight to the device: nothing of the last frame is kept.
        damage_ = {};
        // The kept copy is now out of date. The next smaller change paints it anew in full; while
        // large changes follow each other, no copy is made at all.
        lastFrameKept_ = false;
        paintInto(painter);
        impl_->sprites.layers().endFrame();
        return;
    }
    if (!lastFrameKept_ || lastFrame_.size() != viewport.size()) {
        // The buffer is used again while the size stays the same, as paintInto overwrites all of
        // it.
        if (lastFrame_.size() != viewport.size())
            lastFrame_ = QImage(viewport.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&lastFrame_);
        paintInto(p);
        lastFrameKept_ = true;
    } else if (!damage_.isEmpty()) {
        paintDamage();
    }
    damage_ = {};
    const double deviceDpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    painter.setWorldTransform(QTransform::fromScale(1 / deviceDpr, 1 / deviceDpr));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The copy has one pixel for each device pixel, so it is drawn unscaled, in Source mode to
    // replace what the device held.
    painter.drawImage(0, 0, lastFrame_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    impl_->sprites.layers().endFrame();
}

// Repaints the changed areas of the kept last frame, each clipped to itself.
void Stage::paintDamage() {
    const QRect viewport = deviceViewport();
    const QTransform stageToDevice = QTransform::fromScale(dpr_, dpr_);
    const std::vector<QRect> areas = damageAreas();
    QPainter p(&lastFrame_);
    for (const QRect& area : areas) {
        p.save();  // each area starts from a painter in its first state
        p.setClipRect(area);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(area, background_);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Gets the full viewport as well as the area, so that positions are the same as in a whole
        // painting and only the objects to skip differ.
        Painter painter(p, viewport, stageToDevice, impl_->sprites, area);
        painter.paintObject(*root_, stageToDevice, 1.0, {});
        p.restore();
    }
}

// Paints everything afresh and leaves the damage and the kept last frame untouched.
QImage Stage::snapshot() {
    QImage image(QSize(static_cast<int>(std::ceil(size_.width() * dpr_)),
                       static_cast<int>(std::ceil(size_.height() * dpr_))),
                 QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        paintInto(painter);
    }
    // Set after painting; it tells users of the image that its pixels are device pixels.
    image.setDevicePixelRatio(dpr_);
    return image;
}

std::size_t Stage::spriteCacheBytes() const {
    return impl_->sprites.bytes();
}
// Holds until the window's size or pixel ratio next changes, when sizeSpriteCache sets the limit
// again.
void Stage::setSpriteCacheLimit(std::size_t bytes) {
    impl_->sprites.setLimit(bytes);
}

}  // namespace vellane::stage
