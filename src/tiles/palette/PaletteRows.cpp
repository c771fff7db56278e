/*
 * Loads the tile catalogue and the user's favourites from the database, picks and orders the rows
 * the palette shows, and works out the picture files a tile needs. The order in which readTileList
 * returns the rows matters later: where several share a display order, the filtered list shows the
 * earliest, and the unfiltered list keeps them in that sequence.
 */
#include "tiles/palette/PaletteRows.h"

#include "storage/Text.h"
#include "tiles/palette/TileFilters.h"
#include "tiles/rules/TileCodes.h"

#include <algorithm>

namespace vellane::tiles {

using storage::Db;
using storage::TileEntry;

std::vector<TileEntry> readTileList(storage::Database& db) {
    std::vector<TileEntry> out;
    for (const auto& r : db.callDB(Db::App, "tileList", "*", {"ORDER BY rowid", {}})) {
        TileEntry t;
        t.id = r["id"].toInt();
        t.name = storage::unDBizeText(r["name"].toText());
        t.version = r["ver"].toInt();
        t.type = r["type"].toInt();
        t.rNumber = r["rNumber"].toInt();
        t.set = r["set"].toText();
        t.rotatable = r["rotatable"].toInt();
        t.displayOrder = r["displayOrder"].toInt();
        t.hasDoor = r["hasDoor"].toInt() != 0;
        t.displayName = storage::unDBizeText(r["displayName"].toText());
        t.descrip = storage::unDBizeText(r["descrip"].toText());
        t.randomRotate = r["randomRotate"].toInt();
        t.blobZ = r["blobZ"].toReal();
        t.diagonal = r["diagonal"].toInt() != 0;
        t.path = r["path"].toInt() != 0;
        t.hasWindow = r["hasWindow"].toInt() != 0;
        out.push_back(std::move(t));
    }
    return out;
}

std::set<std::int64_t> readFavouriteIds(storage::Database& db) {
    std::set<std::int64_t> ids;
    // Without an open user database the set is empty, so the favourites filter then matches
    // nothing.
    if (!db.userOpen()) return ids;
    for (const auto& r : db.callDB(Db::User, "favoriteTiles", "id")) ids.insert(r["id"].toInt());
    return ids;
}

// The pointer leads into the caller's vector and is good only while that vector lives and is not
// changed.
const TileEntry* rowOfDisplayOrder(const std::vector<TileEntry>& catalogue, std::int64_t displayOrder) {
    const auto it = std::find_if(catalogue.begin(), catalogue.end(),
                                 [&](const TileEntry& t) { return t.displayOrder == displayOrder; });
    return it == catalogue.end() ? nullptr : &*it;
}

std::vector<TileEntry> paletteRows(const std::vector<TileEntry>& catalogue, const QStringList& keys,
                                   const std::set<std::int64_t>& favourites) {
    std::vector<TileEntry> out;
    if (keys.isEmpty()) {
        for (const auto& t : catalogue)
            if (t.displayOrder != 0) out.push_back(t);
        // The sort must be stable: rows with equal display order keep their catalogue order, which
        // a plain sort would not promise.
        std::stable_sort(out.begin(), out.end(), [](const TileEntry& a, const TileEntry& b) {
            return a.displayOrder < b.displayOrder;
        });
        return out;
    }
    // Keys widen the list: a row that matches one of them is enough. The ordered set removes
    // repeats and sorts at once, so hits on 7, 2 and 7 become 2, 7.
    std::set<std::int64_t> orders;
    for (const QString& key : keys) {
        for (const auto& t : catalogue) {
            if (t.displayOrder == 0) continue;
            const bool hit =
                key == kFavoriteFilter ? favourites.contains(t.id) : t.set.contains(key, Qt::CaseInsensitive);
            if (hit) orders.insert(t.displayOrder);
        }
    }
    // The row shown need not be the one that matched. If rows A and B both have display order 7
    // and only B's set contains the key, A is listed, being first in the catalogue.
    for (std::int64_t order : orders)
        if (const TileEntry* t = rowOfDisplayOrder(catalogue, order)) out.push_back(*t);
    return out;
}

// Pairs each shape code with each variant number from 1 up. An area tile with a door and no other
// ability has 6 + 2 = 8 codes, so 4 variants give 32 files. Null abilities count as no door,
// window or cut corner.
QStringList preloadFiles(TileKind kind, int variants, const QString& name, const TileAbilities* abilities) {
    const bool door = abilities && abilities->hasDoor;
    const bool window = abilities && abilities->hasWindow;
    const bool cut = abilities && abilities->diagonal;
    QStringList codes;
    switch (kind) {
        case TileKind::Object:
            codes << "x";
            if (door) codes << "xdoor";
            if (window) codes << "xwindow";
            break;
        case TileKind::Area:
            codes << "0000"
                  << "0001"
                  << "0011"
                  << "0101"
                  << "0111"
                  << "1111";
            if (cut)
                codes << "0001D"
                      << "0011D";
            if (door)
                codes << "0111door"
                      << "0101door";
            if (window)
                codes << "0111window"
                      << "0101window";
            break;
        case TileKind::Edge:
            codes << "0111";
            if (door) codes << "0111door";
            if (window) codes << "0111window";
            break;
        case TileKind::Token:
            break;
    }
    QStringList files;
    for (const QString& code : codes)
        for (int n = 1; n <= std::max(1, variants); ++n) files << artFile(name, code, n);
    return files;
}

}  // namespace vellane::tiles
