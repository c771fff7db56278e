#pragma once

// The renderer of the display list; used by Stage and drawToImage only.

#include "ColorTransform.h"
#include "DisplayObject.h"
#include "Graphics.h"
#include "SpriteCache.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>

namespace vellane::stage {

class Clip;
class TextField;

// What the renderer keeps on an object between frames: the picture of a
// bitmap-cached object.
struct DisplayObject::PaintCache {
    bool valid = false;
    QImage bitmap;
    QTransform linear;            // the device transform it was made with, without translation
    QRect area;                   // what it covers, in device pixels from the object's origin
    std::int32_t colour[8] = {};  // the colour transform baked into it
};

// Paints objects with a QPainter in device pixels. Pictures come from the
// sprite cache, pre-transformed, and land on whole pixels; rectangles snap
// their edges (not their sizes) to pixels so that neighbours meet without
// seams; what lies outside the viewport is skipped.
class Painter {
public:
    // `stageToDevice` maps stage coordinates to the painter's device pixels;
    // `viewport` is the device area to paint.
    Painter(QPainter& painter, QRect viewport, const QTransform& stageToDevice, SpriteCache& cache);

    // An object with its own transform and composition, under a parent whose
    // coordinates map to the device by `parentToDevice`.
    void paintObject(const DisplayObject& o, const QTransform& parentToDevice, double alpha,
                     const ColorTransform& ct,
                     QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
    // Only what the object holds (its drawing and children, or its text),
    // with `toDevice` mapping its own coordinates.
    void paintContent(const DisplayObject& o, const QTransform& toDevice, double alpha,
                      const ColorTransform& ct,
                      QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

private:
    void paintLayer(const DisplayObject& o, const QTransform& toDevice, const QRect& area, double alpha,
                    const ColorTransform& ct, const QTransform& parentToDevice);
    void paintCached(const DisplayObject& o, const QTransform& toDevice, const QRectF& deviceBounds,
                     double alpha, const ColorTransform& ct, QPainter::CompositionMode mode);
    void drawPicture(const Graphics::Picture& pic, const QTransform& toDevice, double alpha,
                     const ColorTransform& ct, QPainter::CompositionMode mode);
    void drawShape(const Graphics::Shape& shape, const QTransform& toDevice, double alpha,
                   const ColorTransform& ct, QPainter::CompositionMode mode);
    void drawText(const TextField& t, const QTransform& toDevice, double alpha, const ColorTransform& ct,
                  QPainter::CompositionMode mode);
    void setWorld(const QTransform& toDevice);
    QImage maskImage(const DisplayObject& mask, const QTransform& parentToDevice, const QRect& area);

    QPainter& p_;
    QRect viewport_;
    QTransform stageToDevice_;
    QTransform deviceToWorld_;  // undoes the paint device's own pixel ratio
    SpriteCache& cache_;
};

}  // namespace vellane::stage
