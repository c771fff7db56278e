// Tools that change the art of a tile already on the map: doors, windows,
// cut corners and path breaks. Each works only where the catalogue allows it.
#include "tiles/rules/TileEngine.h"

namespace vellane::tiles {

namespace {

const QString kDoorTitle = QStringLiteral("Make Door");
const QString kDoorText =
    QStringLiteral("Only certain tiles types can have doors. These are typically walls with no corners.");
const QString kWindowTitle = QStringLiteral("Make Window");
const QString kWindowText =
    QStringLiteral("Only certain tiles types can have windows. These are typically walls with no corners.");
const QString kDiagonalTitle = QStringLiteral("Create Diagonal Edge");
const QString kDiagonalText = QStringLiteral(
    "Only certain tiles types can be made diagonal.\nThese are typically floors and walls, and only then the "
    "corner "
    "and end tiles.");

// Matching is case-sensitive, so taking out "D" leaves the d of "door" alone.
QString removed(QString code, QStringView word) {
    code.remove(word.toString());
    return code;
}

}  // namespace

// Only the code changes: variant and z-order stay, and the rotation is just normalised. The row
// keeps `newCode` as it is, while the view gets the canonical art made from it.
void TileEngine::redrawArt(Layer layer, SquareRecord& sq, PlacedTile& tile, TileKind kind,
                           const QString& newCode) {
    tile.code = newCode;
    tile.rotation = normalisedRotation(tile.rotation);
    show(TileDrawn{layer, sq.at, tile.name, tile.zOrder, canonicalArt(kind, newCode), tile.variant,
                   tile.rotation, false, true});
    rows_.update(sq.at, tile.name, tile.zOrder, tile.rotation, tile.variant, newCode);
}

// With a threshold of 2 the notice comes at the second miss, then after 4 more, then after 8.
// While warnings are ignored the count still grows, so the first miss after they are allowed again
// may bring the notice at once.
void TileEngine::miss(MissCounter& counter, const QString& title, const QString& text) {
    ++counter.count;
    if (counter.count >= counter.threshold && !ignoreWarnings) {
        counter.count = 0;
        counter.threshold *= 2;
        show(Notice{title, text});
    }
}

// Tries the object tile, then the edge, then the area tile; the first that qualifies is switched
// and the rest are left alone. A second press on the same tile takes the door or window off again.
void TileEngine::doorOrWindow(MapPoint square, std::optional<MapPoint> exact, Suffix make) {
    const bool door = make == Suffix::Door;
    const QString word = suffixText(make);
    const QString other = suffixText(door ? Suffix::Window : Suffix::Door);
    auto allows = [&](const QString& name) {
        const TileAbilities* t = catalogue_.find(name);
        return t && (door ? t->hasDoor : t->hasWindow);
    };

    // 1. The top object tile at the snapped point.
    const MapPoint target = snapTarget(square, exact, false);
    if (SquareRecord* t = squares_.find(target); t && !t->indiv.empty() && allows(t->indiv.back().name)) {
        PlacedTile& top = t->indiv.back();
        // The code is built anew from x, so a window gives way to a door and the other way round.
        return redrawArt(Layer::Object, *t, top, TileKind::Object,
                         top.code == u'x' + word ? QStringLiteral("x") : u'x' + word);
    }

    SquareRecord* sq = squares_.find(square);
    if (!sq) return;

    // 2. The edge tile on the side pressed, in this square's slot or across.
    // Without a press point (rooms) no side is named.
    if (const auto side = exact ? toolSideOfPress(square, *exact) : std::nullopt) {
        SquareRecord* holder = sq;
        Side slot = *side;
        // An edge between two squares may be held by either. This square's slot comes first; the
        // square across knows the same edge by its opposite side. The change must go to the
        // holder, since its square names the row.
        if (!sq->edgeAt(slot)) {
            SquareRecord* across = squares_.find(neighbourOf(square, *side));
            if (across && across->edgeAt(opposite(*side))) {
                holder = across;
                slot = opposite(*side);
            }
        }
        if (auto& edge = holder->edgeAt(slot); edge && allows(edge->name)) {
            const QString digits = edge->code.left(4);
            return redrawArt(Layer::Edge, *holder, *edge, TileKind::Edge,
                             edge->code.contains(word) ? digits : digits + word);
        }
    }

    // 3. The area tile the tools act on, when it is a side piece or a straight wall.
    if (sq->blob.empty()) return;
    PlacedTile& tile = sq->blob[static_cast<std::size_t>(toolAreaIndex(*sq))];
    // `word` is left in, so that `shape` tells both whether the piece qualifies and whether the
    // word is to be added or taken off.
    QString shapeCode = removed(tile.code, other);
    shapeCode.remove(u'D');
    const QString shape = canonicalAreaArt(shapeCode);
    if ((shape.startsWith(u"0111") || shape.startsWith(u"0101")) && allows(tile.name)) {
        const QString newCode = shape.contains(word) ? removed(removed(tile.code, word), other)
                                                     : removed(tile.code, other) + word;
        return redrawArt(Layer::Area, *sq, tile, TileKind::Area, newCode);
    }
    // Only a square with an area tile gets this far, so a press that finds none is not counted as
    // a miss.
    if (door)
        miss(doorMisses, kDoorTitle, kDoorText);
    else
        miss(windowMisses, kWindowTitle, kWindowText);
}

void TileEngine::diagonal(MapPoint square) {
    SquareRecord* sq = squares_.find(square);
    if (!sq || sq->blob.empty()) return;
    PlacedTile& tile = sq->blob[static_cast<std::size_t>(toolAreaIndex(*sq))];
    // The D stays in `shape` and decides the direction: "0011" becomes "0011D", and the next press
    // gives "0011" back.
    const QString shape = canonicalAreaArt(removed(removed(tile.code, u"door"), u"window"));
    const TileAbilities* info = catalogue_.find(tile.name);
    if ((shape.startsWith(u"0011") || shape.startsWith(u"0001")) && info && info->diagonal) {
        const QString newCode = shape.contains(u'D') ? removed(tile.code, u"D") : tile.code + u'D';
        return redrawArt(Layer::Area, *sq, tile, TileKind::Area, newCode);
    }
    miss(diagonalMisses, kDiagonalTitle, kDiagonalText);
}

// Joins or parts the topmost path tile and its twin across the pressed side, each by flipping its
// own digit for that side. A tile "0101" pressed on the side with index 1 becomes "0001", and the
// next press restores it.
void TileEngine::pathbreaker(MapPoint square, std::optional<MapPoint> exact) {
    SquareRecord* sq = squares_.find(square);
    if (!sq || sq->blob.empty()) return;
    int found = -1;
    const int size = static_cast<int>(sq->blob.size());
    for (int depth = 1; depth <= std::min(size, kMaxTileStack) && found < 0; ++depth) {
        const TileAbilities* t = catalogue_.find(sq->blob[static_cast<std::size_t>(size - depth)].name);
        if (t && t->path) found = size - depth;
    }
    if (found < 0) return;
    const auto side = exact ? toolSideOfPress(square, *exact) : std::nullopt;
    if (!side) return;
    SquareRecord* across = squares_.find(neighbourOf(square, *side));
    if (!across) return;
    PlacedTile& tile = sq->blob[static_cast<std::size_t>(found)];
    const int j = indexOfTile(across->blob, tile.name);
    if (j < 0) return;
    PlacedTile& twin = across->blob[static_cast<std::size_t>(j)];
    // Nothing is changed until both codes have passed, so one tile is never flipped without the
    // other.
    if (!isNeighbourDigits(tile.code) || !isNeighbourDigits(twin.code)) return;

    auto flip = [&](SquareRecord& at, PlacedTile& t, Side s) {
        QChar& digit = t.code[sideIndex(s)];
        digit = digit == u'1' ? u'0' : u'1';
        // The turn comes straight from blobber, without the random part that drawArea adds.
        const ArtTurn art = blobber(t.code);
        t.rotation = art.rotation;
        show(TileDrawn{Layer::Area, at.at, t.name, t.zOrder, art.art, t.variant, t.rotation, false, true});
        rows_.update(at.at, t.name, t.zOrder, t.rotation, t.variant, t.code);
    };
    flip(*sq, tile, *side);
    flip(*across, twin, opposite(*side));
}

}  // namespace vellane::tiles
