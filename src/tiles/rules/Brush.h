#pragma once

#include "core/hooks/Signal.h"
#include "tiles/rules/TileCodes.h"

#include <QString>

#include <optional>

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

// The brush words (the keys of the stored shortcut table, the names of the
// tools' seals) are spelled here alone.
BrushTool brushToolOf(const QString& brush);
QString brushWord(BrushTool tool);  // empty for None, Tile and Room

inline const QString kRoomBrushPrefix = QStringLiteral("roommaker-");

// The brush of the map page: `tilePaintbrush`, a tile name, a tool word, a
// room brush, "token" or nothing; `tileIsBlob`, the kind of a tile brush
// (none for a tool or no brush). Tile editing keeps the one of the run and
// lends it to the engine of the view shown; every change goes through set
// and is announced.
class Brush {
public:
    const QString& tilePaintbrush() const { return tilePaintbrush_; }
    std::optional<TileKind> tileIsBlob() const { return tileIsBlob_; }
    BrushTool tool() const { return brushToolOf(tilePaintbrush_); }
    bool is(BrushTool tool) const { return this->tool() == tool; }
    bool isEmpty() const { return tilePaintbrush_.isEmpty(); }

    void set(const QString& word, std::optional<TileKind> kind);
    void set(BrushTool tool) { set(brushWord(tool), std::nullopt); }
    // The word alone: the eraser keeps the kind of the tile it took.
    void setWord(const QString& word) { set(word, tileIsBlob_); }
    void clear() { set(QString(), std::nullopt); }

    // After every change of the word or the kind.
    core::Signal<> changed;

private:
    QString tilePaintbrush_;
    std::optional<TileKind> tileIsBlob_;
};

}  // namespace vellane::tiles
