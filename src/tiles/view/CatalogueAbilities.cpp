/*
 * Converts catalogue rows into the values the tile rules work with, lowercasing names and treating
 * an unknown type as Object.
 */
#include "tiles/view/CatalogueAbilities.h"

#include <cmath>

namespace vellane::tiles {

TileAbilities abilitiesOf(const storage::TileEntry& e) {
    TileAbilities t;
    t.name = e.name.toLower();
    t.kind = tileKindFromInt(static_cast<int>(e.type)).value_or(TileKind::Object);
    t.rNumber = static_cast<int>(e.rNumber);
    t.rotatable = static_cast<int>(e.rotatable);
    t.randomRotate = e.randomRotate != 0;
    // Rounds to the nearest whole number where a plain cast would cut off: 2.6 becomes 3, not 2.
    t.blobZ = static_cast<int>(std::lround(e.blobZ));
    t.hasDoor = e.hasDoor;
    t.hasWindow = e.hasWindow;
    t.diagonal = e.diagonal;
    t.path = e.path;
    t.displayName = e.displayName;
    return t;
}

TileCatalogue catalogueOf(const std::vector<storage::TileEntry>& entries) {
    TileCatalogue c;
    for (const auto& e : entries) c.add(abilitiesOf(e));
    return c;
}

}  // namespace vellane::tiles
