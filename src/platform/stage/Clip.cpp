/*
 * Keeps a clip's ordered list of children, its numbered frames and the bounds and hit tests that
 * follow from both. Adding and removing go through attachChild() and detachChild(), which keep
 * children_, each child's parent_ and the name index byName_ in step and send the display events.
 * Frames never take children off the list: a span in spans_ only decides whether childOnFrame()
 * lets a child count towards bounds and hits. Look-ups by name use byName_, falling back on child
 * order when siblings share a name. Most changes to what the clip shows end in invalidate().
 */
#include "Clip.h"

#include "DisplayTree.h"
#include "Stage.h"
#include "TextField.h"

#include <algorithm>
#include <stdexcept>

namespace vellane::stage {

namespace {

// Parents hear the event before their children, down the whole subtree.
void sendStageEvent(DisplayObject& object, EventType type) {
    Event e(type);
    object.dispatchEvent(e);
    if (auto* clip = dynamic_cast<Clip*>(&object)) {
        // A copy, since a listener may add or remove children during the walk; its shared pointers
        // also keep each child alive until its turn.
        const auto children = clip->children();
        for (const auto& c : children) sendStageEvent(*c, type);
    }
}

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

// The constructor is protected, so std::make_shared cannot reach it. Clips must be held by a
// shared_ptr, because find() calls shared_from_this() on children.
ClipPtr Clip::make(std::string name) {
    ClipPtr clip(new Clip());
    if (!name.empty()) clip->setName(std::move(name));
    return clip;
}

Clip::Clip() {
    // The hook holds a bare this, and graphics_ is a member of the same clip.
    graphics_.setChangeHook([this] { invalidate(); });
}

// Children that others still hold outlive the clip, unattached.
Clip::~Clip() {
    for (const auto& c : children_) c->parent_ = nullptr;
}

const DisplayObjectPtr& Clip::childAt(int index) const {
    if (index < 0 || index >= numChildren())
        throw std::out_of_range("child index " + std::to_string(index) + " out of range in " + path() + " (" +
                                std::to_string(numChildren()) + " children)");
    return children_[static_cast<std::size_t>(index)];
}

void Clip::addChild(DisplayObjectPtr child) {
    addChildAt(std::move(child), numChildren());
}

void Clip::addChildAt(DisplayObjectPtr child, int index) {
    // All three checks come before any change, so a refused add leaves both the old parent and
    // this clip as they were. A clip placed below itself would make the walk up the parents in
    // contains() endless.
    if (!child) throw std::invalid_argument("cannot add a missing object to " + path());
    if (child.get() == this) throw std::invalid_argument("cannot add " + path() + " to itself");
    if (auto* asClip = dynamic_cast<Clip*>(child.get()); asClip && asClip->contains(*this))
        throw std::invalid_argument("cannot add " + child->path() + " to its own descendant " + path());
    if (child->parent_ == this) {
        // Only a change of place: no removal, no events.
        auto it = std::ranges::find(children_, child);
        children_.erase(it);
        // The index counts places after the child has been lifted out. With A, B, C, adding A at 2
        // leaves B, C, and 2 is then the end: B, C, A.
        const auto at = static_cast<std::size_t>(std::clamp(index, 0, numChildren()));
        children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), std::move(child));
        invalidate();
        return;
    }
    // Listeners run during this removal and may change this clip's list too, so the index is
    // clamped only afterwards.
    if (child->parent_) child->parent_->removeChild(*child);
    attachChild(std::move(child), static_cast<std::size_t>(std::clamp(index, 0, numChildren())));
}

// Expects a child without a parent and an index within 0..numChildren(). List, parent and name
// index are all set before the events go out, so a listener finds the child in place. The subtree
// is walked for AddedToStage only when stage listeners exist and the clip is on a stage.
void Clip::attachChild(const DisplayObjectPtr& child, std::size_t index) {
    DisplayObject* raw = child.get();
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    raw->parent_ = this;
    indexName(raw);
    invalidate();
    if (raw->hasEventListener(EventType::Added)) raw->dispatchEvent(EventType::Added);
    if (detail::stageListenerCount() > 0 && raw->stage()) sendStageEvent(*raw, EventType::AddedToStage);
}

