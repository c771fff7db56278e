#pragma once

#include "storage/records/TileKind.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vellane::tiles {

// The kind of a tile row, as the storage reads it.
using storage::TileKind;
using storage::tileKindFromInt;

// The four sides of a square, in the order of the digits of a code.
enum class Side { North = 0, East = 1, South = 2, West = 3 };

constexpr int sideIndex(Side s) {
    return static_cast<int>(s);
}
constexpr Side sideAt(int index) {
    return static_cast<Side>(((index % 4) + 4) % 4);
}
constexpr Side opposite(Side s) {
    return sideAt(sideIndex(s) + 2);
}

// What a tool added behind the four digits of a code.
enum class Suffix { None, Cut, Door, Window };

Suffix suffixOf(QStringView code);
QString suffixText(Suffix s);  // "", "D", "door", "window"

// An area tile's four digits turned into the art that is drawn and the turn
// that shows it; unknown codes draw the lone piece.
struct ArtTurn {
    QString art;
    int rotation = 0;
};
ArtTurn blobber(QStringView fourDigits);
bool isNeighbourDigits(QStringView code);  // exactly four "0"/"1"

// The four digits of a stored area or edge code, every "D" dropped.
QString digitsOf(QStringView code);

// The art drawn for a stored code, by kind.
QString canonicalAreaArt(QStringView code);
QString canonicalEdgeArt(QStringView code);
QString canonicalArt(TileKind kind, QStringView code);

// Whether art exists for an area code; compared without regard to case,
// since the image loader lower-cases every name it records.
bool isAreaArt(QStringView art);

// The code of an edge tile on side s: "1111" with "0" there.
QString sideCode(Side s);
// The side an edge code occupies; none for the legacy code "x".
std::optional<Side> sideOfEdgeCode(QStringView code);

QString artFile(const QString& tileName, const QString& art, int variant);
QString thumbnailFile(const QString& tileName);

// Rotations as stored: whole degrees in 0 to 359.
constexpr int normalisedRotation(int degrees) {
    return ((degrees % 360) + 360) % 360;
}

}  // namespace vellane::tiles
