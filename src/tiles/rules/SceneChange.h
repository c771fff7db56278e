#pragma once

#include "tiles/rules/MapGeometry.h"
#include "tiles/rules/TileCodes.h"

#include <QString>

#include <optional>
#include <variant>

namespace vellane::tiles {

// The tile layers of a map, bottom first: "blob", "edge", "indiv".
enum class Layer { Area, Edge, Object };

Layer layerOf(TileKind kind);

// The alpha to which a tool mode dims the layers it does not act on.
inline constexpr double kLayerFade = 0.25;
QString layerName(Layer layer);

// What the rules decided for the screen to show. A tile clip is known by its
// layer and zOrder; the screen keeps each layer sorted by zOrder.

// A tile's art was set: a new clip, or new art in the clip of that zOrder.
struct TileDrawn {
    Layer layer = Layer::Area;
    MapPoint at;
    QString name;
    qint64 zOrder = 0;
    QString art;  // canonical art code
    int variant = 1;
    int rotation = 0;
    bool isNew = false;
    bool blocksInput = false;  // input waits until this art has loaded
    bool fadeIn = false;       // a live update from another client
    QString file() const { return artFile(name, art, variant); }
};

struct TileErased {
    Layer layer = Layer::Area;
    MapPoint at;
    qint64 zOrder = 0;
};

// Sent to the bottom of its layer under a new zOrder.
struct TileLowered {
    Layer layer = Layer::Area;
    MapPoint at;
    qint64 from = 0;
    qint64 to = 0;
};

// Turned without new art; the shadow follows (see Shadows.h).
struct TileTurned {
    Layer layer = Layer::Object;
    MapPoint at;
    qint64 zOrder = 0;
    int from = 0;
    int to = 0;
};

// An object tile marked to be moved is shown at half alpha.
struct TileMarked {
    MapPoint at;
    qint64 zOrder = 0;
    bool marked = false;
};

// A modal message closed by a tap.
struct Notice {
    QString title;
    QString text;
};

// Select tile made this tile the brush.
struct TileChosen {
    QString name;
    TileKind kind = TileKind::Object;
};

// The recentre tool asks before it moves every row of the map.
struct RecentreAsked {
    MapPoint square;
};

// The token brush hands the press to token placement.
struct TokenDropped {
    MapPoint square;
    std::optional<MapPoint> exact;
};

using SceneChange = std::variant<TileDrawn, TileErased, TileLowered, TileTurned, TileMarked, Notice,
                                 TileChosen, RecentreAsked, TokenDropped>;

}  // namespace vellane::tiles