void Clip::detachChild(std::size_t index) {
    DisplayObjectPtr child = children_[index];  // kept alive to the end of the removal
    // Both events go out while the child is still attached, so listeners can still reach its
    // parent and stage. The index may be stale after them, hence the second search below.
    if (child->hasEventListener(EventType::Removed)) child->dispatchEvent(EventType::Removed);
    Stage* stage = this->stage();
    if (stage && detail::stageListenerCount() > 0) sendStageEvent(*child, EventType::RemovedFromStage);
    // A listener may have moved the child already.
    auto it = std::ranges::find(children_, child);
    if (it == children_.end()) return;
    children_.erase(it);
    unindexName(child.get(), child->name_);
    // A span holds a bare pointer, so it must go with the child. A child added again later shows
    // on every frame until it gets a new span.
    std::erase_if(spans_, [&](const FrameSpan& s) { return s.child == child.get(); });
    child->parent_ = nullptr;
    invalidate();
    if (stage) stage->objectRemoved(*child);
}

bool Clip::removeChild(const DisplayObject& child) {
    if (child.parent_ != this) return false;
    auto it = std::ranges::find_if(children_, [&](const auto& c) { return c.get() == &child; });
    detachChild(static_cast<std::size_t>(it - children_.begin()));
    return true;
}

DisplayObjectPtr Clip::removeChildAt(int index) {
    DisplayObjectPtr child = childAt(index);
    detachChild(static_cast<std::size_t>(index));
    return child;
}

// Takes the top child each time, so the ones still waiting keep their indexes.
void Clip::removeChildren() {
    while (!children_.empty()) detachChild(children_.size() - 1);
}

int Clip::childIndex(const DisplayObject& child) const {
    if (child.parent_ != this) return -1;
    auto it = std::ranges::find_if(children_, [&](const auto& c) { return c.get() == &child; });
    return static_cast<int>(it - children_.begin());
}

void Clip::setChildIndex(const DisplayObject& child, int index) {
    const int from = childIndex(child);
    if (from < 0) throw std::invalid_argument(child.path() + " is not a child of " + path());
    const int to = std::clamp(index, 0, numChildren() - 1);
    if (from == to) return;
    // Rotating shifts the children in between by one place and keeps their order. With A, B, C, D,
    // moving 0 to 2 gives B, C, A, D; moving 3 to 1 gives A, D, B, C.
    auto first = children_.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    invalidate();
}

void Clip::swapChildren(const DisplayObject& a, const DisplayObject& b) {
    const int i = childIndex(a), j = childIndex(b);
    if (i < 0 || j < 0) throw std::invalid_argument("swapChildren: not both children of " + path());
    std::swap(children_[static_cast<std::size_t>(i)], children_[static_cast<std::size_t>(j)]);
    invalidate();
}

