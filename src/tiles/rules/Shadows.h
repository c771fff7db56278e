#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace vellane::tiles {

// Tiles that stand on the map as single objects or wall pieces cast a drop
// shadow: a tinted silhouette of their own picture, grown by the tile's
// class, that falls toward the lower right of the screen whatever the
// tile's turn; three tiles have a hand-drawn shadow instead.

// The tint of every shadow, drawn with the multiply blend mode.
inline const QColor kShadowColour{0x5B, 0x4E, 0x39};
inline constexpr double kShadowAlpha = 0.35;

// The tile name of an image: the file part up to its first "_", lower case.
QString tileNameOfImage(const QString& imageName);

// The shadow class of a tile (0 to 7), if it has a computed shadow.
std::optional<int> shadowClassOf(const QString& tileName);
// Growth in percent of a class: positive grows both ways, negative only the height.
int shadowGrowth(int shadowClass);
// The library clip of a hand-drawn shadow ("Shadow_" + name).
std::optional<QString> customShadowOf(const QString& tileName);

// The share of the width and height differences by which the shadow moves
// from the picture's top-left corner at a rotation. Turns are brought into
// range first; one that is no multiple of 45 takes the nearest that is.
QPointF shadowFactors(int rotation);

struct ShadowGeometry {
    QSizeF size;
    QPointF position;  // in the tile clip's units
    double widthDiff = 0;
    double heightDiff = 0;
};

// The shadow of a picture of `picture` size at `picturePos`, grown by
// `growth` percent, for a tile turned by `rotation`.
ShadowGeometry computeShadow(QSizeF picture, QPointF picturePos, int rotation, int growth);

// Where a computed shadow goes after its tile turned.
QPointF shadowPositionAfterTurn(QPointF picturePos, int rotation, double widthDiff, double heightDiff);

// A hand-drawn shadow turns against its tile, so that it keeps its
// direction on screen.
inline double customShadowRotation(double tileRotation) {
    return -tileRotation;
}

}  // namespace vellane::tiles
