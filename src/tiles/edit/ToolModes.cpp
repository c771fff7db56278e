/*
 * Keeps one constant table of map tools and answers every question about them from it. A tool can
 * be found by its brush word or by its toolbar button, and the default shortcut table is built
 * from the same rows. A new row therefore reaches the lookups and the shortcuts together.
 */
#include "tiles/edit/ToolModes.h"

#include <QJsonArray>

#include <algorithm>

namespace vellane::tiles {

const std::vector<ToolMode>& toolModes() {
    constexpr double f = kLayerFade;
    // Built on the first call and never changed, so pointers into it stay good for the run. The
    // three opacities are area, edge and object: {1, f, 1} fades only the edge layer.
    static const std::vector<ToolMode> modes{
        {BrushTool::Eraser, "Erase Tile", {1, 1, 1}, "tb_erasetile", 88, "Erase", "eraseTile_btn"},
        {BrushTool::SelectTile, "Select Tile", {1, f, 1}, "tb_selecttile", 83, "Select Tile", "selector_btn"},
        {BrushTool::MoveTile, "Move Tile", {f, f, 1}, "tb_movetile", 77, "Move Tile", "mover_btn"},
        {BrushTool::DownTile, "Push Tile Down", {1, f, 1}, "tb_pushdown", 67, "Push Down", "moveDown_btn"},
        {BrushTool::Rotate,
         "Rotate Tile Clockwise",
         {1, f, 1},
         "tb_rotatetile",
         82,
         "Rotate Clockwise",
         "rotateCW_btn"},
        {BrushTool::CycleArtwork,
         "Cycle Tile Artwork",
         {1, 1, 1},
         "tb_cycleart",
         65,
         "Cycle Artwork",
         "cycleArtwork_btn"},
        {BrushTool::Diagonal,
         "Cut Tile Corner",
         {1, f, f},
         "tb_cutcorner",
         81,
         "Cut Corner",
         "makeDiagonal_btn"},
        {BrushTool::Pathbreaker,
         "Break Path",
         {1, f, f},
         "tb_breakpath",
         90,
         "Break Path",
         "pathbreaker_btn"},
        {BrushTool::Doormaker, "Make Door", {1, 1, 1}, "tb_makedoor", 68, "Make Door", "doormaker_btn"},
        {BrushTool::Windowmaker,
         "Make Window",
         {1, 1, 1},
         "tb_makewindow",
         87,
         "Make Window",
         "windowmaker_btn"},
    };
    return modes;
}

// The word is first turned into a tool, then matched against the table. A tool without a row, such
// as CenterMap, gives null, so callers must test the result.
const ToolMode* toolModeOf(const QString& word) {
    const auto& m = toolModes();
    const BrushTool tool = brushToolOf(word);
    const auto it = std::find_if(m.begin(), m.end(), [&](const ToolMode& t) { return t.tool == tool; });
    return it == m.end() ? nullptr : &*it;
}

const ToolMode* toolModeOfButton(const QString& button) {
    const auto& m = toolModes();
    const auto it = std::find_if(m.begin(), m.end(), [&](const ToolMode& t) { return t.button == button; });
    return it == m.end() ? nullptr : &*it;
}

QJsonObject defaultKeyCodeDict() {
    QJsonObject onMap;
    for (const ToolMode& mode : toolModes()) {
        // Key code and character code are the same number, so the eraser gets [88, 88], both as
        // its default and as its current binding.
        const QJsonArray pair{mode.key, mode.key};
        onMap.insert(brushWord(mode.tool), QJsonObject{{"default", pair},
                                                       {"keyCode", pair},
                                                       {"reads", mode.shortcutLabel},
                                                       {"btn", mode.shortcutButton}});
    }
    return QJsonObject{{"onMap", onMap}};
}

std::optional<QString> toolbarButtonOf(const QString& word) {
    // Asked first because recentring has no row in the table; toolModeOf would give null and the
    // button would never be found.
    if (brushToolOf(word) == BrushTool::CenterMap) return kCenterMapButton;
    if (const ToolMode* m = toolModeOf(word)) return m->button;
    return std::nullopt;
}

}  // namespace vellane::tiles
