#pragma once

// Which catalogue tiles the palette lists, and which pictures a chosen
// tile needs before it is painted.

#include "storage/Database.h"
#include "storage/records/CatalogueEntries.h"
#include "tiles/rules/TileAbilities.h"

#include <QStringList>

#include <set>
#include <vector>

namespace vellane::tiles {

// The catalogue in its stored order (table tileList), texts as shown.
std::vector<storage::TileEntry> readTileList(storage::Database& db);
// The catalogue ids the user marked as favourites (table favoriteTiles).
std::set<std::int64_t> readFavouriteIds(storage::Database& db);

// The palette's tiles for the filter keys, in display order. Without keys,
// every listed tile, one cell per row. With keys, each display order once,
// shown by the first row that has it. A row with display order 0 is never
// listed; `set` matches a key anywhere, without regard to case.
std::vector<storage::TileEntry> paletteRows(const std::vector<storage::TileEntry>& catalogue,
                                            const QStringList& keys,
                                            const std::set<std::int64_t>& favourites);

// The first row with a display order, or null.
const storage::TileEntry* rowOfDisplayOrder(const std::vector<storage::TileEntry>& catalogue,
                                            std::int64_t displayOrder);

// Every picture of a tile of that kind with `variants` art variants, by
// file name below the file server ("tilesets/..."); nothing for a kind
// that is no tile. Where the catalogue has no entry, only plain art.
QStringList preloadFiles(TileKind kind, int variants, const QString& name, const TileAbilities* abilities);

}  // namespace vellane::tiles
