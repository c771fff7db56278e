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

void TileEngine::edgeTile(MapPoint square, std::optional<MapPoint> exact, std::optional<bool> fromOldEdge,
                          int variant) {
    SquareRecord* sq = squares_.find(square);
    if (!sq || !sq->full) return;
    const QString name = tilePaintbrush;
    const auto side = edgeSide(square, exact);
    if (side) clickEdgeWrongCnt = 0;

    SquareRecord* across = side ? squares_.find(neighbourOf(square, *side)) : nullptr;
    if (across && !across->full) across = nullptr;
    const Side mirror = side ? opposite(*side) : Side::North;
    auto slot = [&]() -> std::optional<PlacedTile>& { return sq->edgeAt(*side); };
    auto mirrored = [&]() -> const std::optional<PlacedTile>* {
        return across ? &across->edgeAt(mirror) : nullptr;
    };
    const bool slotHasIt = side && slot() && slot()->name == name;
    const bool mirrorHasIt = side && mirrored() && *mirrored() && (*mirrored())->name == name;
    const bool slotHasOther = side && slot() && !slotHasIt;
    const bool mirrorHasOther = side && mirrored() && *mirrored() && !mirrorHasIt;

    if (fromOldEdge.value_or(false)) {
        // A legacy wall object takes away or swaps in its edge form where a
        // line holds an edge tile, and is laid as an object everywhere else.
        const QString legacy = legacyWallOfEdge(name).value_or(name);
        if (slotHasIt) {
            removeEdge(*sq, *side);
        } else if (mirrorHasIt) {
            removeEdge(*across, mirror);
        } else if (slotHasOther || mirrorHasOther) {
            if (slotHasOther)
                removeEdge(*sq, *side);
            else
                removeEdge(*across, mirror);
            addEdge(*sq, *side, name, variant);
        } else {
            setBrush(legacy, static_cast<int>(TileKind::Object));
            addTheTileToTheMap(square, exact, callPrevBrush_, false);
            return;
        }
        setBrush(legacy, static_cast<int>(TileKind::Object));
        return;
    }

    if (!side) {
        if (++clickEdgeWrongCnt >= 3) {
            clickEdgeWrongCnt = 0;
            show(Notice{QString(), kEdgeWarning});  // titled with the bar's current title
        }
        return;
    }
    if (slotHasIt) return removeEdge(*sq, *side);
    if (mirrorHasIt) return removeEdge(*across, mirror);
    if (slotHasOther)
        removeEdge(*sq, *side);
    else if (mirrorHasOther)
        removeEdge(*across, mirror);
    addEdge(*sq, *side, name, variant);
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
