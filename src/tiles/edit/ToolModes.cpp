#include "tiles/edit/ToolModes.h"

#include <algorithm>

namespace vellane::tiles {

const std::vector<ToolMode>& toolModes() {
    constexpr double f = kLayerFade;
    static const std::vector<ToolMode> modes{
        {"eraser", "Erase Tile", {1, 1, 1}, "tb_erasetile"},
        {"select tile", "Select Tile", {1, f, 1}, "tb_selecttile"},
        {"move tile", "Move Tile", {f, f, 1}, "tb_movetile"},
        {"down tile", "Push Tile Down", {1, f, 1}, "tb_pushdown"},
        {"cw", "Rotate Tile Clockwise", {1, f, 1}, "tb_rotatetile"},
        {"cycle artwork", "Cycle Tile Artwork", {1, 1, 1}, "tb_cycleart"},
        {"diagonal", "Cut Tile Corner", {1, f, f}, "tb_cutcorner"},
        {"pathbreaker", "Break Path", {1, f, f}, "tb_breakpath"},
        {"doormaker", "Make Door", {1, 1, 1}, "tb_makedoor"},
        {"windowmaker", "Make Window", {1, 1, 1}, "tb_makewindow"},
    };
    return modes;
}

const ToolMode* toolModeOf(const QString& word) {
    const auto& m = toolModes();
    const auto it = std::find_if(m.begin(), m.end(), [&](const ToolMode& t) { return t.word == word; });
    return it == m.end() ? nullptr : &*it;
}

const ToolMode* toolModeOfButton(const QString& button) {
    const auto& m = toolModes();
    const auto it = std::find_if(m.begin(), m.end(), [&](const ToolMode& t) { return t.button == button; });
    return it == m.end() ? nullptr : &*it;
}

std::optional<QString> toolbarButtonOf(const QString& word) {
    if (word == kCenterMapWord) return kCenterMapButton;
    if (const ToolMode* m = toolModeOf(word)) return m->button;
    return std::nullopt;
}

}  // namespace vellane::tiles
