#pragma once

#include "platform/stage/DisplayObject.h"
#include "platform/stage/Event.h"
#include "platform/stage/Handler.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vellane::core {

// The application's one way to attach and detach listeners, and to dispose
// of a clip with every listener registered on it and below it.
//
// A listener on a clip or text field is filed under the object's display
// path at the moment of registration; one on any other dispatcher (the
// stage, a timer, the uncaught-error hook) under the dispatcher itself. The
// same handler for the same event on the same target is attached once.
class ListenerRegistry {
public:
    using EventType = stage::EventType;
    using Handler = stage::Handler;

    // Attaches the handler unless it is already registered on the target for
    // the type. A null target throws.
    void addEL(const stage::DisplayObjectPtr& target, EventType type, Handler handler,
               std::string_view name = "dunno");
    // For dispatchers that are not on the display list; they must outlive
    // their registrations (timers and hooks of the application object do).
    void addEL(stage::EventDispatcher& target, EventType type, Handler handler,
               std::string_view name = "dunno");

    // Detaches the handler whether or not an entry is found under the
    // target's present key, and drops the entries found there.
    void removeEL(const stage::DisplayObjectPtr& target, EventType type, const Handler& handler);
    void removeEL(stage::EventDispatcher& target, EventType type, const Handler& handler);

    // The display path of an object: instance names from the top, joined by ">".
    static std::string getMCLineage(const stage::DisplayObject& object) { return object.path(); }

    // Disposes of a clip: detaches every listener filed under its path or a
    // path below it (a sibling whose name merely begins with the same letters
    // keeps its own, and so does a namesake that is still on display), then
    // takes it off its parent. With destroyChildren, every child clip is
    // taken off too, depth first.
    void killChild(const stage::DisplayObjectPtr& clip, bool removeListeners = true,
                   bool destroyChildren = false);

    struct Report {
        std::vector<std::string> lines;              // one a key: key, then "type:name" pairs
        std::map<std::string, int> activeFunctions;  // handler name → entries
        int total = 0;
    };
    // A diagnostic listing; `expected` names handlers meant to stay for the run.
    Report reportOnEventManager() const;

    // Entries whose target still exists.
    std::size_t entryCount() const;
    std::size_t entryCount(const std::string& pathKey) const;

private:
    struct Entry {
        std::weak_ptr<stage::DisplayObject> object;  // display targets
        stage::EventDispatcher* dispatcher = nullptr;
        EventType type;
        Handler handler;
        std::string name;

        stage::EventDispatcher* target() const;
    };

    static bool sameTarget(const Entry& e, const stage::EventDispatcher* target);
    static void detach(const Entry& e);
    static bool add(std::vector<Entry>& list, Entry entry);
    static void remove(std::vector<Entry>& list, const stage::EventDispatcher* target, EventType type,
                       const Handler& handler);
    static bool underPath(const std::string& key, const std::string& path);
    void removeListenersBelow(const stage::DisplayObjectPtr& clip);
    void sweepGone();

    std::map<std::string, std::vector<Entry>> byPath_;
    std::map<const stage::EventDispatcher*, std::vector<Entry>> byDispatcher_;
    std::size_t addsSinceSweep_ = 0;
};

}  // namespace vellane::core
