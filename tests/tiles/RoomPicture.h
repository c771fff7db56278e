#pragma once

// A text picture of laid squares, to look at rooms without a window: two
// characters a square, the area tile the tools would act on (walls drawn as
// their outline) and the top object tile, with a legend of letters.

#include "tiles/rules/MapSquares.h"
#include "tiles/rules/RowBook.h"

#include <map>
#include <string>

namespace tilestest {

std::string roomPicture(const vellane::tiles::MapSquares& squares, vellane::tiles::SquareBounds rect);

}  // namespace tilestest
