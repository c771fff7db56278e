#pragma once

// The rulers along the map's top and left edges number its squares and move
// with it; a segment that leaves one end comes back at the other with the
// next number. Two gears turn as the map pans. Off the map the rulers show a
// fixed scale.

#include "maps/view/MapWindow.h"
#include "platform/stage/Clip.h"

#include <optional>
#include <vector>

namespace vellane::maps {

// The markers (square numbers) a ruler shows from its first square over a
// span of map units: every zoom-th square.
std::vector<int> rulerMarkers(int firstSquare, double span, int zoom);

// The glyphs of a label, first to last as they are laid out: "Triangle",
// "Minus" or a digit. The vertical ruler shows the negated number, its
// glyphs from the bottom up.
std::vector<std::string> horizontalGlyphs(int marker);
std::vector<std::string> verticalGlyphs(int marker);

// The gear frames 1 to 18, stepped forward or back.
int gearFrameAfter(int frame, int step);

class MapRulers {
public:
    // `hRuler` and `vRuler` each hold an inner strip of their own name;
    // `gears` holds `hGear` and `vGear`.
    MapRulers(const stage::ClipPtr& hRuler, const stage::ClipPtr& vRuler, stage::ClipPtr gears);

    // New segments for the page: over `width` × `height` map units from the
    // first square, the strips at `stripPos` (stage units).
    void rebuild(double width, double height, QPointF stripPos, int zoom, MapPoint firstSquare);
    // The map moved: the strips follow its content and recycle segments.
    void follow(QPointF contentPos);
    // Recycling counts from the strips' place at the press on the map.
    void setReference();
    void unsetReference();

    void checkXRuler();
    void checkYRuler();
    // hZ, vZ: the content's position less half the area.
    void moveRulerGears(int hZ, int vZ);

    int hGearZ = 0;
    int vGearZ = 0;
    static constexpr int kGearZGap = 8;

    const stage::ClipPtr& hSegments() const { return hSegs_; }
    const stage::ClipPtr& vSegments() const { return vSegs_; }

private:
    void addHSeg(int marker, int index);
    void addVSeg(int marker, int index);
    static int markerOf(const stage::DisplayObject& segment);

    stage::ClipPtr hStrip_, vStrip_, gears_;
    stage::ClipPtr hSegs_, vSegs_;
    std::optional<double> prevHRX_, prevVRY_;
    int zoom_ = 1;
};

}  // namespace vellane::maps
