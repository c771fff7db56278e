#pragma once

#include "Clip.h"
#include "Clock.h"
#include "EventDispatcher.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QPainter;

namespace vellane::stage {

class TextField;

struct Modifiers {
    bool shift = false, ctrl = false, alt = false;
};

// The top of the display list: a root clip that the application fills, the
// pointer and keyboard dispatch, the keyboard focus, frame events and the
// painting of frames.
//
// Pointer input: the target is the topmost visible object under the point
// that takes input (alpha 0 still does; mouseEnabled / mouseChildren switch
// objects and subtrees through). Events go along the path from the target to
// the root, fixed before the first listener runs, and then to the stage.
// There is no implicit grab: while a button is held, over and out follow the
// pointer, and an object raised under a still pointer gets its over at the
// next frame. A click is sent when press and release land on one target.
// Touch points act as the pointer.
//
// Keys go to the focused object and up its path, else to the stage; key
// codes are translated (KeyCodes.h) and auto-repeated releases dropped.
class Stage : public EventDispatcher {
public:
    // `size` in logical pixels: the window's size.
    explicit Stage(QSize size = {600, 1000});
    ~Stage() override;

    const ClipPtr& root() const { return root_; }

    QSize size() const { return size_; }
    void setSize(QSize size);  // sends Resize
    double devicePixelRatio() const { return dpr_; }
    void setDevicePixelRatio(double ratio);
    QColor background() const { return background_; }
    void setBackground(QColor c);

    // Frame events: EnterFrame at this rate on the current clock, whether or
    // not anything is repainted.
    double frameRate() const { return frameRate_; }
    void setFrameRate(double fps);
    // Sends one frame's events now (the clock calls this itself).
    void enterFrame();
    // Frames run on the clock that was current when they were last armed;
    // after installing another clock, this moves them onto it.
    void restartFrames();

    // --- Input, in stage coordinates. The window host translates Qt's events
    // into these; tests may call them directly.
    void pointerDown(QPointF p, Modifiers m = {}, int touchId = 0);
    void pointerMove(QPointF p, Modifiers m = {}, int touchId = 0);
    void pointerUp(QPointF p, Modifiers m = {}, int touchId = 0);
    void pointerLeave();
    void wheel(QPointF p, int lines, Modifiers m = {});
    // A key, already in the application's codes.
    void keyDown(std::uint32_t keyCode, std::uint32_t charCode, const QString& text, Modifiers m = {});
    void keyUp(std::uint32_t keyCode, std::uint32_t charCode, Modifiers m = {});
    // Translates a Qt input event (mouse, touch, wheel, key, input method);
    // returns whether it was one.
    bool handleQtEvent(QEvent* event);
    // The window gained or lost the system's focus: Activate / Deactivate.
    void setActive(bool active);

    // Sends a click to an object from code, synchronously, along its path.
    void click(const DisplayObjectPtr& target);
    // The object that a press at the point would reach, or null (the stage).
    DisplayObjectPtr hitTest(QPointF p) const;
    QPointF mousePosition() const { return mouse_; }
    bool buttonDown() const { return buttonDown_; }

    // Keyboard focus: an input field being edited, or any object to send keys to.
    DisplayObjectPtr focus() const { return focus_.lock(); }
    void setFocus(const DisplayObjectPtr& object);
    // Where the input method should show its window, in stage coordinates.
    QRectF inputMethodRect() const;
    bool wantsInputMethod() const;

    // --- Painting
    // Whether anything changed since the last paint.
    bool needsRepaint() const { return dirty_; }
    // Called (once per frame at most) when a change needs a repaint; the
    // window host asks for an update here.
    void setRepaintRequest(std::function<void()> request) { repaintRequest_ = std::move(request); }
    // Paints the stage into a painter whose device has the stage's size
    // times devicePixelRatio() in pixels. A frame after a small change
    // repaints only what changed into the kept last frame, and copies that.
    void paint(QPainter& painter);
    // Whether the last paint repainted the whole window rather than what changed.
    bool paintedWhole() const { return paintedWhole_; }
    // The stage as a picture at its device pixel ratio.
    QImage snapshot();
    // Whether the pointer is over something in button mode (the host shows a hand).
    bool pointerOverButton() const;

    // Used by the display list: a change happened below the root.
    void markDirty();
    // Used by the display list: what the next frame repaints. The place an
    // object shows now (before a change), the place it will show at the
    // next frame (after one), or everything (a change of unknown extent).
    void damagePlaceOf(DisplayObject& object);
    void damageNextPlaceOf(DisplayObject& object);
    void damageWhole() { wholeDamaged_ = true; }
    // Used by the display list: `object` left the stage (focus and hover move on).
    void objectRemoved(const DisplayObject& object);

    // The bytes that the painter's sprite cache holds, and its limit.
    std::size_t spriteCacheBytes() const;
    void setSpriteCacheLimit(std::size_t bytes);

private:
    struct Pointer;
    struct Impl;
    void updateHover(QPointF p, Modifiers m, int touchId);
    void scheduleFrame();
    void paintInto(QPainter& painter);
    void sizeSpriteCache();
    QRect deviceViewport() const;
    void addDamage(const DisplayObject& object);
    void paintDamage();
    std::vector<QRect> damageAreas() const;

    ClipPtr root_;
    QSize size_;
    double dpr_ = 1;
    QColor background_ = Qt::black;
    double frameRate_ = 60;
    bool dirty_ = true;
    // What changed since the last frame, in device pixels; the last frame
    // itself is kept while frames repaint only what changed.
    bool wholeDamaged_ = true;
    QRegion damage_;
    std::vector<std::weak_ptr<DisplayObject>> damaged_;
    QImage lastFrame_;
    bool lastFrameKept_ = false;
    bool paintedWhole_ = true;
    bool repaintRequested_ = false;
    std::function<void()> repaintRequest_;
    QPointF mouse_;
    bool buttonDown_ = false;
    std::weak_ptr<DisplayObject> focus_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vellane::stage
