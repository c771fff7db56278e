// Area tiles join up with the same tile in the four neighbouring squares: a
// press toggles the brush tile in the square's area stack and redraws every
// neighbour that holds it.
#include "tiles/rules/TileEngine.h"

#include <algorithm>

namespace vellane::tiles {

namespace {

constexpr std::array<Side, 4> kPlaceOrder{Side::North, Side::East, Side::South, Side::West};
constexpr std::array<Side, 4> kRemoveOrder{Side::South, Side::West, Side::North, Side::East};

// The whole text is compared, so a code with a suffix does not count as straight here, even when
// its four digits are.
bool isStraight(QStringView digits) {
    return digits == u"0101" || digits == u"1010";
}

}  // namespace

void TileEngine::areaTile(MapPoint square) {
    const QString name = brush_->tilePaintbrush();
    // The number is taken before any check, so a press that removes the tile or is turned away
    // uses one up too, and the z-orders on the map may have gaps.
    const qint64 zOrder = currTileZIndex++;
    SquareRecord* sq = squares_.find(square);
    if (!sq || !sq->full) return;
    std::array<SquareRecord*, 4> around{};
    for (Side s : kPlaceOrder) {
        // All four neighbours must be there before anything changes, or a join could be written on
        // one side only.
        SquareRecord* n = squares_.find(neighbourOf(square, s));
        if (!n || !n->full) return;  // the edge of the built window
        around[sideIndex(s)] = n;
    }
    if (indexOfTile(sq->blob, name) >= 0)
        removeArea(square, name, around);
    else
        placeArea(square, name, zOrder, around);
}

void TileEngine::placeArea(MapPoint square, const QString& name, qint64 zOrder,
                           const std::array<SquareRecord*, 4>& around) {
    const TileAbilities* tile = catalogue_.find(name);
    QString digits = QStringLiteral("0000");
    std::vector<int> shown;
    for (Side s : kPlaceOrder) {
        SquareRecord& n = *around[sideIndex(s)];
        const int j = indexOfTile(n.blob, name);
        if (j < 0) continue;
        shown.push_back(n.blob[static_cast<std::size_t>(j)].variant);
        redrawNeighbour(n, j, opposite(s), true);
        digits[sideIndex(s)] = u'1';
    }

    // A variant that no joined neighbour shows, so that the joins do not repeat.
    std::vector<int> candidates;
    // With three variants and neighbours showing 1 and 3, only 2 is left and rand(0, 0) picks it.
    // With no neighbour joined, or every variant shown, the list stays empty and any variant from
    // 1 up may come.
    if (!shown.empty())
        for (int v = 1; v <= tile->variants(); ++v)
            if (std::find(shown.begin(), shown.end(), v) == shown.end()) candidates.push_back(v);
    const int variant =
        candidates.empty()
            ? rand(tile->variants(), 1)
            : candidates[static_cast<std::size_t>(rand(static_cast<int>(candidates.size()) - 1, 0))];

    SquareRecord& sq = *squares_.find(square);
    PlacedTile fresh{name, digits, 0, variant, zOrder, tile->blobZ};
    drawArea(sq, fresh, digits, variant, std::nullopt, true);

    if (sq.blob.size() > static_cast<std::size_t>(kMaxTileStack)) {
        // The bottom tile leaves as a pressed removal would, its neighbours redrawn.
        const QString lent = brush_->tilePaintbrush();
        brush_->setWord(sq.blob.front().name);
        addTheTileToTheMap(square, std::nullopt, lent);
    }
    SquareRecord& after = *squares_.find(square);
    // Found by its z-order, because its index shifts when the bottom tile leaves.
    const auto at = std::find_if(after.blob.begin(), after.blob.end(),
                                 [&](const PlacedTile& t) { return t.zOrder == zOrder; });
    if (at != after.blob.end()) orderByBlobZ(after, static_cast<int>(at - after.blob.begin()));
}

// The caller has made sure that the square holds `name`. Each neighbour with the same tile first
// loses the digit that faces this square, then the tile itself goes.
void TileEngine::removeArea(MapPoint square, const QString& name,
                            const std::array<SquareRecord*, 4>& around) {
    for (Side s : kRemoveOrder) {
        SquareRecord& n = *around[sideIndex(s)];
        if (const int j = indexOfTile(n.blob, name); j >= 0) redrawNeighbour(n, j, opposite(s), false);
    }
    SquareRecord& sq = *squares_.find(square);
    const int i = indexOfTile(sq.blob, name);
    const PlacedTile gone = sq.blob[static_cast<std::size_t>(i)];
    show(TileErased{Layer::Area, square, gone.zOrder});
    sq.blob.erase(sq.blob.begin() + i);
    rows_.remove(square, gone.zOrder);
}

// Changes the one digit that faces the pressed square. With side index 0 joined, "0011" plus a
// suffix becomes "1011" plus the suffix if such art exists, else plain "1011".
void TileEngine::redrawNeighbour(SquareRecord& sq, int index, Side facing, bool joined) {
    PlacedTile& tile = sq.blob[static_cast<std::size_t>(index)];
    const QString suffix = tile.code.mid(4);
    QString digits = tile.code.left(4);
    digits.remove(u'D');
    digits = digits.leftJustified(4, u'0', true);
    digits[sideIndex(facing)] = joined ? u'1' : u'0';
    // A suffix survives only where its art exists for the new shape; the
    // turn it was shown at is kept for straight pieces.
    const std::optional<int> passed = suffix.isEmpty() ? std::nullopt : std::optional(tile.rotation);
    const bool keep = !suffix.isEmpty() && isAreaArt(blobber(digits).art + suffix);
    drawArea(sq, tile, keep ? digits + suffix : digits, tile.variant, passed, false);
}

// Settles turn and variant, then brings tile, view and row to the same state. The stored code
// keeps the real sides, while the art drawn is blobber's base shape plus the suffix, turned by the
// rotation. A new tile goes on top of the stack; an existing one is changed in place.
int TileEngine::drawArea(SquareRecord& sq, PlacedTile& tile, const QString& code, std::optional<int> variant,
                         std::optional<int> passedRotation, bool isNew) {
    const TileAbilities* info = catalogue_.find(tile.name);
    int v = variant ? *variant : rand(info ? info->variants() : 1, 1);
    const QString digits = code.left(4);
    const ArtTurn base = blobber(digits);
    int rotation = base.rotation;
    // A shape joined on no side or on all four may take any quarter turn: 0, 90, 180 or 270. A
    // straight one may only be turned half way round from its base.
    if (code == u"0000" || code == u"1111")
        rotation = rand(3, 0) * 90;
    else if (isStraight(code))
        rotation += rand(1, 0) * 180;
    if (passedRotation && isStraight(digits)) rotation = *passedRotation;
    rotation = normalisedRotation(rotation);
    const QString art = base.art + code.mid(4);
    v = variantIfLoaded(tile.name, art, v);

    tile.code = code;
    tile.rotation = rotation;
    tile.variant = v;
    if (info) tile.blobZ = info->blobZ;
    show(TileDrawn{Layer::Area, sq.at, tile.name, tile.zOrder, art, v, rotation, isNew, true});
    if (isNew) {
        sq.blob.push_back(tile);
        rows_.insert(sq.at, tile.name, tile.zOrder, TileKind::Area, rotation, v, code);
    } else {
        rows_.update(sq.at, tile.name, tile.zOrder, rotation, v, code);
    }
    return v;
}

// A new area tile settles against its neighbours in the stack by catalogue
// rank: below one of higher rank, above one of no higher rank.
void TileEngine::orderByBlobZ(SquareRecord& sq, int position) {
    // For example, ranks 1, 5 from the bottom and a new 3 give 1, 5, 3. The 5 outranks it, so it
    // goes to the bottom: 3, 1, 5. The second call finds 1 above 3 and exchanges them: 1, 3, 5. A
    // new tile that equals or outranks the one below stays on top.
    auto& stack = sq.blob;
    const auto p = static_cast<std::size_t>(position);
    if (p > 0 && stack[p - 1].blobZ > stack[p].blobZ) {
        PlacedTile moved = stack[p];
        stack.erase(stack.begin() + position);
        stack.insert(stack.begin(), moved);
        lowerInLayer(Layer::Area, sq, stack, 0, true);
        orderByBlobZ(sq, 0);
    } else if (p == 0 && stack.size() > 1 && stack[1].blobZ <= stack[0].blobZ) {
        std::swap(stack[0], stack[1]);
        lowerInLayer(Layer::Area, sq, stack, 0, true);
        ++currTileZIndex;
    }
}

// orderByBlobZ moves the tile within the stack first; this then gives it a z-order to match. With
// `viaZOnly` the row's turn, variant and code are not passed on.
void TileEngine::lowerInLayer(Layer layer, SquareRecord& sq, TileStack& stack, int index, bool viaZOnly) {
    PlacedTile& tile = stack[static_cast<std::size_t>(index)];
    const qint64 to = rows_.nextLowerZOrder();
    if (viaZOnly)
        rows_.moveZ(sq.at, tile.zOrder, to);
    else
        rows_.updateWithZ(sq.at, tile.name, tile.zOrder, to, tile.rotation, tile.variant, tile.code);
    show(TileLowered{layer, sq.at, tile.zOrder, to});
    // The old z-order names the tile in the calls above, so it is replaced last.
    tile.zOrder = to;
}

}  // namespace vellane::tiles
