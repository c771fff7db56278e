// Rims: the borders that area tiles draw where they have no neighbour, and
// the walls of edge tiles. A rim runs along a segment with its inside on the
// right; identical, symmetric posts sit on the segment's ends, so that rims of
// neighbouring squares, turned any way, meet without a seam.
#pragma once

#include <string>

#include "Draw.h"

namespace vellane::catalogue {

enum class Opening { None, Door, Window };

struct Segment {
    Pt a, b;
    Opening opening = Opening::None;
};

enum class RimStyle {
    Line,
    Stone,
    Heavy,
    Rough,
    Brick,
    RedBrick,
    GreyBrick,
    Plaster,
    Parapet,
    Pillar,
    Wood,
    Gunwale,
    Cave,
    Glass,
    Faerie,
    Carpet,
    Counter,
    PlankBorder,
    GrateFrame,
};

std::string drawRim(RimStyle style, const Segment& s, Rng& r);
std::string drawPost(RimStyle style, Pt at);
// How far a rim reaches out of its segment's line, for cropping wall pieces.
double rimHalfWidth(RimStyle style);

}  // namespace vellane::catalogue
