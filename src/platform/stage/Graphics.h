#pragma once

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <vector>

class QPainter;

namespace vellane::stage {

// How a shape is filled.
struct Fill {
    enum class Kind { None, Solid, LinearGradient, RadialGradient };
    Kind kind = Kind::None;
    QColor colour;
    QGradientStops stops;  // gradients: positions 0..1
    QPointF start, end;    // linear: from start to end; radial: centre and a point on the rim

    static Fill solid(QColor c) { return {.kind = Kind::Solid, .colour = c}; }
    static Fill linear(QPointF from, QPointF to, QGradientStops stops) {
        return {.kind = Kind::LinearGradient, .stops = std::move(stops), .start = from, .end = to};
    }
    static Fill radial(QPointF centre, double radius, QGradientStops stops) {
        return {.kind = Kind::RadialGradient,
                .stops = std::move(stops),
                .start = centre,
                .end = centre + QPointF(radius, 0)};
    }
};

struct Stroke {
    QColor colour;
    double width = 0;  // 0: no outline
};

// The drawing a clip holds under its children: shapes and pictures in the
// clip's own coordinates, painted in the order they were added.
class Graphics {
public:
    struct Shape {
        QPainterPath path;
        Fill fill;
        Stroke stroke;
        bool isRect = false;  // an axis-aligned rectangle: its edges snap to whole device pixels
    };
    struct Picture {
        QImage image;   // shared, not copied: many clips show one decoded image
        QRectF target;  // where it lies, in the clip's coordinates
        bool smooth = true;
    };
    struct Item {
        enum class Kind { Shape, Picture } kind;
        Shape shape;
        Picture picture;
    };

    void clear();
    bool isEmpty() const { return items_.empty(); }

    void rect(const QRectF& r, const Fill& fill, const Stroke& stroke = {});
    void roundedRect(const QRectF& r, double radius, const Fill& fill, const Stroke& stroke = {});
    void ellipse(const QRectF& r, const Fill& fill, const Stroke& stroke = {});
    void path(const QPainterPath& p, const Fill& fill, const Stroke& stroke = {});
    // A picture at its natural size with its top-left corner at `topLeft`.
    void image(const QImage& image, QPointF topLeft = {}, bool smooth = true);
    // A picture stretched into `target`.
    void image(const QImage& image, const QRectF& target, bool smooth = true);

    const std::vector<Item>& items() const { return items_; }
    QRectF bounds() const;
    bool contains(QPointF p) const;  // shapes by their outline, pictures by their rectangle

    // Set by the owning clip so that a change repaints it.
    void setChangeHook(std::function<void()> hook) { changed_ = std::move(hook); }

private:
    void add(Item item);
    std::vector<Item> items_;
    std::function<void()> changed_;
};

}  // namespace vellane::stage
