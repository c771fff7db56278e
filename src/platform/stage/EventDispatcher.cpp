/*
 * Keeps a list of handlers for each event type and runs them when an event is dispatched. Each
 * change to a list is followed by listenersChanged() with the difference in count, so a subclass
 * can keep totals. An exception from a handler is reported with the event's name and the loop goes
 * on.
 */
#include "EventDispatcher.h"

#include "UncaughtErrors.h"

#include <algorithm>

namespace vellane::stage {

EventDispatcher::~EventDispatcher() = default;

bool EventDispatcher::addEventListener(EventType type, Handler handler) {
    auto& list = listeners_[type];
    if (std::ranges::find(list, handler) != list.end()) return false;
    list.push_back(std::move(handler));
    listenersChanged(type, 1);
    return true;
}

bool EventDispatcher::removeEventListener(EventType type, const Handler& handler) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return false;
    auto found = std::ranges::find(it->second, handler);
    if (found == it->second.end()) return false;
    it->second.erase(found);
    // An emptied list is dropped, because hasEventListener() looks just for the key.
    if (it->second.empty()) listeners_.erase(it);
    listenersChanged(type, -1);
    return true;
}

void EventDispatcher::removeEventListeners(EventType type) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    // The count is taken before the erase, which destroys the list; three listeners give a delta
    // of -3.
    int n = static_cast<int>(it->second.size());
    listeners_.erase(it);
    listenersChanged(type, -n);
}

void EventDispatcher::removeAllEventListeners() {
    while (!listeners_.empty()) removeEventListeners(listeners_.begin()->first);
}

bool EventDispatcher::hasEventListener(EventType type) const {
    return listeners_.contains(type);
}

std::size_t EventDispatcher::listenerCount(EventType type) const {
    auto it = listeners_.find(type);
    return it == listeners_.end() ? 0 : it->second.size();
}

void EventDispatcher::dispatchEvent(Event& event) {
    event.target_ = this;
    notify(event);
}

void EventDispatcher::notify(Event& event) {
    auto it = listeners_.find(event.type());
    if (it == listeners_.end()) return;
    // A copy: listeners added or removed by a listener take effect next time.
    const std::vector<Handler> snapshot = it->second;
    // A handler removed by an earlier one still runs in this round. Only
    // stopImmediatePropagation() ends the loop; stopPropagation() lets the remaining handlers here
    // finish.
    for (const auto& handler : snapshot) {
        if (event.stoppedNow_) break;
        event.currentTarget_ = this;
        try {
            handler(event);
        } catch (...) {
            UncaughtErrors::instance().report(std::current_exception(), eventTypeName(event.type()));
        }
    }
}

}  // namespace vellane::stage
