#pragma once

// The listeners a sheet of the game options page wires on its own clip, so
// that drawing the sheet again on the same clip starts clean.

#include "core/events/ListenerRegistry.h"
#include "platform/stage/Clip.h"

#include <tuple>
#include <vector>

namespace vellane::games {

struct SheetWiring {
    std::vector<std::tuple<std::weak_ptr<stage::DisplayObject>, stage::EventType, stage::Handler>> entries;
};

inline void wireOn(core::ListenerRegistry& registry, const stage::ClipPtr& sheet,
                   const stage::DisplayObjectPtr& target, stage::EventType type, std::function<void()> action,
                   const char* name) {
    const stage::Handler handler(std::move(action));
    registry.addEL(target, type, handler, name);
    sheet->data<SheetWiring>().entries.emplace_back(target, type, handler);
}

inline void unwire(core::ListenerRegistry& registry, const stage::ClipPtr& sheet) {
    auto& wiring = sheet->data<SheetWiring>();
    for (const auto& [target, type, handler] : wiring.entries)
        if (auto t = target.lock()) registry.removeEL(t, type, handler);
    wiring.entries.clear();
}

}  // namespace vellane::games
