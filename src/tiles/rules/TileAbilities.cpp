/*
 * Keeps two lookups under lower-cased keys: tile abilities by name, and the loaded variants of
 * each tile's art.
 */
#include "tiles/rules/TileAbilities.h"

namespace vellane::tiles {

void TileCatalogue::add(const TileAbilities& tile) {
    // Names that differ only in case share one entry, and the later one replaces the earlier.
    const QString key = tile.name.toLower();
    tiles_.insert(key, tile);
}

const TileAbilities* TileCatalogue::find(const QString& name) const {
    const auto it = tiles_.constFind(name.toLower());
    return it == tiles_.cend() ? nullptr : &*it;
}

namespace {
QString artKey(const QString& tileName, const QString& art) {
    return (tileName + u'_' + art).toLower();
}
}  // namespace

void LoadedArt::record(const QString& tileName, const QString& art, int variant) {
    auto& list = loaded_[artKey(tileName, art)];
    // Keeps the list sorted and free of repeats, which the binary search in has relies on:
    // recording 3, 1, 3 leaves 1, 3.
    const auto at = std::lower_bound(list.begin(), list.end(), variant);
    if (at == list.end() || *at != variant) list.insert(at, variant);
}

bool LoadedArt::has(const QString& tileName, const QString& art, int variant) const {
    if (all_) return true;
    const auto it = loaded_.constFind(artKey(tileName, art));
    return it != loaded_.cend() && std::binary_search(it->cbegin(), it->cend(), variant);
}

}  // namespace vellane::tiles
