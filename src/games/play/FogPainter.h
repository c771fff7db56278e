#pragma once

// Paints the realistic fog overlay: one picture a little larger than the
// window, whatever the number and size of the circles. The darkening is
// multiplied over the map; every vision circle clears it toward its centre.
// A pan within the picture's margin only moves it; a fade, a new circle or a
// longer pan draws it again.

#include "games/FogOverlay.h"
#include "platform/stage/Clip.h"

#include <QImage>

#include <chrono>
#include <unordered_map>

namespace vellane::games {

class FogPainter {
public:
    // The picture is drawn at this fraction of the area's size and stretched:
    // the fog has no edges to keep sharp.
    static constexpr double kResolution = 0.25;
    // The picture reaches this fraction of the window beyond each edge.
    static constexpr double kMargin = 0.5;

    // `holder` is the stage's fog layer; the painter adds its own clip to it.
    FogPainter(const stage::ClipPtr& holder, const FogOverlay& overlay);

    // The application area in stage units.
    void setArea(QRectF area);
    // Once a frame: draws the picture again when something changed.
    void paint(std::chrono::steady_clock::time_point now);
    // Draws the picture now, whatever changed.
    void repaint(std::chrono::steady_clock::time_point now);

    const QImage& picture() const { return image_; }
    const stage::ClipPtr& clip() const { return clip_; }

private:
    double circleAlpha(const FogCircle& c, std::chrono::steady_clock::time_point now);
    // One circle's soft hole at a size in the picture's pixels, drawn once.
    const QImage& hole(int pixels);
    bool unchanged() const;
    QRectF region() const;

    const FogOverlay& overlay_;
    stage::ClipPtr holder_;  // the stage's fog layer, shown while the picture is
    stage::ClipPtr clip_;
    QRectF area_;
    QImage image_;
    struct Seen {
        std::chrono::steady_clock::time_point since;
        bool fadingIn = false, fadingOut = false;
    };
    std::unordered_map<std::uint64_t, Seen> seen_;
    // What the last picture showed.
    struct Last {
        bool shown = false, covered = false, coverFading = false;
        QPointF holder;  // where the holder stood when the picture was drawn
        double scale = 1;
        std::vector<std::uint64_t> serials;
        bool anyFading = false;
        QRectF area;
    } last_;
    std::chrono::steady_clock::time_point coverSince_;
    std::unordered_map<int, QImage> holes_;
};

}  // namespace vellane::games
