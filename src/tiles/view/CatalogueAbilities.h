#pragma once

// The tile rules' view of the downloaded tile catalogue.

#include "storage/records/CatalogueEntries.h"
#include "tiles/rules/TileAbilities.h"

#include <vector>

namespace vellane::tiles {

TileAbilities abilitiesOf(const storage::TileEntry& entry);
TileCatalogue catalogueOf(const std::vector<storage::TileEntry>& entries);

}  // namespace vellane::tiles
