/*
 * Applies the brush to a pressed square and draws stored rows into the square records. A press
 * enters through addTheTileToTheMap, which settles the variant and any pending move, and goes on
 * by tool to a handler; the tile brush passes through placementStep, which chooses by kind.
 * Handlers change three things together: the square record, the rows in the RowBook and the list
 * of scene changes. Stored rows take the shorter way through placeTile, which adds no row of its
 * own. The z-order counter and the last object placement carry over from one press to the next.
 */
#include "tiles/rules/TileEngine.h"

namespace vellane::tiles {

// The first four are held by reference and must outlive the engine.
TileEngine::TileEngine(MapSquares& squares, const TileCatalogue& catalogue, RowBook& rows,
                       const LoadedArt& loaded, RandomSource random)
    : squares_(squares), catalogue_(catalogue), rows_(rows), loaded_(loaded), random_(std::move(random)) {}

void TileEngine::addTheTileToTheMap(MapPoint square, std::optional<MapPoint> exact, const QString& prevBrush,
                                    std::optional<bool> fromOldEdge) {
    if (!brush_) return;
    // objectTile can enter here again while a call is running, so the outer call's value is kept
    // and put back at the end.
    const QString outerPrevBrush = std::exchange(callPrevBrush_, prevBrush);
    // Drawn before the tool is looked at, so a press with any tool takes one number from the
    // random source.
    const int variant = rand(std::max(1, tileRandomMax), 1);
    // Only the move tool may finish a pending move; a press with another tool drops it and takes
    // the mark off.
    if (!brush_->is(BrushTool::MoveTile) && queuedtomove) {
        show(TileMarked{queuedtomove->at, queuedtomove->zOrder, false});
        queuedtomove.reset();
    }
    dispatch(square, exact, fromOldEdge, variant);
    if (!prevBrush.isEmpty()) brush_->setWord(prevBrush);
    callPrevBrush_ = outerPrevBrush;
}

void TileEngine::dispatch(MapPoint square, std::optional<MapPoint> exact, std::optional<bool> fromOldEdge,
                          int variant) {
    switch (brush_->tool()) {
        case BrushTool::Doormaker:
            return doorOrWindow(square, exact, Suffix::Door);
        case BrushTool::Windowmaker:
            return doorOrWindow(square, exact, Suffix::Window);
        case BrushTool::Pathbreaker:
            return pathbreaker(square, exact);
        case BrushTool::Diagonal:
            return diagonal(square);
        case BrushTool::Token:
            return show(TokenDropped{square, exact});
        case BrushTool::CycleArtwork:
            return cycleArtwork(square, exact);
        case BrushTool::Rotate:
            return rotate(square, exact);
        case BrushTool::DownTile:
            return downTile(square, exact);
        case BrushTool::SelectTile:
            return selectTile(square, exact);
        case BrushTool::MoveTile:
            return moveTile(square, exact);
        case BrushTool::CenterMap:
            return centerMap(square);
        case BrushTool::Eraser:
            return eraser(square, exact);
        case BrushTool::Tile:
            return placementStep(square, exact, fromOldEdge, variant, true);
        case BrushTool::RotateBack:
        case BrushTool::Room:
        case BrushTool::None:
            return;
    }
}

void TileEngine::placementStep(MapPoint square, std::optional<MapPoint> exact,
                               std::optional<bool> fromOldEdge, int variant, bool snap,
                               const PendingMove* moved) {
    // objectTile uses the catalogue entry without testing it for null, so a name the catalogue
    // lacks must stop here.
    if (!catalogue_.contains(brush_->tilePaintbrush()) || !brush_->tileIsBlob()) return;
    switch (*brush_->tileIsBlob()) {
        case TileKind::Area:
            return areaTile(square);
        case TileKind::Edge:
            return edgeTile(square, exact, fromOldEdge, variant);
        case TileKind::Object: {
            // With snap off the square is taken as final; the eraser has already snapped its own.
            const MapPoint at = snap ? snapTarget(square, exact, false) : square;
            if (SquareRecord* sq = squares_.find(at))
                objectTile({at, sq}, square, exact, fromOldEdge, variant, moved);
            return;
        }
        case TileKind::Token:
            return;
    }
}

bool TileEngine::snapAllowed() const {
    return !swathing() && roommakerTPB.isEmpty() && (context.desktop || context.zoom != 4);
}

MapPoint TileEngine::snapTarget(MapPoint square, std::optional<MapPoint> exact, bool eraser) const {
    if (!exact || !snapAllowed()) return square;
    const MapPoint target = square + halfGridShift(square, *exact);
    // The eraser goes to the half-grid point only if an object tile lies there; otherwise it stays
    // on the pressed square, whose tiles it could not reach from the shifted point.
    if (eraser) {
        const SquareRecord* sq = squares_.find(target);
        if (!sq || sq->indiv.empty()) return square;
    }
    return target;
}

std::optional<Side> TileEngine::edgeSide(MapPoint square, std::optional<MapPoint> exact) const {
    return exact ? edgeSideOfPress(square, *exact) : std::nullopt;
}

int TileEngine::variantIfLoaded(const QString& name, const QString& art, int variant) {
    int v = loaded_.has(name, art, variant) ? variant : 1;
    // A forced variant wins even if its art has not loaded. Both bounds of rand are included,
    // hence size - 1.
    if (!forcedTileRandom.empty())
        v = forcedTileRandom[static_cast<std::size_t>(
            rand(static_cast<int>(forcedTileRandom.size()) - 1, 0))];
    return v;
}

// Object tiles: a press on a point that holds the brush tile takes it away,
// anywhere else lays it, turned on from the orientation it last had.
void TileEngine::objectTile(Target t, MapPoint square, std::optional<MapPoint> exact,
                            std::optional<bool> fromOldEdge, int variant, const PendingMove* moved) {
    const QString name = brush_->tilePaintbrush();
    // Removal is tested before the legacy wall below, so an old wall object can still be taken
    // away instead of being turned into an edge tile.
    if (const int i = indexOfTile(t.square->indiv, name); i >= 0) return removeObject(t, i);

    // It is the presence of fromOldEdge that counts, not its value: it keeps the second entry from
    // converting again. While a move is pending the wall stays an object, so moveTile can set it
    // down unchanged.
    if (const auto edge = edgeFormOfLegacyWall(name); edge && !fromOldEdge && !queuedtomove) {
        brush_->set(*edge, TileKind::Edge);
        addTheTileToTheMap(square, exact, callPrevBrush_, true);
        return;
    }

    const TileAbilities* tile = catalogue_.find(name);
    const int step = tile->rotationStep();
    const bool sameTile = indivPlaceHistory.name == name && indivPlaceHistory.rotation;
    const bool samePoint = sameTile && indivPlaceHistory.at == t.at;
    // With four orientations the step is 90. A tile last at 270 is laid at 270 on another point,
    // but on the same point it goes to 360 and so to 0. One subtraction is enough for a remembered
    // turn below 360, as the step is at most 360.
    auto onFromHistory = [&](int by) {
        const int r = *indivPlaceHistory.rotation + by;
        return r >= 360 ? r - 360 : r;
    };
    int rotation = 0;
    if (!tile->randomRotate) {
        if (sameTile) rotation = onFromHistory(samePoint ? step : 0);
    } else {
        rotation = samePoint ? onFromHistory(step) : rand(tile->orientations() - 1, 0) * step;
    }
    if (forcedTileRotate) rotation = *forcedTileRotate;
    int v = variantIfLoaded(name, QStringLiteral("x"), variant);
    // A moved tile keeps its own turn and variant, over the history and over forced values.
    if (moved) {
        rotation = moved->rotation;
        v = moved->variant;
    }

    const QString code = QStringLiteral("x");
    // Room is made before the push, so the stack never grows past the limit here.
    applyStackLimit(*t.square, t.square->indiv, Layer::Object);
    t.square->indiv.push_back({name, code, rotation, v, currTileZIndex, tile->blobZ});
    show(TileDrawn{Layer::Object, t.at, name, currTileZIndex, code, v, rotation, true, false});
    rows_.insert(t.at, name, currTileZIndex, TileKind::Object, rotation, v, code);
    // Raised only now, because the record, the scene and the row must carry the same z-order;
    // removal finds the row by it.
    ++currTileZIndex;
    indivPlaceHistory = {rotation, t.at, name};
}

void TileEngine::removeObject(Target t, int index) {
    // A copy, since the entry is erased before its z-order, name and rotation are last used.
    const PlacedTile tile = t.square->indiv[static_cast<std::size_t>(index)];
    show(TileErased{Layer::Object, t.at, tile.zOrder});
    t.square->indiv.erase(t.square->indiv.begin() + index);
    rows_.remove(t.at, tile.zOrder);
    // Remembering the removed tile makes the next press on this point lay it one step further, so
    // repeated presses walk through its orientations.
    indivPlaceHistory = {normalisedRotation(tile.rotation), t.at, tile.name};
}

// At most three tiles to a stack: the oldest goes. A player's client only
// hides it, since the rows are the host's.
void TileEngine::applyStackLimit(SquareRecord& sq, TileStack& stack, Layer layer) {
    while (stack.size() >= static_cast<std::size_t>(kMaxTileStack)) {
        const PlacedTile bottom = stack.front();
        show(TileErased{layer, sq.at, bottom.zOrder});
        stack.erase(stack.begin());
        if (context.host) rows_.remove(sq.at, bottom.zOrder);
    }
}

void TileEngine::placeTile(const TileRow& row, bool fadeIn) {
    const auto kind = tileKindFromInt(row.blob);
    if (!kind || *kind == TileKind::Token) return;
    const MapPoint at = row.point();
    const TileAbilities* tile = catalogue_.find(row.tileName);
    PlacedTile placed{row.tileName,  row.tType,  row.rotationInt,
                      row.whichTile, row.zOrder, tile ? tile->blobZ : 99};
    const Layer layer = layerOf(*kind);

    // An object tile gets a bare record where none exists, while area and edge tiles need a full
    // one.
    SquareRecord* sq = *kind == TileKind::Object ? &squares_.bareRecord(at) : squares_.find(at);
    if (!sq || (!sq->full && *kind != TileKind::Object)) return;  // outside the built window
    switch (*kind) {
        case TileKind::Area:
            applyStackLimit(*sq, sq->blob, layer);
            sq->blob.push_back(placed);
            break;
        case TileKind::Object:
            applyStackLimit(*sq, sq->indiv, layer);
            sq->indiv.push_back(placed);
            break;
        case TileKind::Edge:
            // A legacy code "x" is drawn but holds no side.
            if (const auto side = sideOfEdgeCode(row.tType)) sq->edgeAt(*side) = placed;
            break;
        case TileKind::Token:
            return;
    }
    // The turn comes from the row and is not worked out again: an area row "1001" draws art "0011"
    // at its stored rotation.
    show(TileDrawn{layer, at, row.tileName, row.zOrder, canonicalArt(*kind, row.tType), row.whichTile,
                   row.rotationInt, true, false, fadeIn});
}

void TileEngine::clearmTmc() {
    if (queuedtomove) show(TileMarked{queuedtomove->at, queuedtomove->zOrder, false});
    queuedtomove.reset();
}

}  // namespace vellane::tiles
