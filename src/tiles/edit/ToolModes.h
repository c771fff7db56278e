#pragma once

// The map tools a brush word switches on: the bar's title while it is on,
// the opacity of the tile layers it does not act on, the toolbar button
// that shows it, and the key that chooses it.

#include "tiles/rules/Brush.h"
#include "tiles/rules/SceneChange.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

namespace vellane::tiles {

// Opacities of the area, edge and object layers.
struct LayerAlphas {
    double area = 1, edge = 1, object = 1;
    friend bool operator==(const LayerAlphas&, const LayerAlphas&) = default;
};

// kLayerFade (SceneChange.h): the opacity of a layer a tool does not act on.

struct ToolMode {
    BrushTool tool;  // the brush
    QString title;   // the bar's title
    LayerAlphas alphas;
    QString button;  // tb_... of the map toolbar
    // Shift and this key choose it on a map; its character code is the same.
    int key = 0;
    QString shortcutLabel;   // on the options page
    QString shortcutButton;  // its button in the bottom bar's map-tools strip
};

// The ten tool modes, in the order of the toolbar's table.
const std::vector<ToolMode>& toolModes();
const ToolMode* toolModeOf(const QString& word);
const ToolMode* toolModeOfButton(const QString& button);

// The toolbar's recentre toggle is a tool with a button of its own.
inline const QString kCenterMapButton = QStringLiteral("tb_changecenter");

// The button that shows a brush word as on (recentre included), if any.
std::optional<QString> toolbarButtonOf(const QString& word);

// The shortcut table with every binding at its default:
// {"onMap": {word: {"default": [k, c], "keyCode": [k, c], "reads": ..., "btn": ...}}}.
QJsonObject defaultKeyCodeDict();

}  // namespace vellane::tiles