bool Clip::contains(const DisplayObject& object) const {
    for (const DisplayObject* o = &object; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

void Clip::indexName(DisplayObject* child) {
    // Pointers stand in order of indexing, not in child order, and moves within the list do not
    // touch them.
    byName_[child->name_].push_back(child);
}

void Clip::unindexName(DisplayObject* child, const std::string& name) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return;
    std::erase(it->second, child);
    if (it->second.empty()) byName_.erase(it);
}

// The child must already carry its new name: indexName() reads name_, while the old entry is found
// only through `from`.
void Clip::renamed(DisplayObject* child, const std::string& from) {
    unindexName(child, from);
    indexName(child);
}

DisplayObjectPtr Clip::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    if (it == byName_.end()) return nullptr;
    const auto& same = it->second;
    if (same.size() == 1) return same.front()->shared_from_this();
    // Several of that name: the first in child order wins.
    for (const auto& c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

ClipPtr Clip::child(std::string_view name) const {
    auto found = find(name);
    if (!found) throw MissingChild("no child " + quoted(name) + " in " + path());
    // Only the first child of the name is considered. If a text field lies below a clip of the
    // same name, this throws instead of going on to the clip.
    auto clip = std::dynamic_pointer_cast<Clip>(found);
    if (!clip) throw MissingChild("child " + quoted(name) + " of " + path() + " is a text field, not a clip");
    return clip;
}

TextFieldPtr Clip::field(std::string_view name) const {
    auto found = find(name);
    if (!found) throw MissingChild("no text field " + quoted(name) + " in " + path());
    auto text = std::dynamic_pointer_cast<TextField>(found);
    if (!text) throw MissingChild("child " + quoted(name) + " of " + path() + " is a clip, not a text field");
    return text;
}

void Clip::setTotalFrames(int count) {
    // Labels and spans beyond a lowered count are kept. With a count of 3, a label on frame 5
    // leads to frame 3, since gotoAndStop() clamps.
    totalFrames_ = std::max(1, count);
    if (frame_ > totalFrames_) gotoAndStop(totalFrames_);
}

void Clip::gotoAndStop(int frame) {
    frame = std::clamp(frame, 1, totalFrames_);
    if (frame == frame_) return;
    frame_ = frame;
    invalidate();
}

void Clip::gotoAndStop(std::string_view label) {
    for (const auto& [name, frame] : labels_)
        if (name == label) return gotoAndStop(frame);
    throw std::invalid_argument("no frame labelled " + quoted(label) + " in " + path());
}

void Clip::setFrameLabel(std::string label, int frame) {
    // A name marks one frame, so setting it again moves it; a frame may carry several names. A
    // label beyond the last frame lengthens the clip.
    std::erase_if(labels_, [&](const auto& l) { return l.first == label; });
    labels_.emplace_back(std::move(label), frame);
    totalFrames_ = std::max(totalFrames_, frame);
}

std::string Clip::currentLabel() const {
    const std::pair<std::string, int>* best = nullptr;
    // With "up" on 1 and "over" on 4, frame 3 gives "up" and frame 6 gives "over". Of two labels
    // on one frame the one set first wins, as the comparison is strict. Before the first label the
    // result is empty.
    for (const auto& l : labels_)
        if (l.second <= frame_ && (!best || l.second > best->second)) best = &l;
    return best ? best->first : std::string();
}

const Clip::FrameSpan* Clip::spanOf(const DisplayObject& child) const {
    for (const auto& s : spans_)
        if (s.child == &child) return &s;
    return nullptr;
}

void Clip::setChildFrames(const DisplayObject& child, int first, int last) {
    if (child.parent_ != this) throw std::invalid_argument(child.path() + " is not a child of " + path());
    // Each child has at most one span, so a new one replaces the old. Frames 2 to 4 on a clip of
    // one frame make it four frames long.
    std::erase_if(spans_, [&](const FrameSpan& s) { return s.child == &child; });
    spans_.push_back({&child, std::max(1, first), std::max(first, last)});
    totalFrames_ = std::max(totalFrames_, last);
    invalidate();
}

bool Clip::childOnFrame(const DisplayObject& child) const {
    if (spans_.empty()) return true;
    const FrameSpan* s = spanOf(child);
    // A child without a span shows on all frames, even when its siblings have spans.
    return !s || (s->first <= frame_ && frame_ <= s->last);
}

QRectF Clip::localBounds() const {
    if (boundsCache_) return *boundsCache_;
    QRectF r = graphics_.bounds();
    // Until something has been counted, the first child's rectangle is taken as it is, not united
    // with that of an empty drawing. Children that are masks or off the current frame are left
    // out, but visible() is not asked here, unlike in hitTestPoint().
    bool any = !graphics_.isEmpty();
    for (const auto& c : children_) {
        if (!childOnFrame(*c) || c->isMask_) continue;
        const QRectF b = c->boundsInParent();
        r = any ? r.united(b) : b;
        any = true;
    }
    boundsCache_ = r;
    return r;
}

bool Clip::hitTestPoint(QPointF stagePoint) const {
    // The clip's own drawing is tested in local coordinates; children get the stage point
    // unconverted, as they take one themselves. The clip's own visible() is left to the caller,
    // just as this loop checks it for each child.
    if (graphics_.contains(globalToLocal(stagePoint))) return true;
    for (const auto& c : children_)
        if (c->visible() && childOnFrame(*c) && !c->isMask_ && c->hitTestPoint(stagePoint)) return true;
    return false;
}

}  // namespace vellane::stage
