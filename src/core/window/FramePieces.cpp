/*
 * Moves six named children of the frame to points on the edge of the layout's area, read afresh on
 * each call.
 */
#include "core/window/FramePieces.h"

namespace vellane::core {

void pinFramePieces(const stage::Clip& frame, const Layout& l) {
    const struct {
        const char* name;
        double x, y;
    } pins[] = {{"upperLeft", l.leftAlign(), l.topAlign()},
                {"upperRight", l.rightAlign(), l.topAlign()},
                {"lowerLeft", l.leftAlign(), l.bottomAlign()},
                {"lowerRight", l.rightAlign(), l.bottomAlign()},
                {"topExtender", l.centerAlignH(), l.topAlign()},
                {"bottomExtender", l.centerAlignH(), l.bottomAlign()}};
    // No piece's width or height is subtracted, so its own origin lands on the point.
    for (const auto& p : pins) frame.child(p.name)->setPosition(p.x, p.y);
}

}  // namespace vellane::core
