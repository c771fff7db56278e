#pragma once

#include <QPointF>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

namespace vellane::stage {

class DisplayObject;
class EventDispatcher;

// Every kind of event that the layer sends. The text of each (as it appears
// in traces and the listener report) is given in one table in Event.cpp.
enum class EventType {
    // Pointer (mouse and touch alike); these bubble up the display path.
    MouseDown,
    MouseUp,
    Click,
    MouseMove,
    MouseOver,  // entering an object or one of its descendants, bubbles
    MouseOut,
    RollOver,  // entering an object from outside it, does not bubble
    RollOut,
    MouseWheel,
    MouseLeave,  // the pointer left the window (stage only)
    // Keyboard and text; sent to the focused object and bubbled, else to the stage.
    KeyDown,
    KeyUp,
    FocusIn,
    FocusOut,
    TextInput,  // before typed text goes into an input field
    Change,     // after the user changed an input field's text
    // Stage and application.
    EnterFrame,  // every frame, to the stage and to every object that listens
    Resize,
    Activate,
    Deactivate,
    Exiting,
    // Display tree.
    Added,
    Removed,
    AddedToStage,
    RemovedFromStage,
    // Timers, loaders, sound, errors.
    Timer,
    TimerComplete,
    Complete,
    IoError,
    HttpStatus,
    Progress,
    SoundComplete,
    UncaughtError,
};

std::string_view eventTypeName(EventType type);
std::optional<EventType> eventTypeFromName(std::string_view name);
// Whether events of this type travel up the display path after the target.
bool bubbles(EventType type);

struct PointerData {
    QPointF stage;       // stage coordinates
    QPointF local;       // in the coordinates of the current target
    int wheelLines = 0;  // MouseWheel: lines, positive away from the user
    bool buttonDown = false;
    bool shift = false, ctrl = false, alt = false;
    int touchId = 0;  // 0 for the mouse, else the touch point's id + 1
};

// Key codes are the layer's own (see KeyCodes.h), never Qt's.
struct KeyData {
    std::uint32_t keyCode = 0;
    std::uint32_t charCode = 0;
    bool shift = false, ctrl = false, alt = false;
};

// One event on its way through the listeners. Targets are valid for the
// length of the dispatch; hold the shared pointer from targetObject() to keep one.
class Event {
public:
    explicit Event(EventType type) : type_(type), bubbles_(stage::bubbles(type)) {}

    EventType type() const { return type_; }
    bool bubbles() const { return bubbles_; }

    // The object the event is about, and the one whose listeners run now.
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }
    // The same as shared display objects, or null for other dispatchers.
    std::shared_ptr<DisplayObject> targetObject() const;
    std::shared_ptr<DisplayObject> currentObject() const;

    // Stop after the listeners of the current target / at once.
    void stopPropagation() { stopped_ = true; }
    void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
    // For TextInput: the text does not go into the field.
    void preventDefault() { defaultPrevented_ = true; }
    bool isDefaultPrevented() const { return defaultPrevented_; }

    PointerData pointer;
    KeyData key;
    QString text;                                  // TextInput, IoError, UncaughtError
    int status = 0;                                // HttpStatus
    std::int64_t bytesLoaded = 0, bytesTotal = 0;  // Progress
    std::shared_ptr<DisplayObject> relatedObject;  // Over/Out/Roll*: the other object; Focus*: likewise
    std::exception_ptr error;                      // UncaughtError

private:
    friend class EventDispatcher;
    friend class DisplayObject;
    friend class Stage;
    EventType type_;
    bool bubbles_;
    bool stopped_ = false;
    bool stoppedNow_ = false;
    bool defaultPrevented_ = false;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
};

}  // namespace vellane::stage
