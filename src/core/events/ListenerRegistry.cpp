/*
 * Attaches listeners to their targets and keeps an entry for each, so that a clip can later be
 * disposed of together with the listeners at and below its place. Display objects are filed by
 * path and held weakly, other dispatchers by address. addEL and removeEL change the target and the
 * entries together, while killChild finds entries by path prefix and detaches them before the clip
 * leaves its parent. Entries of clips that have gone stay until a sweep or a removal drops them.
 */
#include "core/events/ListenerRegistry.h"

#include "platform/stage/Clip.h"

#include <algorithm>
#include <stdexcept>

namespace vellane::core {

using stage::DisplayObject;
using stage::DisplayObjectPtr;
using stage::EventDispatcher;

// Gives null once a display object is gone. The pointer does not keep the object alive, so a
// caller relies on someone else holding it.
stage::EventDispatcher* ListenerRegistry::Entry::target() const {
    if (dispatcher) return dispatcher;
    return object.lock().get();
}

// An entry whose clip is gone has a null target, so it never matches a living one.
bool ListenerRegistry::sameTarget(const Entry& e, const EventDispatcher* target) {
    return e.target() == target;
}

void ListenerRegistry::detach(const Entry& e) {
    if (auto* t = e.target()) t->removeEventListener(e.type, e.handler);
}

bool ListenerRegistry::add(std::vector<Entry>& list, Entry entry) {
    const auto* target = entry.target();
    const bool duplicate = std::ranges::any_of(list, [&](const Entry& e) {
        return sameTarget(e, target) && e.type == entry.type && e.handler == entry.handler;
    });
    if (duplicate) return false;
    // Must come before the move below, which empties the entry.
    entry.target()->addEventListener(entry.type, entry.handler);
    list.push_back(std::move(entry));
    return true;
}

// Only drops the entries; detaching from the target is left to removeEL, which does it in any
// case.
void ListenerRegistry::remove(std::vector<Entry>& list, const EventDispatcher* target, EventType type,
                              const Handler& handler) {
    std::erase_if(list, [&](const Entry& e) {
        return sameTarget(e, target) && e.type == type && e.handler == handler;
    });
}

void ListenerRegistry::addEL(const DisplayObjectPtr& target, EventType type, Handler handler,
                             std::string_view name) {
    if (!target) throw std::invalid_argument("addEL: no target for listener " + std::string(name));
    // Clips that went without killChild leave entries that nothing can
    // fire or remove; every so often they are swept, so that a long run of
    // pages keeps the registry as large as what is on display.
    if (++addsSinceSweep_ > std::max<std::size_t>(256, byPath_.size())) sweepGone();
    add(byPath_[target->path()],
        {.object = target, .type = type, .handler = std::move(handler), .name = std::string(name)});
}

// Restarts the count. With up to 256 paths the next sweep comes on the 257th add, with 1000 paths
// on the 1001st, so its cost is spread over many adds.
void ListenerRegistry::sweepGone() {
    addsSinceSweep_ = 0;
    for (auto it = byPath_.begin(); it != byPath_.end();) {
        std::erase_if(it->second, [](const Entry& e) { return e.object.expired(); });
        // erase gives the next valid iterator; stepping on from an erased one would be undefined.
        it = it->second.empty() ? byPath_.erase(it) : std::next(it);
    }
}

// Filed by plain address, with nothing to tell whether the dispatcher still exists; sweepGone does
// not look at these entries.
void ListenerRegistry::addEL(EventDispatcher& target, EventType type, Handler handler,
                             std::string_view name) {
    add(byDispatcher_[&target],
        {.dispatcher = &target, .type = type, .handler = std::move(handler), .name = std::string(name)});
}

void ListenerRegistry::removeEL(const DisplayObjectPtr& target, EventType type, const Handler& handler) {
    if (!target) return;
    const auto key = target->path();
    if (auto it = byPath_.find(key); it != byPath_.end()) {
        remove(it->second, target.get(), type, handler);
        if (it->second.empty()) byPath_.erase(it);
    }
    // Runs even when no entry was found: the path may have changed since registration, which
    // leaves the entry under the old key.
    target->removeEventListener(type, handler);
}

void ListenerRegistry::removeEL(EventDispatcher& target, EventType type, const Handler& handler) {
    if (auto it = byDispatcher_.find(&target); it != byDispatcher_.end()) {
        remove(it->second, &target, type, handler);
        if (it->second.empty()) byDispatcher_.erase(it);
    }
    target.removeEventListener(type, handler);
}

// The character after the prefix decides: for the path "a>b", the key "a>b>c" is below it, but
// "a>bc" is not.
bool ListenerRegistry::underPath(const std::string& key, const std::string& path) {
    return key == path || (key.size() > path.size() && key.starts_with(path) && key[path.size()] == '>');
}

void ListenerRegistry::removeListenersBelow(const DisplayObjectPtr& clip) {
    const auto path = clip->path();
    if (path.empty()) return;
    const auto* container = dynamic_cast<const stage::Clip*>(clip.get());
    // The map is sorted, so the keys that begin with the path lie side by side from lower_bound
    // on. A sibling can sort among them, as "a>b1" does between "a>b" and "a>b>c", so such a key
    // is skipped and does not end the loop.
    for (auto it = byPath_.lower_bound(path); it != byPath_.end() && it->first.starts_with(path);) {
        if (!underPath(it->first, path)) {
            ++it;
            continue;
        }
        // An entry is kept only if its target lives, lies outside the clip and is on the stage.
        // One whose target is gone is dropped with nothing to detach; one outside the clip but off
        // the stage is detached as well.
        std::erase_if(it->second, [&](const Entry& e) {
            auto target = e.object.lock();
            const bool inside = target && (target == clip || (container && container->contains(*target)));
            // A namesake elsewhere on display is another clip that took the same place.
            if (target && !inside && target->stage()) return false;
            detach(e);
            return true;
        });
        it = it->second.empty() ? byPath_.erase(it) : std::next(it);
    }
}

void ListenerRegistry::killChild(const DisplayObjectPtr& clip, bool removeListeners, bool destroyChildren) {
    if (!clip) return;
    // Must happen while the clip still has its parent, since the entries are looked up by its
    // display path.
    if (removeListeners) removeListenersBelow(clip);
    if (destroyChildren) {
        if (auto container = std::dynamic_pointer_cast<stage::Clip>(clip)) {
            // The children are read into a local first, because each nested call takes a child off
            // this container. Those calls pass false for removeListeners, as the search by path
            // above already covers everything below the clip.
            const auto children = container->children();
            for (const auto& child : children)
                if (std::dynamic_pointer_cast<stage::Clip>(child)) killChild(child, false, true);
        }
    }
    clip->removeFromParent();
}

ListenerRegistry::Report ListenerRegistry::reportOnEventManager() const {
    Report report;
    const auto describe = [&](const std::string& key, const std::vector<Entry>& entries) {
        std::string line = key;
        for (const auto& e : entries) {
            line += ' ';
            line += stage::eventTypeName(e.type);
            line += ':' + e.name;
            ++report.activeFunctions[e.name];
            ++report.total;
        }
        report.lines.push_back(std::move(line));
    };
    // Entries of vanished clips are filtered out first, so they count neither in total nor in
    // activeFunctions, and a key left with none gets no line.
    for (const auto& [key, entries] : byPath_) {
        std::vector<Entry> live;
        std::ranges::copy_if(entries, std::back_inserter(live),
                             [](const Entry& e) { return !e.object.expired(); });
        if (!live.empty()) describe(key, live);
    }
    for (const auto& [dispatcher, entries] : byDispatcher_) describe("(object)", entries);
    return report;
}

// Leaves out vanished display targets even while their entries still wait for a sweep; entries of
// other dispatchers all count.
std::size_t ListenerRegistry::entryCount() const {
    std::size_t n = 0;
    for (const auto& [k, v] : byPath_)
        n += std::ranges::count_if(v, [](const Entry& e) { return !e.object.expired(); });
    for (const auto& [k, v] : byDispatcher_) n += v.size();
    return n;
}

std::size_t ListenerRegistry::entryCount(const std::string& pathKey) const {
    auto it = byPath_.find(pathKey);
    return it == byPath_.end() ? 0 : it->second.size();
}

}  // namespace vellane::core
