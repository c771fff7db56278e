#pragma once

#include "core/pages/PageKey.h"
#include "net/MapUse.h"

#include <optional>
#include <vector>

namespace vellane::shell {

// The pages are named in core, since the lower libraries name them too.
using core::PageKey;
using core::PageSetUp;

// The bottom bar's modes over the open map and over the open game: two
// stacks of page keys, newest last, whose top names the mode shown. The
// shell changes them; the other parts ask for the mode shown or name the
// change they make.
class MapModes {
public:
    using Stack = std::vector<PageKey>;

    const Stack& stack(net::MapUse use) const { return use == net::MapUse::Game ? game_ : map_; }
    std::optional<PageKey> shown(net::MapUse use) const;
    bool shows(net::MapUse use, PageKey mode) const { return shown(use) == mode; }

    // A mode chosen over the map goes on top; it is not stacked on itself.
    void push(net::MapUse use, PageKey mode);
    // The strip shown closes back to the mode below it.
    void pop(net::MapUse use);
    // A new map starts at the tile filters.
    void startMap() { map_ = {PageKey::tileFiltering}; }
    // A game starts at the host's foes or at the player's own tokens.
    void startGame(bool host) { game_ = {host ? PageKey::foeTokenPage : PageKey::pcTokenPage}; }
    // The host comes back to the game without the dice sets shown last.
    void dropDiceSets();
    // One step back over the map: the mode that shows now, passing over the
    // dice sets, and from the tilesets always to the tile filters. None when
    // only the first mode is left: then back leaves the map.
    std::optional<PageKey> back(net::MapUse use);

private:
    Stack& mutableStack(net::MapUse use) { return use == net::MapUse::Game ? game_ : map_; }

    Stack map_{PageKey::tileFiltering};
    Stack game_{PageKey::foeTokenPage};
};

}  // namespace vellane::shell
