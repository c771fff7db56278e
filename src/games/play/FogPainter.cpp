/*
 * Draws the fog as one small picture stretched over the map, and decides each frame whether it can
 * be slid along or must be drawn again. paint compares the overlay with last_; if only a short pan
 * has happened it moves the clip, otherwise repaint fills the picture with darkness, cuts a soft
 * hole for each circle and lays the cover on top. repaint also records in last_ what it drew,
 * which the next comparison rests on. seen_ keeps when each circle's fade began, so a fade follows
 * the clock and not the number of frames.
 */
#include "games/play/FogPainter.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace vellane::games {

namespace {

const QColor kFog(12, 14, 24);
// A multiply by anything short of black leaves the light parts of the map
// faintly visible: what must be hidden is multiplied by black.
const QColor kHidden(0, 0, 0);

// The share of length gone by, clamped so that it can serve as an opacity: 250 ms into 1000 ms
// gives 0.25, and a late frame still gives 1.
double progress(std::chrono::steady_clock::time_point since, std::chrono::steady_clock::time_point now,
                std::chrono::milliseconds length) {
    const double t = std::chrono::duration<double, std::milli>(now - since).count() / double(length.count());
    return std::clamp(t, 0.0, 1.0);
}

}  // namespace

// The overlay is held by reference and must outlive the painter. A null holder is allowed: the
// clip then has no parent.
FogPainter::FogPainter(const stage::ClipPtr& holder, const FogOverlay& overlay)
    : overlay_(overlay), holder_(holder), clip_(stage::Clip::make("fogPicture")) {
    clip_->setMouseEnabled(false);
    clip_->setMouseChildren(false);
    clip_->setBlendMode(stage::BlendMode::Multiply);
    clip_->setVisible(false);
    if (holder) holder->addChild(clip_);
}

void FogPainter::setArea(QRectF area) {
    area_ = area;
}

double FogPainter::circleAlpha(const FogCircle& c, std::chrono::steady_clock::time_point now) {
    // The time is stored only when a serial is first met; later calls find the same entry, so the
    // fade goes on from its own start.
    auto [it, added] = seen_.try_emplace(c.serial, Seen{now, c.fadingIn, c.fadingOut});
    Seen& s = it->second;
    if (!added && c.fadingOut && !s.fadingOut) {
        // It began to fade out from whatever it showed.
        s.since = now;
        s.fadingOut = true;
    }
    if (s.fadingOut) return 1.0 - progress(s.since, now, FogOverlay::kFade);
    if (s.fadingIn) return progress(s.since, now, FogOverlay::kFade);
    return 1.0;
}

const QImage& FogPainter::hole(int pixels) {
    auto [it, added] = holes_.try_emplace(pixels);
    if (!added) return it->second;
    if (holes_.size() > 16) {
        // Zooms and radii come and go: keep the few in use.
        holes_.clear();
        // Clearing the map invalidated the iterator, so the entry is made again. It also ends
        // references returned earlier: use a hole before asking for the next.
        it = holes_.try_emplace(pixels).first;
    }
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = pixels / 2.0;
    QRadialGradient g(QPointF(r, r), r);
    // Only the alpha counts, as the share of fog removed: 255 clears the centre, while 235 at 55%
    // of the radius leaves about 8% of the fog.
    g.setColorAt(0, QColor(0, 0, 0, 255));
    g.setColorAt(0.55, QColor(0, 0, 0, 235));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(g);
    p.drawEllipse(QPointF(r, r), r, r);
    p.end();
    it->second = std::move(img);
    return it->second;
}

bool FogPainter::unchanged() const {
    if (last_.shown != overlay_.shown() || last_.covered != overlay_.covered() ||
        last_.coverFading != overlay_.coverFading() || last_.anyFading || last_.coverFading)
        return false;
    if (last_.scale != overlay_.holderScale() || last_.area != area_) return false;
    const QPointF moved = overlay_.holderPosition() - last_.holder;
    // With an area 1000 wide and a margin of 0.5, the picture still covers the window after a pan
    // of up to 500 units.
    if (std::abs(moved.x()) > area_.width() * kMargin || std::abs(moved.y()) > area_.height() * kMargin)
        return false;
    const auto& circles = overlay_.circles();
    if (circles.size() != last_.serials.size()) return false;
    for (std::size_t i = 0; i < circles.size(); ++i)
        if (circles[i].serial != last_.serials[i] || circles[i].fadingOut) return false;
    return true;
}

