#pragma once

#include <QJsonObject>
#include <QString>
#include <vector>

namespace vellane::core {

// One tile tool that the map page lets the keyboard choose: Shift and its key.
struct ShortcutTool {
    QString word;           // the brush word that the tool sets
    int keyCode;            // the default key, whose character code is the same
    QString reads;          // its label on the options page
    QString btn;            // its button in the bottom bar's map-tools strip
    QString toolbarButton;  // the map toolbar's button that a shortcut clicks
};

// The ten tools in the order the defaults are built.
const std::vector<ShortcutTool>& shortcutTools();

// The shortcut table with every binding at its default:
// {"onMap": {word: {"default": [k, c], "keyCode": [k, c], "reads": ..., "btn": ...}}}.
QJsonObject defaultKeyCodeDict();

// The key codes in use: the first code of every "keyCode" list anywhere in
// the table, walked depth first. Codes stored as texts of digits count by
// their value.
std::vector<int> populateShortCutList(const QJsonObject& table);

// The map toolbar's button for a tool word, or empty for an unknown word.
QString toolbarButtonFor(const QString& word);

}  // namespace vellane::core
