#pragma once

// Before a map page is built, every picture that the stored rows around the
// view centre could need is brought into memory: all art variants of every
// code a tile may show, one tile a tenth of a second, so that the build
// never waits for art of a tile stored in view.

#include "maps/view/MapRows.h"
#include "maps/view/MapWindow.h"
#include "tiles/rules/TileAbilities.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellane::net {
class ImageLoader;
}
namespace vellane::storage {
class Database;
}

namespace vellane::maps {

// The rows read for the preload: the area and its buffer around the pan.
struct PreloadWindow {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
PreloadWindow preloadWindow(const AppArea& area, MapPoint pan, int zoom);

// One source of pictures: a tile by name, or a token's icon.
struct PreloadEntry {
    QString name;  // tile name, or icon name without ".png"
    tiles::TileKind kind = tiles::TileKind::Object;
    int variants = 1;
    bool diagonal = false, door = false, window = false;
    // The files of the entry, in the order they are asked for.
    QStringList files() const;
};

// The icon of a token row's design, when the design exists (a map matches
// its kind too); empty otherwise.
using TokenIconOf = std::function<QString(const TileRow& tokenRow)>;
// The icons of the designs stored in the user's `Tokens` table.
TokenIconOf storedTokenIcons(storage::Database& db);

// The distinct sources of the rows (in ascending zOrder), in order of
// first appearance; tiles the catalogue lacks and tokens without a design
// add nothing.
std::vector<PreloadEntry> preloadList(const std::vector<TileRow>& rows, const tiles::TileCatalogue& catalogue,
                                      const TokenIconOf& tokenIcon);

// Asks the image loader for the entries one after another, 100 ms after
// each entry that needed a download (none after one found in memory or on
// the device), and hands over once: when every picture has arrived, when the loader's
// stall gives up, or at once when there is nothing to load.
class MapPreload {
public:
    static void run(net::ImageLoader& loader, std::vector<PreloadEntry> entries,
                    std::function<void()> handOver);
};

}  // namespace vellane::maps
