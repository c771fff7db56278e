/*
 * Keeps the filters in one static table, built on the first call and never changed, so the
 * pointers findTileFilter hands out stay valid while the program runs.
 */
#include "tiles/palette/TileFilters.h"

#include <algorithm>

namespace vellane::tiles {

const std::vector<TileFilter>& tileFilters() {
    static const std::vector<TileFilter> table{
        {"basic", "Basic", "basic"},
        {"castle", "Castle", "castle"},
        {"cave", "Cave", "cave"},
        {"dungeon", "Dungeon", "dungeon"},
        {"floor", "Floors", "floors"},
        {"graveyard", "Hallowed", "graveyard"},
        {"magical", "Magical", "magical"},
        {"path", "Paths", "path"},
        {"ship", "Ship", "ship"},
        {"stairs", "Stairs", "stairs"},
        {"outdoors", "Outdoors", "outdoors"},
        {"town", "Township", "town"},
        {"wall", "Walls", "walls"},
        {"favorite", "Favorites", "favorites"},
        {"all", "All", "all"},
        {"trap", "Traps", "trap"},
        {"new", "New", "new"},
    };
    return table;
}

const TileFilter* findTileFilter(const QString& key) {
    const auto& t = tileFilters();
    const auto it = std::find_if(t.begin(), t.end(), [&](const TileFilter& f) { return f.key == key; });
    return it == t.end() ? nullptr : &*it;
}

QStringList keysOfChoice(const QString& key) {
    // An ordinary key comes back alone and unchecked, even if the table lacks it. "all" turns into
    // the 16 other keys, "favorite" among them, so the result never holds "all" itself.
    if (key != kAllFilter) return {key};
    QStringList keys;
    for (const auto& f : tileFilters())
        if (f.key != kAllFilter) keys << f.key;
    return keys;
}

}  // namespace vellane::tiles
