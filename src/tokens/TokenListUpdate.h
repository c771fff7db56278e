#pragma once

// What a saved design changes in the bottom bar's list of copies: a new
// design moves the copies behind it one place on and gets a copy of its own,
// an edited one gives its copy the saved name and look.

#include "tokens/TokenBuilder.h"
#include "tokens/TokenSaving.h"

namespace vellane::tokens {

inline constexpr double bbTknW = 85;          // the width of one place in the list
inline constexpr double bbEdgeBuffer = 1000;  // copies are built this far beyond the bar

struct ListPlace {
    stage::ClipPtr copies;  // the list's container of copies (its `addedContent`)
    double holderX = 0;     // the x of the list's holder, which scrolls
    double leftAlign = 0;   // the left edge of the application area
};

// Applies a completed save to the list; gives the new copy when one was built
// (a copy far off the bar is left for the lazy strip to build).
stage::ClipPtr applySavedDesign(TokenBuilder& builder, const ListPlace& list, const SavedDesign& saved);

}  // namespace vellane::tokens