QRectF FogPainter::region() const {
    return area_.adjusted(-area_.width() * kMargin, -area_.height() * kMargin, area_.width() * kMargin,
                          area_.height() * kMargin);
}

void FogPainter::paint(std::chrono::steady_clock::time_point now) {
    if (!unchanged()) return repaint(now);
    // Only panned: the picture follows the map.
    const QPointF moved = overlay_.holderPosition() - last_.holder;
    clip_->setPosition(moved.x(), moved.y());
}

void FogPainter::repaint(std::chrono::steady_clock::time_point now) {
    // This empties serials and anyFading too, so it has to come before the loop that fills them.
    last_ = {.shown = overlay_.shown(),
             .covered = overlay_.covered(),
             .coverFading = overlay_.coverFading(),
             .holder = overlay_.holderPosition(),
             .scale = overlay_.holderScale(),
             .area = area_};
    if (!overlay_.shown() && !overlay_.covered()) {
        clip_->setVisible(false);
        if (holder_) holder_->setVisible(false);
        seen_.clear();
        return;
    }
    const QRectF drawn = region();
    // At least one pixel each way, because a painter cannot open on an empty image.
    const QSize size(std::max(1, int(drawn.width() * kResolution)),
                     std::max(1, int(drawn.height() * kResolution)));
    if (image_.size() != size) image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    const double alpha = overlay_.backgroundAlpha();
    QColor fog = alpha < 1 ? kFog : kHidden;
    fog.setAlphaF(alpha);
    // Multiplying by black of some opacity darkens exactly as laying that
    // black over the map does, and laying it is three times cheaper.
    clip_->setBlendMode(alpha < 1 ? stage::BlendMode::Multiply : stage::BlendMode::Normal);
    image_.fill(fog);
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // From the holder's map units to the picture's pixels.
    const double k = kResolution * overlay_.holderScale();
    // With the holder at x 100 and the region starting at -500, the origin lies at 600 × 0.25 =
    // 150 pixels.
    const QPointF origin = (overlay_.holderPosition() - drawn.topLeft()) * kResolution;
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    std::unordered_map<std::uint64_t, Seen> kept;
    for (const FogCircle& c : overlay_.circles()) {
        const double a = circleAlpha(c, now);
        kept[c.serial] = seen_[c.serial];
        // Noted before the skip below: a circle outside the picture must still count, or unchanged
        // would find a different number and redraw every frame.
        last_.serials.push_back(c.serial);
        last_.anyFading = last_.anyFading || (c.fadingIn && a < 1) || c.fadingOut;
        const double d = c.diameter * k;
        const QPointF centre = origin + QPointF(c.at.x, c.at.y) * k;
        const QRectF target(centre - QPointF(d / 2, d / 2), QSizeF(d, d));
        if (!target.intersects(bounds) || a <= 0) continue;
        p.setOpacity(a);
        p.drawImage(target, hole(std::max(2, int(std::lround(d)))));
    }
    // Circles that have left the overlay drop out here, so seen_ does not grow.
    seen_ = std::move(kept);
    // Only one painter may be open on an image, and the cover opens its own.
    p.end();
    if (overlay_.covered()) {
        // The cover hides the map while a zoom rebuilds it, then fades.
        if (!last_.coverFading) coverSince_ = now;
        const double a =
            overlay_.coverFading() ? 1.0 - progress(coverSince_, now, FogOverlay::kCoverFade) : 1.0;
        QPainter c(&image_);
        QColor cover = kHidden;
        cover.setAlphaF(a);
        c.setCompositionMode(QPainter::CompositionMode_SourceOver);
        c.fillRect(image_.rect(), cover);
    }
    clip_->graphics().clear();
    clip_->graphics().image(image_, drawn, true);
    // The region was measured from the present holder position, so the offset paint applies starts
    // again at zero.
    clip_->setPosition(0, 0);
    if (holder_) holder_->setVisible(true);
    clip_->setVisible(true);
}

}  // namespace vellane::games
