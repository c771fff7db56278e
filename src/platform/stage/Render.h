#pragma once

#include "DisplayObject.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QTransform>

namespace vellane::stage {

class SpriteCache;

struct DrawOptions {
    // Maps the object's own coordinates into the image; its own transform,
    // alpha, blend and tint are not applied, those of its children are.
    QTransform matrix;
    QColor background = Qt::transparent;
    bool smooth = true;
};

// Draws an object and its children over an image of any painter format
// (an opaque one for a picture that is saved without transparency).
void drawInto(QImage& image, const DisplayObject& object, const DrawOptions& options = {});
// The same with the caller's cache of scaled pictures, for a drawing made
// in several parts (bands of one large picture).
void drawInto(QImage& image, const DisplayObject& object, const DrawOptions& options, SpriteCache& cache);
// Draws an object and its children into a new image of the given size.
QImage drawToImage(const DisplayObject& object, QSize size, const DrawOptions& options = {});
// The same, sized to the object's own bounds times `scale`, with the bounds'
// top-left corner at the image's origin.
QImage drawToImage(const DisplayObject& object, double scale = 1, QColor background = Qt::transparent);

}  // namespace vellane::stage
