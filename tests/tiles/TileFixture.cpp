/*
 * Checks the squares against the stored rows and hands back the differences as text, so that a
 * test can compare the result with an empty string.
 */
#include "TileFixture.h"

#include <sstream>

namespace tilestest {

std::string MapFixture::mismatch() const {
    std::ostringstream out;
    std::size_t shownTiles = 0;
    auto check = [&](const SquareRecord& sq, const PlacedTile& t, TileKind kind) {
        ++shownTiles;
        // Square and zOrder together pick the row, so two tiles of a square must not share a
        // zOrder: the first row found would stand for both.
        const auto it = std::find_if(store.rows.begin(), store.rows.end(), [&](const TileRow& r) {
            return r.point() == sq.at && r.zOrder == t.zOrder && r.isTile();
        });
        if (it == store.rows.end()) {
            out << "no row for " << t.name.toStdString() << " at " << squareKey(sq.at).toStdString() << '\n';
            return;
        }
        if (it->tileName != t.name || it->tType != t.code || it->rotationInt != t.rotation ||
            it->whichTile != t.variant || it->blob != static_cast<int>(kind))
            out << "row " << it->id << " differs from " << t.name.toStdString() << ' ' << t.code.toStdString()
                << " at " << squareKey(sq.at).toStdString() << '\n';
    };
    squares.forEach([&](const SquareRecord& sq) {
        for (const auto& t : sq.indiv) check(sq, t, TileKind::Object);
        for (const auto& t : sq.blob) check(sq, t, TileKind::Area);
        for (const auto& e : sq.edge)
            if (e) check(sq, *e, TileKind::Edge);
    });
    // The walk starts from the shown tiles, so a row that no square shows comes out only here, as
    // 3 shown against 4 stored.
    if (shownTiles != store.tileCount())
        out << shownTiles << " tiles shown, " << store.tileCount() << " rows stored\n";
    return out.str();
}

}  // namespace tilestest
