#pragma once

#include "DisplayObject.h"
#include "Graphics.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellane::stage {

class Clip;
class TextField;
using ClipPtr = std::shared_ptr<Clip>;
using TextFieldPtr = std::shared_ptr<TextField>;

// A container on the display list: its own drawing (Graphics) under an
// ordered list of named children, and numbered frames from 1.
//
// Names may repeat among siblings; a look-up by name finds the first.
// A frame shows the children whose frame span holds it; the others keep their
// state but are neither painted nor hit (they are still found by name).
class Clip : public DisplayObject {
public:
    static ClipPtr make(std::string name = {});
    ~Clip() override;

    // Children, bottom first.
    int numChildren() const { return static_cast<int>(children_.size()); }
    const DisplayObjectPtr& childAt(int index) const;  // throws std::out_of_range
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    // Adds on top (or at the index), taking the child off its old parent first.
    // Adding an object to itself or to one of its descendants throws.
    void addChild(DisplayObjectPtr child);
    void addChildAt(DisplayObjectPtr child, int index);
    // Takes a child off; a non-child is left alone. Returns whether it was one.
    bool removeChild(const DisplayObject& child);
    DisplayObjectPtr removeChildAt(int index);
    void removeChildren();
    int childIndex(const DisplayObject& child) const;  // -1 when not a child
    void setChildIndex(const DisplayObject& child, int index);
    void swapChildren(const DisplayObject& a, const DisplayObject& b);
    // Whether `object` is this clip or lies anywhere below it.
    bool contains(const DisplayObject& object) const;

    // The first child of that name, or null.
    DisplayObjectPtr find(std::string_view name) const;
    // The first child of that name as a clip / a text field; throws
    // MissingChild naming the child and this clip's path when there is none
    // or it is of the other kind.
    ClipPtr child(std::string_view name) const;
    TextFieldPtr field(std::string_view name) const;

    // Frames, counted from 1. A clip has one frame unless given more.
    int currentFrame() const { return frame_; }
    int totalFrames() const { return totalFrames_; }
    void setTotalFrames(int count);
    // Shows a frame, clamped to 1..totalFrames.
    void gotoAndStop(int frame);
    // Shows a labelled frame; an unknown label throws std::invalid_argument.
    void gotoAndStop(std::string_view label);
    void setFrameLabel(std::string label, int frame);
    std::string currentLabel() const;  // the label of the current frame or the nearest before it
    // The frames on which a child shows (default: all).
    void setChildFrames(const DisplayObject& child, int first, int last);
    bool childOnFrame(const DisplayObject& child) const;

    // Input: whether pointer events reach the children. With false, the
    // clip itself takes the hits of its whole subtree (if mouseEnabled);
    // with mouseEnabled false as well, the subtree is click-through.
    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool on) { mouseChildren_ = on; }
    // Shows the hand pointer over the clip (desktop).
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool on) { buttonMode_ = on; }

    // The clip's own drawing, under its children.
    Graphics& graphics() { return graphics_; }
    const Graphics& graphics() const { return graphics_; }

    QRectF localBounds() const override;
    bool hitTestPoint(QPointF stagePoint) const override;

protected:
    Clip();

private:
    friend class DisplayObject;
    friend class Painter;
    struct FrameSpan {
        const DisplayObject* child;
        int first, last;
    };
    void detachChild(std::size_t index);
    void attachChild(const DisplayObjectPtr& child, std::size_t index);
    void renamed(DisplayObject* child, const std::string& from);
    void indexName(DisplayObject* child);
    void unindexName(DisplayObject* child, const std::string& name);
    const FrameSpan* spanOf(const DisplayObject& child) const;

    std::vector<DisplayObjectPtr> children_;
    std::vector<FrameSpan> spans_;
    std::vector<std::pair<std::string, int>> labels_;
    // Children by name, for look-ups in layers of thousands of tiles.
    std::unordered_map<std::string, std::vector<DisplayObject*>> byName_;
    Graphics graphics_;
    int frame_ = 1;
    int totalFrames_ = 1;
    bool mouseChildren_ = true;
    bool buttonMode_ = false;
};

}  // namespace vellane::stage
