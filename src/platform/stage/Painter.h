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

// A 2D affine map kept as plain numbers: painting composes one per object
// per frame, and QTransform's type tracking costs more than the arithmetic.
// x' = a·x + c·y + tx, y' = b·x + d·y + ty (Qt's m11, m12, m21, m22).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine of(const QTransform& t) { return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}; }
    QTransform toQt() const { return QTransform(a, b, c, d, tx, ty); }
    // This map, then `o`.
    Affine then(const Affine& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
                c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    QRectF mapRect(const QRectF& r) const;
    bool axisAligned() const;
};

// The device sprite that a picture used last frame, so that a still
// picture needs no look-up in the sprite cache.
struct SpriteMemo {
    SpriteCache::Key key;
    QImage sprite;
    bool known = false;
};

// One step of a container's flattened paint list: a picture or a shape of
// a plain descendant, or a descendant that is painted the ordinary way.
struct FlatEntry {
    enum class Kind { Picture, Shape, Node } kind;
    Affine toContainer;  // the owner's coordinates (a Node's parent's) to the container's
    double alpha = 1;
    const Graphics::Picture* picture = nullptr;
    const Graphics::Shape* shape = nullptr;
    const DisplayObject* node = nullptr;
    SpriteMemo memo;
};

// What the renderer keeps on an object between frames.
struct DisplayObject::PaintCache {
    // The picture of a bitmap-cached object.
    bool valid = false;
    QImage bitmap;
    QTransform linear;            // the device transform it was made with, without translation
    QPointF fraction;             // how far its origin lay off the pixel grid
    QRect area;                   // what it covers, in device pixels from the object's origin
    std::int32_t colour[8] = {};  // the colour transform baked into it
    // A large container's descendants as one contiguous list, so that a
    // frame walks an array instead of thousands of scattered objects.
    bool flatValid = false;
    std::vector<FlatEntry> flat;
    // A group faded as one (no mask): its composed layer, which a frame
    // that changes only the group's alpha blends again as it is.
    bool layerValid = false;
    QImage layer;
    QTransform layerToDevice;
    QRect layerArea;
    std::int32_t layerColour[8] = {};

    void stale() { valid = flatValid = layerValid = false; }
};

// Paints objects with a QPainter in device pixels. Pictures come from the
// sprite cache, pre-transformed, and land on whole pixels; rectangles snap
// their edges (not their sizes) to pixels so that neighbours meet without
// seams; what lies outside the viewport is skipped.
class Painter {
public:
    // `stageToDevice` maps stage coordinates to the painter's device pixels;
    // `viewport` is the device area to paint.
    // `area`, inside the viewport, is what is painted now (the whole viewport when empty).
    Painter(QPainter& painter, QRect viewport, const QTransform& stageToDevice, SpriteCache& cache,
            QRect area = {});

    // An object with its own transform and composition, under a parent whose
    // coordinates map to the device by `parentToDevice`.
    void paintObject(const DisplayObject& o, const QTransform& parentToDevice, double alpha,
                     const ColorTransform& ct,
                     QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);
    // Whether pictures are scaled smoothly (default) or to the nearest pixel.
    void setSmooth(bool on) { smooth_ = on; }
    // Only what the object holds (its drawing and children, or its text),
    // with `toDevice` mapping its own coordinates.
    void paintContent(const DisplayObject& o, const QTransform& toDevice, double alpha,
                      const ColorTransform& ct,
                      QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver);

private:
    static Affine ownAffine(const DisplayObject& o);
    static bool isPlain(const DisplayObject& o);
    static void buildFlat(const Clip& clip, const Affine& toContainer, double alpha,
                          std::vector<FlatEntry>& out);
    void paint(const DisplayObject& o, const Affine& parentToDevice, double alpha, const ColorTransform& ct,
               QPainter::CompositionMode mode);
    void paintInside(const DisplayObject& o, const Affine& toDevice, double alpha, const ColorTransform& ct,
                     QPainter::CompositionMode mode);
    void paintLayer(const DisplayObject& o, const QTransform& toDevice, const QRect& area, double alpha,
                    const ColorTransform& ct, const QTransform& parentToDevice);
    void paintFade(const DisplayObject& o, const QTransform& toDevice, const QRect& area, double alpha,
                   const ColorTransform& ct);
    void paintCached(const DisplayObject& o, const QTransform& toDevice, const QRectF& deviceBounds,
                     double alpha, const ColorTransform& ct, QPainter::CompositionMode mode);
    void drawPicture(const Graphics::Picture& pic, const Affine& toDevice, double alpha,
                     const ColorTransform& ct, QPainter::CompositionMode mode, SpriteMemo* memo = nullptr);
    void paintFlat(const Clip& clip, const Affine& toDevice, double alpha, const ColorTransform& ct,
                   QPainter::CompositionMode mode);
    void drawShape(const Graphics::Shape& shape, const QTransform& toDevice, double alpha,
                   const ColorTransform& ct, QPainter::CompositionMode mode);
    void drawText(const TextField& t, const QTransform& toDevice, double alpha, const ColorTransform& ct,
                  QPainter::CompositionMode mode);
    void setWorld(const QTransform& toDevice);
    void setWorldExactly(const QTransform& world);
    void setBlend(double opacity, QPainter::CompositionMode mode);
    void setAntialiased(bool on);
    // The mask's coverage of `area`, into a cleared picture of its size.
    void paintMask(const DisplayObject& mask, const QTransform& parentToDevice, const QRect& area,
                   QImage& into);

    QPainter& p_;
    QRect viewport_;
    QRect area_;  // what is painted now: objects outside it are skipped
    QRectF areaF_;
    QTransform stageToDevice_;
    QTransform deviceToWorld_;  // undoes the paint device's own pixel ratio
    SpriteCache& cache_;
    QTransform world_;
    bool worldKnown_ = false;
    bool smooth_ = true;
    bool antialiased_ = false;
    double opacity_ = 1;
    QPainter::CompositionMode mode_ = QPainter::CompositionMode_SourceOver;
};

}  // namespace vellane::stage
