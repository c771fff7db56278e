/*
 * Maps a tile's kind to its layer and a layer to its short name.
 */
#include "tiles/rules/SceneChange.h"

namespace vellane::tiles {

Layer layerOf(TileKind kind) {
    switch (kind) {
        case TileKind::Area:
            return Layer::Area;
        case TileKind::Edge:
            return Layer::Edge;
        // A kind added to the enum later would land here too.
        default:
            return Layer::Object;
    }
}

QString layerName(Layer layer) {
    switch (layer) {
        case Layer::Area:
            return QStringLiteral("blob");
        case Layer::Edge:
            return QStringLiteral("edge");
        case Layer::Object:
            return QStringLiteral("indiv");
    }
    // Reached only by a value outside the enum, which gives a null string.
    return {};
}

}  // namespace vellane::tiles
