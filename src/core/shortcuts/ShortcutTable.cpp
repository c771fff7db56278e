#include "core/shortcuts/ShortcutTable.h"

#include <QJsonArray>

namespace vellane::core {

const std::vector<ShortcutTool>& shortcutTools() {
    static const std::vector<ShortcutTool> tools{
        {"doormaker", 68, "Make Door", "doormaker_btn", "tb_makedoor"},
        {"windowmaker", 87, "Make Window", "windowmaker_btn", "tb_makewindow"},
        {"pathbreaker", 90, "Break Path", "pathbreaker_btn", "tb_breakpath"},
        {"diagonal", 81, "Cut Corner", "makeDiagonal_btn", "tb_cutcorner"},
        {"cycle artwork", 65, "Cycle Artwork", "cycleArtwork_btn", "tb_cycleart"},
        {"cw", 82, "Rotate Clockwise", "rotateCW_btn", "tb_rotatetile"},
        {"down tile", 67, "Push Down", "moveDown_btn", "tb_pushdown"},
        {"eraser", 88, "Erase", "eraseTile_btn", "tb_erasetile"},
        {"select tile", 83, "Select Tile", "selector_btn", "tb_selecttile"},
        {"move tile", 77, "Move Tile", "mover_btn", "tb_movetile"},
    };
    return tools;
}

QJsonObject defaultKeyCodeDict() {
    QJsonObject onMap;
    for (const auto& tool : shortcutTools()) {
        const QJsonArray pair{tool.keyCode, tool.keyCode};
        onMap.insert(
            tool.word,
            QJsonObject{{"default", pair}, {"keyCode", pair}, {"reads", tool.reads}, {"btn", tool.btn}});
    }
    return QJsonObject{{"onMap", onMap}};
}

namespace {

std::optional<int> codeValue(const QJsonValue& v) {
    if (v.isDouble()) return v.toInt();
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

void collect(const QJsonObject& table, std::vector<int>& out) {
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it.key() == "keyCode" && it.value().isArray()) {
            const auto list = it.value().toArray();
            if (!list.isEmpty())
                if (auto code = codeValue(list.first())) out.push_back(*code);
        } else if (it.value().isObject()) {
            collect(it.value().toObject(), out);
        }
    }
}

}  // namespace

std::vector<int> populateShortCutList(const QJsonObject& table) {
    std::vector<int> out;
    collect(table, out);
    return out;
}

QString toolbarButtonFor(const QString& word) {
    for (const auto& tool : shortcutTools())
        if (tool.word == word) return tool.toolbarButton;
    return {};
}

}  // namespace vellane::core
