#pragma once

// The map tools a brush word switches on: the bar's title while it is on,
// the opacity of the tile layers it does not act on, and the toolbar
// button that shows it.

#include "tiles/rules/SceneChange.h"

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
    QString word;   // the brush
    QString title;  // the bar's title
    LayerAlphas alphas;
    QString button;  // tb_... of the map toolbar
};

// The ten tool modes, in the order of the toolbar's table.
const std::vector<ToolMode>& toolModes();
const ToolMode* toolModeOf(const QString& word);
const ToolMode* toolModeOfButton(const QString& button);

// The toolbar's recentre toggle is a tool word with a button of its own.
inline const QString kCenterMapWord = QStringLiteral("center map");
inline const QString kCenterMapButton = QStringLiteral("tb_changecenter");

// The button that shows a brush word as on (recentre included), if any.
std::optional<QString> toolbarButtonOf(const QString& word);

}  // namespace vellane::tiles
