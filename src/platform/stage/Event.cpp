/*
 * Ties each event type to its text and to whether it bubbles, and turns an event's raw target
 * pointers into shared display objects. One constant table serves both directions: type to name or
 * bubbling goes through info(), while name to type scans the rows itself. The Event constructor
 * asks bubbles() once, and the event carries that answer through its dispatch.
 */
#include "Event.h"

#include "DisplayObject.h"

#include <array>
#include <utility>

namespace vellane::stage {

namespace {

struct TypeInfo {
    EventType type;
    std::string_view name;
    bool bubbles;
};

// The one table of event words.
constexpr std::array kTypes{
    TypeInfo{EventType::MouseDown, "mouseDown", true},
    TypeInfo{EventType::MouseUp, "mouseUp", true},
    TypeInfo{EventType::Click, "click", true},
    TypeInfo{EventType::MouseMove, "mouseMove", true},
    TypeInfo{EventType::MouseOver, "mouseOver", true},
    TypeInfo{EventType::MouseOut, "mouseOut", true},
    TypeInfo{EventType::RollOver, "rollOver", false},
    TypeInfo{EventType::RollOut, "rollOut", false},
    TypeInfo{EventType::MouseWheel, "mouseWheel", true},
    TypeInfo{EventType::MouseLeave, "mouseLeave", false},
    TypeInfo{EventType::KeyDown, "keyDown", true},
    TypeInfo{EventType::KeyUp, "keyUp", true},
    TypeInfo{EventType::FocusIn, "focusIn", true},
    TypeInfo{EventType::FocusOut, "focusOut", true},
    TypeInfo{EventType::TextInput, "textInput", true},
    TypeInfo{EventType::Change, "change", true},
    TypeInfo{EventType::EnterFrame, "enterFrame", false},
    TypeInfo{EventType::Resize, "resize", false},
    TypeInfo{EventType::Activate, "activate", false},
    TypeInfo{EventType::Deactivate, "deactivate", false},
    TypeInfo{EventType::Exiting, "exiting", false},
    TypeInfo{EventType::Added, "added", false},
    TypeInfo{EventType::Removed, "removed", false},
    TypeInfo{EventType::AddedToStage, "addedToStage", false},
    TypeInfo{EventType::RemovedFromStage, "removedFromStage", false},
    TypeInfo{EventType::Timer, "timer", false},
    TypeInfo{EventType::TimerComplete, "timerComplete", false},
    TypeInfo{EventType::Complete, "complete", false},
    TypeInfo{EventType::IoError, "ioError", false},
    TypeInfo{EventType::HttpStatus, "httpStatus", false},
    TypeInfo{EventType::Progress, "progress", false},
    TypeInfo{EventType::SoundComplete, "soundComplete", false},
    TypeInfo{EventType::UncaughtError, "uncaughtError", false},
};

// Matches on the type field, so the rows need not follow the order of the enum. The returned
// reference points into static storage and outlives the call.
const TypeInfo& info(EventType type) {
    for (const auto& t : kTypes)
        if (t.type == type) return t;
    return kTypes.back();  // every type is in the table
}

std::shared_ptr<DisplayObject> asShared(EventDispatcher* d) {
    // The cast gives null for a null pointer and for a dispatcher that is not a display object. A
    // display object must already be owned by a shared_ptr, or shared_from_this() throws
    // std::bad_weak_ptr.
    auto* o = dynamic_cast<DisplayObject*>(d);
    return o ? o->shared_from_this() : nullptr;
}

}  // namespace

std::string_view eventTypeName(EventType type) {
    return info(type).name;
}

// The match is exact, case included: "click" gives Click, "Click" gives nullopt.
std::optional<EventType> eventTypeFromName(std::string_view name) {
    for (const auto& t : kTypes)
        if (t.name == name) return t.type;
    return std::nullopt;
}

bool bubbles(EventType type) {
    return info(type).bubbles;
}

std::shared_ptr<DisplayObject> Event::targetObject() const {
    return asShared(target_);
}
std::shared_ptr<DisplayObject> Event::currentObject() const {
    return asShared(currentTarget_);
}

}  // namespace vellane::stage
