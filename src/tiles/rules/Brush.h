#pragma once

#include <QString>

namespace vellane::tiles {

// What a brush word asks of a press. Anything that is not a word of this
// list is a tile name.
enum class BrushTool {
    None,
    Tile,
    Eraser,
    SelectTile,
    MoveTile,
    DownTile,
    Rotate,      // "cw"
    RotateBack,  // "ccw": does nothing
    CycleArtwork,
    Diagonal,
    Doormaker,
    Windowmaker,
    Pathbreaker,
    CenterMap,
    Token,
    Room,  // "roommaker-" and a room's name
};

BrushTool brushToolOf(const QString& brush);
QString brushWord(BrushTool tool);  // empty for None, Tile and Room

inline const QString kRoomBrushPrefix = QStringLiteral("roommaker-");

// `tileIsBlob` of a tool or of no brush.
inline constexpr int kNoTileKind = 99;

}  // namespace vellane::tiles
