#pragma once

#include "core/Layout.h"
#include "platform/stage/Clip.h"

namespace vellane::core {

// Pins the frame's corner pieces to the area's corners and its clasps to the
// middle of its top and bottom edges, after every layout pass.
void pinFramePieces(const stage::Clip& frame, const Layout& layout);

}  // namespace vellane::core
