/*
 * Records shapes and pictures as a list of items, and answers where they lie and whether a point
 * hits one. Drawing calls end in add(), which calls the change hook once the list already holds
 * the new item.
 */
#include "Graphics.h"

namespace vellane::stage {

void Graphics::clear() {
    if (items_.empty()) return;
    items_.clear();
    if (changed_) changed_();
}

void Graphics::add(Item item) {
    items_.push_back(std::move(item));
    if (changed_) changed_();
}

void Graphics::rect(const QRectF& r, const Fill& fill, const Stroke& stroke) {
    QPainterPath p;
    // Goes to add() directly, since path() would leave isRect false.
    p.addRect(r);
    add({.kind = Item::Kind::Shape, .shape = {.path = p, .fill = fill, .stroke = stroke, .isRect = true}});
}

void Graphics::roundedRect(const QRectF& r, double radius, const Fill& fill, const Stroke& stroke) {
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    path(p, fill, stroke);
}

void Graphics::ellipse(const QRectF& r, const Fill& fill, const Stroke& stroke) {
    QPainterPath p;
    p.addEllipse(r);
    path(p, fill, stroke);
}

void Graphics::path(const QPainterPath& p, const Fill& fill, const Stroke& stroke) {
    add({.kind = Item::Kind::Shape, .shape = {.path = p, .fill = fill, .stroke = stroke}});
}

void Graphics::image(const QImage& image, QPointF topLeft, bool smooth) {
    // The size allows for the device pixel ratio: 200 by 100 pixels at ratio 2 cover 100 by 50
    // units.
    this->image(image, QRectF(topLeft, image.deviceIndependentSize()), smooth);
}

void Graphics::image(const QImage& image, const QRectF& target, bool smooth) {
    add({.kind = Item::Kind::Picture, .picture = {.image = image, .target = target, .smooth = smooth}});
}

QRectF Graphics::bounds() const {
    QRectF r;
    for (const auto& item : items_) {
        QRectF b;
        if (item.kind == Item::Kind::Picture) {
            b = item.picture.target;
        } else {
            b = item.shape.path.boundingRect();
            const double half = item.shape.stroke.width / 2;
            // A stroke is centred on its path, so a width of 4 adds 2 on each side.
            b.adjust(-half, -half, half, half);
        }
        r = r.isNull() ? b : r.united(b);
    }
    return r;
}

// Strokes and fills are ignored: a point on the outer half of a wide outline misses, and one
// inside an unfilled shape hits.
bool Graphics::contains(QPointF p) const {
    for (const auto& item : items_) {
        if (item.kind == Item::Kind::Picture ? item.picture.target.contains(p) : item.shape.path.contains(p))
            return true;
    }
    return false;
}

}  // namespace vellane::stage
