/*
 * Draws a rectangle of map squares as text, so that a room can be read or compared as a string.
 * Each square takes three characters: one for its area, then a letter and an arrow for an object,
 * or two spaces. Letters are given out while the grid is drawn, so the legend that explains them
 * is written last.
 */
#include "RoomPicture.h"

#include <sstream>

namespace tilestest {

using namespace vellane::tiles;

namespace {

class Legend {
public:
    char letterFor(const QString& name, bool upper) {
        auto& table = upper ? objects_ : areas_;
        if (const auto it = table.find(name); it != table.end()) return it->second;
        const char first = upper ? 'A' : 'a';
        // The table's size before the insert picks the letter. A 27th name gets 'a' or 'A' again,
        // and then only the legend shows that two names share it.
        const char letter = static_cast<char>(first + static_cast<int>(table.size()) % 26);
        table.emplace(name, letter);
        return letter;
    }
    std::string text() const {
        std::ostringstream out;
        for (const auto& [name, c] : areas_) out << ' ' << c << '=' << name.toStdString();
        for (const auto& [name, c] : objects_) out << ' ' << c << '=' << name.toStdString();
        return out.str();
    }

private:
    std::map<QString, char> areas_, objects_;
};

bool isWall(const QString& name) {
    return name.contains(u"wall") || name == u"faeriering";
}

char areaGlyph(const SquareRecord& sq, Legend& legend) {
    if (sq.blob.empty()) return ' ';
    // A wall seen from inside shows the tile below; its rim shows as the wall.
    const PlacedTile& top = sq.blob.back();
    // A code starting with 1111 is the inside case and falls through to the tile below; 0111
    // without door or window gives '#'.
    if (isWall(top.name) && top.code.left(4) != u"1111") {
        if (top.code.contains(u"door")) return '+';
        if (top.code.contains(u"window")) return '=';
        return '#';
    }
    const PlacedTile& seen = sq.blob[static_cast<std::size_t>(toolAreaIndex(sq))];
    return legend.letterFor(seen.name, false);
}

// An arrow for the way an object is turned: where its back is.
char turnGlyph(int rotation) {
    static const char arrows[] = {'^', '/', '>', '\\', 'v', '/', '<', '\\'};
    // Turns are rounded to eighths: -90 becomes 270, and (270 + 22) / 45 is 6, '<'. 350 gives 8,
    // which wraps to 0, '^'. Opposite diagonals share a glyph.
    return arrows[((rotation % 360 + 360) % 360 + 22) / 45 % 8];
}

}  // namespace

std::string roomPicture(const MapSquares& squares, SquareBounds rect) {
    Legend legend;
    std::ostringstream out;
    for (int y = rect.minY; y <= rect.maxY; y += 100) {
        for (int x = rect.minX; x <= rect.maxX; x += 100) {
            const SquareRecord* sq = squares.find({x, y});
            out << (sq ? areaGlyph(*sq, legend) : '?');
            // An object on a centre, else one on the point half a square
            // right or below (centred in even rooms).
            const SquareRecord* holder = sq;
            // The first point holding objects wins, and only its last object is drawn.
            for (MapPoint p :
                 {MapPoint{x, y}, MapPoint{x + 50, y}, MapPoint{x, y + 50}, MapPoint{x + 50, y + 50}}) {
                const SquareRecord* s = squares.find(p);
                if (s && !s->indiv.empty()) {
                    holder = s;
                    break;
                }
            }
            if (holder && !holder->indiv.empty()) {
                out << legend.letterFor(holder->indiv.back().name, true)
                    << turnGlyph(holder->indiv.back().rotation);
            } else {
                out << "  ";
            }
        }
        out << '\n';
    }
    out << legend.text() << '\n';
    return out.str();
}

}  // namespace tilestest
