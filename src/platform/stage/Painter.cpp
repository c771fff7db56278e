#include "Painter.h"

#include "Clip.h"
#include "TextField.h"

#include <QTextLayout>

#include <cmath>

namespace vellane::stage {

namespace {

constexpr double kEps = 1e-9;
// Containers with this many children paint from a flat list.
constexpr std::size_t kFlatFrom = 16;

bool axisAligned(const QTransform& m) {
    return (std::abs(m.m12()) < kEps && std::abs(m.m21()) < kEps) ||
           (std::abs(m.m11()) < kEps && std::abs(m.m22()) < kEps);
}

// A device rectangle whose edges are each rounded to the nearest pixel. An
// edge half way between two pixels is common (a square of 27 pixels centred on
// its point); the tiny error of one road through the transforms must not send
// it one way in a cell's bitmap and the other way beside it.
int nearest(double v) {
    return static_cast<int>(std::floor(v + 0.5 + 1e-7));
}

QRect snapped(const QRectF& r) {
    const int l = nearest(r.left()), t = nearest(r.top()), rr = nearest(r.right()), b = nearest(r.bottom());
    return QRect(l, t, rr - l, b - t);
}

// Where an aligned picture lands. Small ones snap each edge, so that tiles
// side by side meet without a seam. One at least as large as the window (a
// backdrop, the fog) has no neighbours to meet; snapped edges would make its
// size change by a pixel as it moves, and each size is a new device-sized
// sprite scaled afresh, so it keeps the size that its scale gives.
QRect sized(const QRectF& r, double viewportArea) {
    if (r.width() * r.height() < viewportArea) return snapped(r);
    return QRect(nearest(r.left()), nearest(r.top()), nearest(r.width()), nearest(r.height()));
}

QImage applyColour(QImage img, const ColorTransform& ct) {
    if (ct.isIdentity()) return img;
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            if (qAlpha(px) == 0 && ct.alphaOffset <= 0) continue;
            const QColor c = ct.apply(QColor::fromRgba(px));
            line[x] = c.rgba();
        }
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QBrush brushOf(const Fill& fill, const ColorTransform& ct) {
    auto stops = [&] {
        QGradientStops out = fill.stops;
        for (auto& s : out) s.second = ct.apply(s.second);
        return out;
    };
    switch (fill.kind) {
        case Fill::Kind::None:
            return Qt::NoBrush;
        case Fill::Kind::Solid:
            return QBrush(ct.apply(fill.colour));
        case Fill::Kind::LinearGradient: {
            QLinearGradient g(fill.start, fill.end);
            g.setStops(stops());
            return QBrush(g);
        }
        case Fill::Kind::RadialGradient: {
            QRadialGradient g(fill.start, QLineF(fill.start, fill.end).length());
            g.setStops(stops());
            return QBrush(g);
        }
    }
    return Qt::NoBrush;
}

// Whether an object paints at most one item, so that multiply can be applied
// to that item directly instead of through a layer.
int countItems(const DisplayObject& o, int limit) {
    const auto* clip = dynamic_cast<const Clip*>(&o);
    if (!clip) return 1;  // a text field
    int n = static_cast<int>(clip->graphics().items().size());
    for (const auto& c : clip->children()) {
        if (n >= limit) break;
        if (c->visible() && c->alpha() > 0 && clip->childOnFrame(*c)) n += countItems(*c, limit - n);
    }
    return n;
}

}  // namespace

Painter::Painter(QPainter& painter, QRect viewport, const QTransform& stageToDevice, SpriteCache& cache,
                 QRect area)
    : p_(painter),
      viewport_(viewport),
      area_(area.isEmpty() ? viewport : area & viewport),
      areaF_(area_),
      stageToDevice_(stageToDevice),
      cache_(cache) {
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    deviceToWorld_ = QTransform::fromScale(1 / dpr, 1 / dpr);
    p_.setRenderHint(QPainter::Antialiasing, false);
    antialiased_ = false;
    // Sprites land 1:1 on pixels; smoothing would only cost the raster
    // engine its fast blits.
    p_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    opacity_ = p_.opacity();
    mode_ = p_.compositionMode();
}

void Painter::setWorld(const QTransform& toDevice) {
    setWorldExactly(toDevice * deviceToWorld_);
}

// The painter's state is set only when it changes: every change costs the
// raster engine a re-evaluation of its fast paths.
void Painter::setWorldExactly(const QTransform& world) {
    if (worldKnown_ && world == world_) return;
    world_ = world;
    worldKnown_ = true;
    p_.setWorldTransform(world);
}

// Shapes and text are drawn antialiased; sprites are blitted without, which
// keeps the raster engine on its fast path for them.
void Painter::setAntialiased(bool on) {
    if (on == antialiased_) return;
    antialiased_ = on;
    p_.setRenderHint(QPainter::Antialiasing, on);
}

void Painter::setBlend(double opacity, QPainter::CompositionMode mode) {
    if (opacity != opacity_) {
        opacity_ = opacity;
        p_.setOpacity(opacity);
    }
    if (mode != mode_) {
        mode_ = mode;
        p_.setCompositionMode(mode);
    }
}

QRectF Affine::mapRect(const QRectF& r) const {
    const double x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
    if (b == 0 && c == 0) {
        double l = a * x0 + tx, rr = a * x1 + tx, t = d * y0 + ty, bb = d * y1 + ty;
        if (l > rr) std::swap(l, rr);
        if (t > bb) std::swap(t, bb);
        return QRectF(l, t, rr - l, bb - t);
    }
    const double xs[4] = {a * x0 + c * y0, a * x1 + c * y0, a * x0 + c * y1, a * x1 + c * y1};
    const double ys[4] = {b * x0 + d * y0, b * x1 + d * y0, b * x0 + d * y1, b * x1 + d * y1};
    const auto [minX, maxX] = std::minmax({xs[0], xs[1], xs[2], xs[3]});
    const auto [minY, maxY] = std::minmax({ys[0], ys[1], ys[2], ys[3]});
    return QRectF(minX + tx, minY + ty, maxX - minX, maxY - minY);
}

bool Affine::axisAligned() const {
    return (std::abs(b) < kEps && std::abs(c) < kEps) || (std::abs(a) < kEps && std::abs(d) < kEps);
}

void Painter::paintObject(const DisplayObject& o, const QTransform& parentToDevice, double alpha,
                          const ColorTransform& ct, QPainter::CompositionMode mode) {
    paint(o, Affine::of(parentToDevice), alpha, ct, mode);
}

void Painter::paintContent(const DisplayObject& o, const QTransform& toDevice, double alpha,
                           const ColorTransform& ct, QPainter::CompositionMode mode) {
    paintInside(o, Affine::of(toDevice), alpha, ct, mode);
}

void Painter::paint(const DisplayObject& o, const Affine& parentToDevice, double alpha,
                    const ColorTransform& ct, QPainter::CompositionMode mode) {
    if (!o.visible_ || o.isMask_) return;
    const double a = alpha * o.alpha_;
    if (a <= 0) return;
    const Affine toDevice = ownAffine(o).then(parentToDevice);
    const QRectF deviceBounds = toDevice.mapRect(o.localBounds()).adjusted(-1, -1, 1, 1);
    // Turned sprites reach a pixel or two past the bounds.
    if (!deviceBounds.adjusted(-2, -2, 2, 2).intersects(areaF_)) return;
    const bool plain =
        o.colour_.isIdentity() && o.blend_ == BlendMode::Normal && !o.mask_ && !o.cacheAsBitmap_;
    if (plain) return paintInside(o, toDevice, a, ct, mode);

    const ColorTransform colour = o.colour_.isIdentity() ? ct : ct.after(o.colour_);
    if (o.blend_ == BlendMode::Multiply) mode = QPainter::CompositionMode_Multiply;
    const bool multiplyGroup = o.blend_ == BlendMode::Multiply && countItems(o, 2) > 1;
    const bool group = o.mask_ || multiplyGroup || (o.blend_ == BlendMode::Layer && a < 1);
    if (o.cacheAsBitmap_ && !o.mask_) return paintCached(o, toDevice.toQt(), deviceBounds, a, colour, mode);
    if (group) {
        // The whole group, as in a whole frame: what its pictures look like
        // depends on the size of the layer.
        const QRect area = deviceBounds.toAlignedRect() & viewport_;
        if (!area.isEmpty()) paintLayer(o, toDevice.toQt(), area, a, colour, parentToDevice.toQt());
        return;
    }
    // Faded in: the layer of the fade is no longer needed.
    if (o.paintCache_ && !o.paintCache_->layer.isNull()) {
        o.paintCache_->layer = QImage();
        o.paintCache_->layerValid = false;
    }
    paintInside(o, toDevice, a, colour, mode);
}

Affine Painter::ownAffine(const DisplayObject& o) {
    return {o.cos_ * o.scaleX_, o.sin_ * o.scaleX_, -o.sin_ * o.scaleY_, o.cos_ * o.scaleY_, o.x_, o.y_};
}

// A clip that only places its drawing and children: nothing of its own to
// compose, so its pictures can join its container's flat list.
bool Painter::isPlain(const DisplayObject& o) {
    if (o.isTextField_) return false;
    const auto& clip = static_cast<const Clip&>(o);
    return o.blend_ == BlendMode::Normal && o.colour_.isIdentity() && !o.mask_ && !o.cacheAsBitmap_ &&
           clip.spans_.empty();
}

void Painter::buildFlat(const Clip& clip, const Affine& toContainer, double alpha,
                        std::vector<FlatEntry>& out) {
    for (const auto& child : clip.children_) {
        const DisplayObject& c = *child;
        if (!c.visible_ || c.isMask_ || c.alpha_ <= 0) continue;
        // A large plain container keeps its own list: a change inside it
        // then rebuilds only that list, and the whole of it is culled at once.
        if (!isPlain(c) || static_cast<const Clip&>(c).children_.size() >= kFlatFrom) {
            out.push_back(
                {.kind = FlatEntry::Kind::Node, .toContainer = toContainer, .alpha = alpha, .node = &c});
            continue;
        }
        const auto& sub = static_cast<const Clip&>(c);
        const Affine place = ownAffine(c).then(toContainer);
        const double a = alpha * c.alpha_;
        for (const auto& item : sub.graphics_.items()) {
            if (item.kind == Graphics::Item::Kind::Picture)
                out.push_back({.kind = FlatEntry::Kind::Picture,
                               .toContainer = place,
                               .alpha = a,
                               .picture = &item.picture});
            else
                out.push_back(
                    {.kind = FlatEntry::Kind::Shape, .toContainer = place, .alpha = a, .shape = &item.shape});
        }
        buildFlat(sub, place, a, out);
    }
}

void Painter::paintFlat(const Clip& clip, const Affine& toDevice, double alpha, const ColorTransform& ct,
                        QPainter::CompositionMode mode) {
    if (!clip.paintCache_) clip.paintCache_ = std::make_unique<DisplayObject::PaintCache>();
    auto& cache = *clip.paintCache_;
    if (!cache.flatValid) {
        cache.flat.clear();
        buildFlat(clip, Affine{}, 1.0, cache.flat);
        cache.flatValid = true;
    }
    for (auto& e : cache.flat) {
        const Affine place = e.toContainer.then(toDevice);
        switch (e.kind) {
            case FlatEntry::Kind::Picture:
                drawPicture(*e.picture, place, alpha * e.alpha, ct, mode, &e.memo);
                break;
            case FlatEntry::Kind::Shape: {
                // Culled here: a shape has no object of its own that was culled.
                const double half = e.shape->stroke.width / 2 + 1;
                const QRectF r =
                    place.mapRect(e.shape->path.boundingRect().adjusted(-half, -half, half, half));
                if (r.intersects(areaF_)) drawShape(*e.shape, place.toQt(), alpha * e.alpha, ct, mode);
                break;
            }
            case FlatEntry::Kind::Node:
                paint(*e.node, place, alpha * e.alpha, ct, mode);
                break;
        }
    }
}

void Painter::paintInside(const DisplayObject& o, const Affine& toDevice, double alpha,
                          const ColorTransform& ct, QPainter::CompositionMode mode) {
    if (o.isTextField_) return drawText(static_cast<const TextField&>(o), toDevice.toQt(), alpha, ct, mode);
    const auto& clip = static_cast<const Clip&>(o);
    for (const auto& item : clip.graphics_.items()) {
        if (item.kind == Graphics::Item::Kind::Picture)
            drawPicture(item.picture, toDevice, alpha, ct, mode);
        else
            drawShape(item.shape, toDevice.toQt(), alpha, ct, mode);
    }
    const bool framed = !clip.spans_.empty();
    if (!framed && clip.children_.size() >= kFlatFrom) return paintFlat(clip, toDevice, alpha, ct, mode);
    for (const auto& child : clip.children_) {
        if (framed && !clip.childOnFrame(*child)) continue;
        paint(*child, toDevice, alpha, ct, mode);
    }
}

void Painter::paintLayer(const DisplayObject& o, const QTransform& toDevice, const QRect& area, double alpha,
                         const ColorTransform& ct, const QTransform& parentToDevice) {
    if (!o.mask_ && o.blend_ == BlendMode::Layer) return paintFade(o, toDevice, area, alpha, ct);
    auto lease = cache_.layers().take(area.size());
    QImage& layer = lease.image();
    const QTransform shift = QTransform::fromTranslate(-area.x(), -area.y());
    {
        QPainter lp(&layer);
        Painter sub(lp, QRect(QPoint(0, 0), area.size()), stageToDevice_ * shift, cache_);
        sub.paintContent(o, toDevice * shift, 1.0, ct);
        if (o.mask_) {
            auto mask = cache_.layers().take(area.size());
            paintMask(*o.mask_, parentToDevice, area, mask.image());
            lp.setWorldTransform(QTransform());
            lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            lp.drawImage(0, 0, mask.image());
        }
    }
    setWorldExactly(deviceToWorld_);
    setBlend(alpha, o.blend_ == BlendMode::Multiply ? QPainter::CompositionMode_Multiply
                                                    : QPainter::CompositionMode_SourceOver);
    p_.drawImage(area.topLeft(), layer);
}

// A fading group: composed once for as long as nothing inside it, its
// place and its colour change, and blended at each frame's alpha.
void Painter::paintFade(const DisplayObject& o, const QTransform& toDevice, const QRect& area, double alpha,
                        const ColorTransform& ct) {
    if (!o.paintCache_) o.paintCache_ = std::make_unique<DisplayObject::PaintCache>();
    auto& cache = *o.paintCache_;
    std::int32_t colour[8];
    SpriteCache::quantise(ct, colour);
    const bool fits = cache.layerValid && cache.layerToDevice == toDevice && cache.layerArea == area &&
                      std::equal(colour, colour + 8, cache.layerColour);
    if (!fits) {
        if (cache.layer.size() != area.size())
            cache.layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        cache.layer.fill(Qt::transparent);
        const QTransform shift = QTransform::fromTranslate(-area.x(), -area.y());
        QPainter lp(&cache.layer);
        Painter sub(lp, QRect(QPoint(0, 0), area.size()), stageToDevice_ * shift, cache_);
        sub.paintContent(o, toDevice * shift, 1.0, ct);
        cache.layerToDevice = toDevice;
        cache.layerArea = area;
        std::copy(colour, colour + 8, cache.layerColour);
        cache.layerValid = true;
    }
    setWorldExactly(deviceToWorld_);
    setBlend(alpha, QPainter::CompositionMode_SourceOver);
    p_.drawImage(area.topLeft(), cache.layer);
}

void Painter::paintMask(const DisplayObject& mask, const QTransform& parentToDevice, const QRect& area,
                        QImage& img) {
    // A mask in the tree is placed by its own place there; a loose one sits
    // in the masked object's parent.
    const QTransform maskParent =
        mask.parent_ ? mask.parent_->globalTransform() * stageToDevice_ : parentToDevice;
    const QTransform shift = QTransform::fromTranslate(-area.x(), -area.y());
    QPainter mp(&img);
    Painter sub(mp, QRect(QPoint(0, 0), area.size()), stageToDevice_ * shift, cache_);
    const QTransform toDevice = mask.transform() * maskParent * shift;
    sub.paintContent(mask, toDevice, mask.alpha_, {});
}

void Painter::paintCached(const DisplayObject& o, const QTransform& toDevice, const QRectF& deviceBounds,
                          double alpha, const ColorTransform& ct, QPainter::CompositionMode mode) {
    if (!o.paintCache_) o.paintCache_ = std::make_unique<DisplayObject::PaintCache>();
    auto& cache = *o.paintCache_;
    // The picture is made at the origin's own fraction of a pixel, so that
    // its edges round exactly as a neighbour painted directly rounds them.
    const QPointF origin(toDevice.dx(), toDevice.dy());
    const QPoint whole(static_cast<int>(std::floor(origin.x())), static_cast<int>(std::floor(origin.y())));
    const QPointF fraction = origin - QPointF(whole);
    const QTransform linear(toDevice.m11(), toDevice.m12(), toDevice.m21(), toDevice.m22(), 0, 0);
    std::int32_t colour[8];
    SpriteCache::quantise(ct, colour);
    // What must show now, relative to the origin.
    const QRect needed = (deviceBounds.toAlignedRect() & viewport_).translated(-whole);
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    const bool fits = cache.valid && !cache.bitmap.isNull() && cache.linear == linear &&
                      near(cache.fraction.x(), fraction.x()) && near(cache.fraction.y(), fraction.y()) &&
                      std::equal(colour, colour + 8, cache.colour) && cache.area.contains(needed);
    if (!fits) {
        // Cover some room around the viewport, so that a pan reuses the picture.
        const QRect room = viewport_.adjusted(-viewport_.width() / 2, -viewport_.height() / 2,
                                              viewport_.width() / 2, viewport_.height() / 2);
        cache.area = (deviceBounds.toAlignedRect() & room).translated(-whole);
        cache.linear = linear;
        cache.fraction = fraction;
        std::copy(colour, colour + 8, cache.colour);
        cache.bitmap = QImage(cache.area.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        cache.bitmap.fill(Qt::transparent);
        QPainter cp(&cache.bitmap);
        const QPoint corner = whole + cache.area.topLeft();  // the bitmap's first pixel on the device
        const QTransform toBitmap = toDevice * QTransform::fromTranslate(-corner.x(), -corner.y());
        Painter sub(cp, QRect(QPoint(0, 0), cache.area.size()),
                    stageToDevice_ * QTransform::fromTranslate(-corner.x(), -corner.y()), cache_);
        sub.paintContent(o, toBitmap, 1.0, ct);
        cache.valid = true;
    }
    setWorldExactly(deviceToWorld_);
    setBlend(alpha, mode);
    p_.drawImage(whole + cache.area.topLeft(), cache.bitmap);
}

void Painter::drawPicture(const Graphics::Picture& pic, const Affine& toDevice, double alpha,
                          const ColorTransform& ct, QPainter::CompositionMode mode, SpriteMemo* memo) {
    const QImage& src = pic.image;
    if (src.isNull() || pic.target.isEmpty()) return;
    setAntialiased(false);
    // Source pixels to device pixels.
    const Affine fromPixels = Affine{pic.target.width() / src.width(),
                                     0,
                                     0,
                                     pic.target.height() / src.height(),
                                     pic.target.x(),
                                     pic.target.y()}
                                  .then(toDevice);
    const QRectF deviceRect = fromPixels.mapRect(QRectF(0, 0, src.width(), src.height()));
    if (!deviceRect.adjusted(-2, -2, 2, 2).intersects(areaF_)) return;

    const bool aligned = fromPixels.axisAligned();
    const double viewportArea = static_cast<double>(viewport_.width()) * viewport_.height();
    const QRect target = aligned ? sized(deviceRect, viewportArea) : deviceRect.toAlignedRect();
    if (target.isEmpty()) return;
    // A picture far larger than the window is drawn through the painter
    // rather than kept whole at device size.
    if (static_cast<double>(target.width()) * target.height() > 4 * viewportArea) {
        setWorld(fromPixels.toQt());
        setBlend(alpha, mode);
        p_.setRenderHint(QPainter::SmoothPixmapTransform, pic.smooth && smooth_);
        p_.drawImage(QPointF(0, 0), ct.isIdentity() ? src : applyColour(src, ct));
        p_.setRenderHint(QPainter::SmoothPixmapTransform, false);
        return;
    }

    SpriteCache::Key key{
        .image = src.cacheKey(), .width = target.width(), .height = target.height(), .smooth = pic.smooth};
    // Only the direction of the linear part matters for an aligned sprite; its size is the snapped one.
    auto sign = [](double v) { return v > kEps ? 1 : (v < -kEps ? -1 : 0); };
    if (aligned) {
        key.m[0] = sign(fromPixels.a);
        key.m[1] = sign(fromPixels.b);
        key.m[2] = sign(fromPixels.c);
        key.m[3] = sign(fromPixels.d);
    } else {
        key.m[0] = static_cast<std::int32_t>(std::lround(fromPixels.a * 4096));
        key.m[1] = static_cast<std::int32_t>(std::lround(fromPixels.b * 4096));
        key.m[2] = static_cast<std::int32_t>(std::lround(fromPixels.c * 4096));
        key.m[3] = static_cast<std::int32_t>(std::lround(fromPixels.d * 4096));
    }
    SpriteCache::quantise(ct, key.colour);
    const Qt::TransformationMode quality = key.smooth ? Qt::SmoothTransformation : Qt::FastTransformation;
    auto make = [&] {
        const QTransform linear(fromPixels.a, fromPixels.b, fromPixels.c, fromPixels.d, 0, 0);
        QImage out;
        if (aligned) {
            // Turn and mirror exactly, then scale to the snapped size.
            const QTransform direction(key.m[0], key.m[1], key.m[2], key.m[3], 0, 0);
            const QImage turned = direction.isIdentity() ? src : src.transformed(direction);
            out = turned.size() == target.size()
                      ? turned
                      : turned.scaled(target.size(), Qt::IgnoreAspectRatio, quality);
        } else {
            out = src.transformed(linear, quality);
        }
        out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return applyColour(std::move(out), ct);
    };
    const QImage* sprite = nullptr;
    if (memo && memo->known && memo->key == key) {
        sprite = &memo->sprite;
    } else {
        sprite = &cache_.get(key, make);
        if (memo) *memo = {.key = key, .sprite = *sprite, .known = true};
    }
    setWorldExactly(deviceToWorld_);
    setBlend(alpha, mode);
    p_.drawImage(target.topLeft(), *sprite);
}

void Painter::drawShape(const Graphics::Shape& shape, const QTransform& toDevice, double alpha,
                        const ColorTransform& ct, QPainter::CompositionMode mode) {
    setBlend(alpha, mode);
    setAntialiased(true);
    QBrush brush = brushOf(shape.fill, ct);
    if (shape.isRect && shape.stroke.width <= 0 && axisAligned(toDevice)) {
        const QRect r = snapped(toDevice.mapRect(shape.path.boundingRect()));
        if (!r.isEmpty()) {
            setWorldExactly(deviceToWorld_);
            brush.setTransform(toDevice);
            p_.fillRect(r, brush);
        }
    } else {
        setWorld(toDevice);
        p_.setPen(shape.stroke.width > 0 ? QPen(ct.apply(shape.stroke.colour), shape.stroke.width)
                                         : QPen(Qt::NoPen));
        p_.setBrush(brush);
        p_.drawPath(shape.path);
    }
}

void Painter::drawText(const TextField& t, const QTransform& toDevice, double alpha, const ColorTransform& ct,
                       QPainter::CompositionMode mode) {
    setWorld(toDevice);
    setBlend(alpha, mode);
    setAntialiased(true);
    const QRectF box = t.localBounds();
    if (t.background()) p_.fillRect(box, ct.apply(*t.background()));
    if (t.border()) {
        p_.setPen(QPen(ct.apply(*t.border()), 1));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p_.save();
    p_.setClipRect(box, Qt::IntersectClip);  // within what the frame repaints
    const QTextLayout& layout = t.layout();
    QList<QTextLayout::FormatRange> ranges;
    const bool editing = t.hasFocus();
    if (editing && t.selectionBegin() != t.selectionEnd()) {
        QTextLayout::FormatRange sel;
        const int shiftAfter = t.preedit().isEmpty() ? 0 : static_cast<int>(t.preedit().size());
        sel.start = t.selectionBegin() + (t.selectionBegin() >= t.caretIndex() ? shiftAfter : 0);
        sel.length = t.selectionEnd() - t.selectionBegin();
        sel.format.setBackground(ct.apply(QColor(0x8c, 0x2a, 0x1e, 200)));
        sel.format.setForeground(ct.apply(QColor(0xf6, 0xea, 0xd0)));
        ranges.append(sel);
    }
    if (!t.preedit().isEmpty()) {
        QTextLayout::FormatRange pre;
        pre.start = t.caretIndex();
        pre.length = static_cast<int>(t.preedit().size());
        pre.format.setFontUnderline(true);
        ranges.append(pre);
    }
    p_.setPen(ct.apply(t.format().colour));
    layout.draw(&p_, t.textOrigin(), ranges);
    if (editing && t.type() == TextField::Type::Input) {
        const QRectF caret = t.caretRect();
        p_.fillRect(QRectF(caret.x(), caret.y(), std::max(1.0, t.format().size / 14), caret.height()),
                    ct.apply(t.format().colour));
    }
    p_.restore();
}

}  // namespace vellane::stage
