#pragma once

#include "Event.h"
#include "Handler.h"

#include <map>
#include <vector>

namespace vellane::stage {

// Anything that sends events: display objects, the stage, timers, loaders,
// sound channels, the uncaught-error hook. Listeners of one type run in the
// order they were added, over a copy taken when the dispatch starts, so that a
// listener may add or remove listeners (its own included) while it runs.
// An exception thrown by a listener goes to the uncaught-error hook and the
// remaining listeners still run.
class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    // False, and nothing added, when the same handler already listens for the type.
    bool addEventListener(EventType type, Handler handler);
    // False when that handler was not listening.
    bool removeEventListener(EventType type, const Handler& handler);
    void removeEventListeners(EventType type);
    void removeAllEventListeners();
    bool hasEventListener(EventType type) const;
    std::size_t listenerCount(EventType type) const;

    // Sends the event to this dispatcher's listeners; a display object also
    // sends it up its display path (see DisplayObject::dispatchEvent).
    virtual void dispatchEvent(Event& event);
    void dispatchEvent(EventType type) {
        Event e(type);
        dispatchEvent(e);
    }

protected:
    // Runs this object's own listeners for the event as the current target.
    void notify(Event& event);
    // Hooks for the display list: listener counts of broadcast types.
    virtual void listenersChanged(EventType /*type*/, int /*delta*/) {}

private:
    friend class DisplayObject;  // sends along display paths, which end at the stage
    std::map<EventType, std::vector<Handler>> listeners_;
};

}  // namespace vellane::stage
