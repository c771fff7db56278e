/*
 * Keeps the history of bottom bar modes for the map and the game apart, each change touching only
 * the stack of the use it names.
 */
#include "shell/MapModes.h"

namespace vellane::shell {

std::optional<PageKey> MapModes::shown(net::MapUse use) const {
    const Stack& s = stack(use);
    if (s.empty()) return std::nullopt;
    return s.back();
}

void MapModes::push(net::MapUse use, PageKey mode) {
    Stack& s = mutableStack(use);
    s.push_back(mode);
    while (s.size() > 1 && s.back() == s[s.size() - 2]) s.pop_back();
}

void MapModes::pop(net::MapUse use) {
    Stack& s = mutableStack(use);
    if (!s.empty()) s.pop_back();
}

void MapModes::dropDiceSets() {
    if (shows(net::MapUse::Game, PageKey::diceSetsBB)) game_.pop_back();
}

std::optional<PageKey> MapModes::back(net::MapUse use) {
    Stack& s = mutableStack(use);
    if (!s.empty() && s.back() == PageKey::tilesetsPage) {
        // From [pcTokenPage, tilesetsPage] the filters are slipped in between, and the loop below
        // then pops the tilesets and returns tileFiltering.
        s.pop_back();
        if (s.empty() || s.back() != PageKey::tileFiltering) s.push_back(PageKey::tileFiltering);
        s.push_back(PageKey::tilesetsPage);
    }
    // The last entry is not popped here.
    while (s.size() > 1) {
        s.pop_back();
        if (s.back() != PageKey::diceSetsBB) return s.back();
    }
    return std::nullopt;
}

}  // namespace vellane::shell
