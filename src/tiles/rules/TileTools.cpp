// Tools that act on a tile already on the map, one press at a time: rotate,
// cycle artwork, push down, select, move, erase and recentre.
#include "tiles/rules/TileEngine.h"

#include <array>

namespace vellane::tiles {

namespace {

// Opposite digits are equal in these codes, so half a turn gives the same code again, while a
// quarter turn would make "1010" into "0101". Matching is exact, including case.
constexpr std::array<const char*, 6> kStraightCodes{"1010",     "0101",       "1010door",
                                                    "0101door", "1010window", "0101window"};

bool turnsByHalf(const QString& code) {
    for (const char* c : kStraightCodes)
        if (code == QLatin1String(c)) return true;
    return false;
}

const QString kRecentreTitle = QStringLiteral("Recenter Map");
const QString kRecentreInGame = QStringLiteral(
    "You can only change the center point of a map when creating it, not once it is being used for a game.");

// The tile a tool acts on: the top object tile, else the area tile that is
// not the inside of a wall.
struct Picked {
    SquareRecord* square = nullptr;
    TileKind kind = TileKind::Object;
    int index = -1;
    // Points into the stack, so it is good only until the stack changes.
    PlacedTile* tile() const {
        auto& stack = kind == TileKind::Object ? square->indiv : square->blob;
        return &stack[static_cast<std::size_t>(index)];
    }
    TileStack& stack() const { return kind == TileKind::Object ? square->indiv : square->blob; }
};

std::optional<Picked> pick(SquareRecord* sq) {
    if (!sq) return std::nullopt;
    // The last entry of a stack is its top.
    if (!sq->indiv.empty()) return Picked{sq, TileKind::Object, static_cast<int>(sq->indiv.size()) - 1};
    if (!sq->blob.empty()) return Picked{sq, TileKind::Area, toolAreaIndex(*sq)};
    return std::nullopt;
}

}  // namespace

void TileEngine::rotate(MapPoint square, std::optional<MapPoint> exact) {
    const MapPoint at = snapTarget(square, exact, false);
    const auto p = pick(squares_.find(at));
    if (!p) return;
    PlacedTile& tile = *p->tile();
    int step = 0;
    if (p->kind == TileKind::Object) {
        const TileAbilities* info = catalogue_.find(tile.name);
        // A tile the catalogue lacks turns by a full 360 degrees and so keeps its orientation.
        step = info ? info->rotationStep() : 360;
    } else if (tile.code == u"0000" || tile.code == u"1111") {
        // All four digits are equal, so the code stays true after any quarter turn.
        step = 90;
    } else if (turnsByHalf(tile.code)) {
        step = 180;
    } else {
        return;  // side and corner pieces keep their turn
    }
    const int from = tile.rotation;
    tile.rotation = normalisedRotation(from + step);
    rows_.update(at, tile.name, tile.zOrder, tile.rotation, tile.variant, tile.code);
    // The next object tile of this name then takes over the new orientation; area tiles have no
    // such memory.
    if (p->kind == TileKind::Object) indivPlaceHistory = {tile.rotation, at, tile.name};
    show(TileTurned{layerOf(p->kind), at, tile.zOrder, from, tile.rotation});
}

void TileEngine::cycleArtwork(MapPoint square, std::optional<MapPoint> exact) {
    const MapPoint at = snapTarget(square, exact, false);
    const auto p = pick(squares_.find(at));
    if (!p) return;
    PlacedTile& tile = *p->tile();
    const TileAbilities* info = catalogue_.find(tile.name);
    const int variants = info ? info->variants() : 1;
    // With four variants 2 goes to 3 and 4 back to 1. A number above the range also returns to 1,
    // as does any variant of a tile the catalogue lacks.
    tile.variant = tile.variant >= variants ? 1 : tile.variant + 1;
    redrawArt(layerOf(p->kind), *p->square, tile, p->kind, tile.code);
}

void TileEngine::downTile(MapPoint square, std::optional<MapPoint> exact) {
    const MapPoint at = snapTarget(square, exact, false);
    const auto p = pick(squares_.find(at));
    if (!p) return;
    TileStack& stack = p->stack();
    // Copied before the erase, which would leave a reference pointing at another entry. A stack a,
    // b, c with c picked becomes c, a, b, so the tile to lower is then at index 0.
    PlacedTile moved = stack[static_cast<std::size_t>(p->index)];
    stack.erase(stack.begin() + p->index);
    stack.insert(stack.begin(), moved);
    lowerInLayer(layerOf(p->kind), *p->square, stack, 0, false);
}

void TileEngine::selectTile(MapPoint square, std::optional<MapPoint> exact) {
    const auto p = pick(squares_.find(snapTarget(square, exact, false)));
    if (!p) return;
    // The tile replaces the select tool on the brush, so the next press lays it.
    brush_->set(p->tile()->name, p->kind);
    show(TileChosen{p->tile()->name, p->kind});
}

void TileEngine::moveTile(MapPoint square, std::optional<MapPoint> exact) {
    const MapPoint at = snapTarget(square, exact, false);
    SquareRecord* target = squares_.find(at);
    if (!queuedtomove) {
        if (!target || target->indiv.empty()) return;  // area and edge tiles stay where they are
        const PlacedTile& top = target->indiv.back();
        // The first press only marks the tile; record and row stay unchanged until a second press
        // lands it.
        queuedtomove = PendingMove{top.name, at, top.rotation, top.variant, top.zOrder};
        show(TileMarked{at, top.zOrder, true});
        return;
    }
    // A second press on the same point cancels the move.
    if (at == queuedtomove->at) return clearmTmc();
    // Nothing happens where the tile cannot land, so it is never lost.
    if (!target || indexOfTile(target->indiv, queuedtomove->name) >= 0 ||
        !catalogue_.contains(queuedtomove->name))
        return;

    const PendingMove move = *queuedtomove;
    // objectTile reads the name from the brush, not from the pending move.
    brush_->set(move.name, TileKind::Object);
    // The tile is laid before the old one is taken away, and gets a new z-order. The tests above
    // are needed because objectTile would remove a tile of the same name instead of laying one,
    // and needs its catalogue entry. queuedtomove must still be set here, or a legacy wall would
    // turn into an edge tile.
    objectTile({at, target}, at, std::nullopt, std::nullopt, 1, &move);

    bool removed = false;
    if (SquareRecord* from = squares_.find(move.at)) {
        if (const int i = indexOfTile(from->indiv, move.name); i >= 0) {
            removeObject({move.at, from}, i);
            removed = true;
        }
    }
    // The tile may have left its square record since it was marked; its row is then removed by the
    // z-order noted at that time.
    if (!removed) rows_.remove(move.at, move.zOrder);
    // Gives back the move tool, which the tile had replaced on the brush.
    brush_->set(BrushTool::MoveTile);
    clearmTmc();
}

void TileEngine::eraser(MapPoint square, std::optional<MapPoint> exact) {
    const MapPoint at = snapTarget(square, exact, true);
    SquareRecord* sq = squares_.find(at);
    if (!sq) return;
    std::optional<std::pair<QString, TileKind>> found;
    if (const auto side = edgeSide(at, exact)) {
        // A press on a line erases only the edge tile there.
        if (const auto& edge = sq->edgeAt(*side)) {
            // The name is copied, since the tile it comes from is about to go.
            found = {edge->name, TileKind::Edge};
        } else if (SquareRecord* across = squares_.find(neighbourOf(at, *side));
                   across && across->edgeAt(opposite(*side))) {
            found = {across->edgeAt(opposite(*side))->name, TileKind::Edge};
        }
    } else if (const auto p = pick(sq)) {
        found = {p->tile()->name, p->kind};
    }
    if (!found) return;
    if (swathing()) swathEraserTPB = found->first;
    brush_->set(found->first, found->second);
    // Erasing is a press with the found tile itself: objectTile takes away a tile that is already
    // on the point. Snap is off because the point has been shifted once already.
    placementStep(at, exact, std::nullopt, 1, false);
    // Without this the brush would keep the erased tile, and the next press would lay it again.
    brush_->setWord(brushWord(BrushTool::Eraser));
}

void TileEngine::centerMap(MapPoint square) {
    // In a game the press only shows the notice and asks for no new centre.
    if (context.inGame) return show(Notice{kRecentreTitle, kRecentreInGame});
    show(RecentreAsked{square});
}

}  // namespace vellane::tiles
