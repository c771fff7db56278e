// The drawings of the catalogue: every art code and variant of a tile, and
// its palette thumbnail, as SVG.
#pragma once

#include <string>

#include "Catalogue.h"

namespace vellane::catalogue {

struct Drawing {
    double width = 0, height = 0;
    std::string body;  // in the drawing's own units, origin at its top-left corner

    std::string svg() const;
};

class ArtBook {
public:
    // objectsDir holds objects/<name>.svg for objects that are not generated.
    explicit ArtBook(std::string objectsDir) : objectsDir_(std::move(objectsDir)) {}

    // code is one of artCodes(tile); variant counts from 1.
    Drawing draw(const TileSpec& tile, const std::string& code, int variant) const;
    Drawing thumbnail(const TileSpec& tile) const;

private:
    Drawing object(const TileSpec& tile, int variant) const;
    std::string objectsDir_;
};

}  // namespace vellane::catalogue
