/*
 * Turns the brush's text into the tool it stands for and back, and keeps the current word together
 * with its tile kind. Both directions read one table, so a tool's word is spelled once.
 */
#include "tiles/rules/Brush.h"

#include <array>
#include <utility>

namespace vellane::tiles {

namespace {
constexpr std::array<std::pair<BrushTool, const char*>, 13> kWords{{
    {BrushTool::Eraser, "eraser"},
    {BrushTool::SelectTile, "select tile"},
    {BrushTool::MoveTile, "move tile"},
    {BrushTool::DownTile, "down tile"},
    {BrushTool::Rotate, "cw"},
    {BrushTool::RotateBack, "ccw"},
    {BrushTool::CycleArtwork, "cycle artwork"},
    {BrushTool::Diagonal, "diagonal"},
    {BrushTool::Doormaker, "doormaker"},
    {BrushTool::Windowmaker, "windowmaker"},
    {BrushTool::Pathbreaker, "pathbreaker"},
    {BrushTool::CenterMap, "center map"},
    {BrushTool::Token, "token"},
}};
}  // namespace

BrushTool brushToolOf(const QString& brush) {
    if (brush.isEmpty()) return BrushTool::None;
    for (const auto& [tool, word] : kWords)
        if (brush == QLatin1String(word)) return tool;
    // Table words are matched whole, a room by its prefix; whatever is left counts as a tile name,
    // without a look at the catalogue.
    if (brush.startsWith(kRoomBrushPrefix)) return BrushTool::Room;
    return BrushTool::Tile;
}

QString brushWord(BrushTool tool) {
    for (const auto& [t, word] : kWords)
        if (t == tool) return QString::fromLatin1(word);
    return {};
}

void Brush::set(const QString& word, std::optional<TileKind> kind) {
    // Setting the same pair again is silent, so a listener that repeats it starts no further
    // round.
    if (word == tilePaintbrush_ && kind == tileIsBlob_) return;
    tilePaintbrush_ = word;
    tileIsBlob_ = kind;
    changed.notify();
}

}  // namespace vellane::tiles
