// Edge tiles lie on the line between two squares: a press names a side of
// the pressed square, and either that side slot or the facing slot of the
// square across may hold the tile.
#include "tiles/rules/TileEngine.h"

#include <array>
#include <utility>

namespace vellane::tiles {

namespace {

constexpr std::array<std::pair<const char*, const char*>, 8> kLegacyWalls{{
    {"wall-indiv", "wall"},
    {"stone-wall-edge-indiv", "stone-wall-edge"},
    {"parapet-indiv", "parapet"},
    {"brickedgeindiv", "brickedge"},
    {"pillarwall-indiv", "pillarwall"},
    {"woodwall-indiv", "woodwall-edge"},
    {"ship-decking-edge-indiv", "ship-decking-edge"},
    {"cave-in-indiv", "cave-in"},
}};

const QString kEdgeWarning =
    QStringLiteral("This is an edge tile.  Click the lines between squares to place or remove it.");

}  // namespace

std::optional<QString> edgeFormOfLegacyWall(const QString& objectTile) {
    for (const auto& [legacy, edge] : kLegacyWalls)
        if (objectTile == QLatin1String(legacy)) return QString::fromLatin1(edge);
    return std::nullopt;
}

std::optional<QString> legacyWallOfEdge(const QString& edgeTile) {
    for (const auto& [legacy, edge] : kLegacyWalls)
        if (edgeTile == QLatin1String(edge)) return QString::fromLatin1(legacy);
    return std::nullopt;
}

namespace {

// One line between two squares: a side slot of the pressed square and the
// facing slot of the square across, either of which may hold the tile.
struct EdgeLine {
    SquareRecord* square;
    Side side;
    SquareRecord* across;  // null beyond the built window: an empty slot

    std::optional<PlacedTile>* mirror() const { return across ? &across->edgeAt(opposite(side)) : nullptr; }
    bool slotHolds(const QString& name) const {
        const auto& s = square->edgeAt(side);
        return s && s->name == name;
    }
    bool mirrorHolds(const QString& name) const { return mirror() && *mirror() && (*mirror())->name == name; }
    bool slotTaken() const { return square->edgeAt(side).has_value(); }
    bool mirrorTaken() const { return mirror() && mirror()->has_value(); }
};

}  // namespace

void TileEngine::edgeTile(MapPoint square, std::optional<MapPoint> exact, std::optional<bool> fromOldEdge,
                          int variant) {
    SquareRecord* sq = squares_.find(square);
    if (!sq || !sq->full) return;
    const QString name = brush_->tilePaintbrush();
    const auto side = edgeSide(square, exact);
    const bool legacy = fromOldEdge.value_or(false);
    if (!side) {
        if (legacy) return layLegacyWallObject(square, exact, name);
        if (++clickEdgeWrongCnt >= 3) {
            clickEdgeWrongCnt = 0;
            show(Notice{QString(), kEdgeWarning});  // titled with the bar's current title
        }
        return;
    }
    clickEdgeWrongCnt = 0;
    SquareRecord* across = squares_.find(neighbourOf(square, *side));
    const EdgeLine line{sq, *side, across && across->full ? across : nullptr};

    if (line.slotHolds(name)) {
        removeEdge(*sq, *side);
    } else if (line.mirrorHolds(name)) {
        removeEdge(*line.across, opposite(*side));
    } else if (line.slotTaken() || line.mirrorTaken()) {
        if (line.slotTaken())
            removeEdge(*sq, *side);
        else
            removeEdge(*line.across, opposite(*side));
        addEdge(*sq, *side, name, variant);
    } else if (legacy) {
        return layLegacyWallObject(square, exact, name);
    } else {
        addEdge(*sq, *side, name, variant);
    }
    // A legacy wall object that took away or swapped in its edge form is the brush again.
    if (legacy) brush_->set(legacyWallOfEdge(name).value_or(name), TileKind::Object);
}

// Where no line holds an edge tile, a legacy wall object is laid as the
// object tile it is.
void TileEngine::layLegacyWallObject(MapPoint square, std::optional<MapPoint> exact,
                                     const QString& edgeForm) {
    brush_->set(legacyWallOfEdge(edgeForm).value_or(edgeForm), TileKind::Object);
    addTheTileToTheMap(square, exact, callPrevBrush_, false);
}

void TileEngine::removeEdge(SquareRecord& sq, Side side) {
    auto& slot = sq.edgeAt(side);
    show(TileErased{Layer::Edge, sq.at, slot->zOrder});
    rows_.remove(sq.at, slot->zOrder);
    slot.reset();
}

void TileEngine::addEdge(SquareRecord& sq, Side side, const QString& name, int variant) {
    const QString code = sideCode(side);
    const int rotation = 90 * sideIndex(side);
    const int v = loaded_.has(name, QStringLiteral("0111"), variant) ? variant : 1;
    const TileAbilities* tile = catalogue_.find(name);
    sq.edgeAt(side) = PlacedTile{name, code, rotation, v, currTileZIndex, tile ? tile->blobZ : 99};
    show(TileDrawn{Layer::Edge, sq.at, name, currTileZIndex, canonicalEdgeArt(code), v, rotation, true,
                   false});
    rows_.insert(sq.at, name, currTileZIndex, TileKind::Edge, rotation, v, code);
    ++currTileZIndex;
}

}  // namespace vellane::tiles
