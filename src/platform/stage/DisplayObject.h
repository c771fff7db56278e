#pragma once

#include "ColorTransform.h"
#include "EventDispatcher.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace vellane::stage {

class Clip;
class Stage;
class DisplayObject;
using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

// How an object is composed onto what lies below it. Layer composes the
// object and its children as one picture first, so that its alpha dims the
// group as a whole; Multiply darkens the ground by the object's colours.
enum class BlendMode { Normal, Layer, Multiply };
std::optional<BlendMode> blendModeFromName(std::string_view name);

// A child looked up by a name that its parent does not have, or that names
// an object of another kind. The message names the child and the parent's path.
class MissingChild : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The common part of everything on the display list: a name, a place in the
// tree, a transform, opacity and composition, and input switches.
//
// Objects are shared-owned: a parent holds its children, and anyone else may
// hold one too; an object taken off the display stays valid for its holders.
// Every change marks the object for repainting; nothing is painted until the
// stage paints the next frame.
class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    ~DisplayObject() override;

    // The instance name. Unnamed objects get a generated one, "instance"
    // followed by a fixed number of digits, so that no generated name is a
    // prefix of another.
    const std::string& name() const { return name_; }
    void setName(std::string name);

    // The parent, or null when not on a parent. Valid while attached.
    Clip* parent() const { return parent_; }
    std::shared_ptr<Clip> parentPtr() const;
    // The stage this object is shown on, or null.
    Stage* stage() const;
    // The instance names from the top of the tree down to this object, joined
    // by ">". An object on no parent gives its own name alone.
    std::string path() const;
    // Takes the object off its parent; nothing happens without one.
    void removeFromParent();

    // Transform, relative to the parent: position, scale (negative mirrors),
    // rotation in degrees clockwise, applied scale, then rotation, then position.
    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y);
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double both);
    double rotation() const { return rotation_; }
    void setRotation(double degrees);  // kept in (-180, 180]

    // The width and height of the object's bounds in its parent's
    // coordinates, transform included. Setting them scales the object so
    // that its bounds get that size; a text field resizes its box instead.
    virtual double width() const;
    virtual double height() const;
    virtual void setWidth(double w);
    virtual void setHeight(double h);

    // Opacity 0..1. An object at alpha 0 is not painted but still takes input.
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    // An invisible object is neither painted nor hit.
    bool visible() const { return visible_; }
    void setVisible(bool v);

    BlendMode blendMode() const { return blend_; }
    void setBlendMode(BlendMode mode);
    const ColorTransform& colorTransform() const { return colour_; }
    void setColorTransform(const ColorTransform& ct);

    // A soft alpha mask: this object shows only where the mask object paints,
    // to the mask's opacity. The mask is placed by its own transform (in its
    // own parent, or in this object's parent when it has none) and is not
    // painted itself. Null removes it.
    void setMask(DisplayObjectPtr mask);
    const DisplayObjectPtr& mask() const { return mask_; }

    // Keeps a picture of the object and its children at device scale and
    // paints that until something inside changes. Moving the object itself
    // keeps the picture.
    bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool on);
    // Whether the object serves as another's mask (and is not painted or hit itself).
    bool isMaskObject() const { return isMask_; }

    // Whether the object itself can be the target of pointer events. Its
    // children are switched by Clip::setMouseChildren.
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool on) { mouseEnabled_ = on; }

    // Coordinates.
    QTransform transform() const;        // own coordinates to the parent's
    QTransform globalTransform() const;  // own coordinates to the stage's
    QPointF localToGlobal(QPointF p) const;
    QPointF globalToLocal(QPointF p) const;
    // The pointer's last position in this object's coordinates.
    QPointF mousePosition() const;
    // Bounds of the object and its children in its own coordinates (cached).
    virtual QRectF localBounds() const = 0;
    // The same in the coordinates of `space` (null: the stage's).
    QRectF bounds(const DisplayObject* space) const;
    // Bounds in the parent's coordinates.
    QRectF boundsInParent() const;
    // Whether the stage point lies on what the object paints (shapes by
    // outline, pictures and text fields by their box), ignoring input switches.
    virtual bool hitTestPoint(QPointF stagePoint) const;

    // Dispatches along the display path fixed before the first listener
    // runs: the target, then (for bubbling types) each parent in turn, then
    // the stage.
    void dispatchEvent(Event& event) override;
    using EventDispatcher::dispatchEvent;

    // Typed data that the code attaches to an object it placed (a tile
    // clip's stacking rank, a button's state): one record of each type.
    template <class T>
    T& data() {
        auto [it, added] = data_.try_emplace(std::type_index(typeid(T)));
        if (added) it->second = T{};
        return *std::any_cast<T>(&it->second);
    }
    template <class T>
    const T* findData() const {
        auto it = data_.find(std::type_index(typeid(T)));
        return it == data_.end() ? nullptr : std::any_cast<T>(&it->second);
    }

    // Marks the object for repainting and its cached bounds as stale.
    void invalidate();

protected:
    DisplayObject();
    // The object's own transform or composition changed: its parents' bounds
    // and cached pictures are stale, its own content is not. A change not
    // announced by aboutToChange() repaints the whole stage.
    void changedSelf();
    // Called before a change of the object's look: the stage repaints where
    // it shows now, and where it shows at the next frame.
    void aboutToChange();
    // Bounds and cached pictures are stale because a child came or went;
    // the child's own place is what the stage repaints.
    void childrenChanged();
    void listenersChanged(EventType type, int delta) override;

    mutable std::optional<QRectF> boundsCache_;
    bool isTextField_ = false;  // set by TextField, so that painting needs no casts

private:
    friend class Clip;
    friend class Stage;
    friend class Painter;

    std::string name_;
    Clip* parent_ = nullptr;
    Stage* rootOf_ = nullptr;     // set on the stage's root clip only
    Stage* damagedOn_ = nullptr;  // the stage that repaints this object's place at its next frame
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    double sin_ = 0, cos_ = 1;  // of the rotation, exact at quarter turns
    double alpha_ = 1;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    bool cacheAsBitmap_ = false;
    BlendMode blend_ = BlendMode::Normal;
    ColorTransform colour_;
    DisplayObjectPtr mask_;
    bool isMask_ = false;
    std::unordered_map<std::type_index, std::any> data_;

public:
    // Painting state kept by the renderer between frames.
    struct PaintCache;
    mutable std::unique_ptr<PaintCache> paintCache_;
};

}  // namespace vellane::stage
