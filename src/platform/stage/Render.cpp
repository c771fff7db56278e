/*
 * Draws one object and its children into an image. The scale overload works out a size and a
 * matrix, the size overload makes and fills the image, and the last one hands a Painter the sprite
 * cache to use.
 */
#include "Render.h"

#include "Painter.h"

#include <QPainter>

#include <cmath>

namespace vellane::stage {

void drawInto(QImage& image, const DisplayObject& object, const DrawOptions& options) {
    // The pictures made here are for this drawing alone.
    SpriteCache cache(64u << 20);
    drawInto(image, object, options, cache);
}

void drawInto(QImage& image, const DisplayObject& object, const DrawOptions& options, SpriteCache& cache) {
    QPainter painter(&image);
    // Qt applies the left factor first: stage to the object's own coordinates, then into the
    // image.
    const QTransform stageToImage = object.globalTransform().inverted() * options.matrix;
    Painter p(painter, QRect(QPoint(0, 0), image.size()), stageToImage, cache);
    p.setSmooth(options.smooth);
    p.paintContent(object, options.matrix, 1.0, {});
}

QImage drawToImage(const DisplayObject& object, QSize size, const DrawOptions& options) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(options.background);
    drawInto(image, object, options);
    return image;
}

QImage drawToImage(const DisplayObject& object, double scale, QColor background) {
    // Bounds from (-10, 5), 20.2 wide, at scale 2 give 41 pixels, and that corner lands on (0, 0).
    const QRectF b = object.localBounds();
    const QSize size(static_cast<int>(std::ceil(b.width() * scale)),
                     static_cast<int>(std::ceil(b.height() * scale)));
    const QTransform matrix = QTransform::fromTranslate(-b.x(), -b.y()) * QTransform::fromScale(scale, scale);
    return drawToImage(object, size, {.matrix = matrix, .background = background});
}

}  // namespace vellane::stage
