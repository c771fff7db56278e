/*
 * Builds the numbered segments of both rulers and keeps them in step with the map as it pans.
 * rebuild() lays out fresh segments and drops the reference, setReference() notes where the strips
 * stand, and follow() then moves the strips and recycles segments for each 100 units travelled.
 * The child order of a segment clip is also its marker order, and the recycling relies on that to
 * find the next number at either end. The gears are separate: they step from positions passed to
 * moveRulerGears().
 */
#include "maps/rulers/MapRulers.h"

#include "platform/stage/ClipLibrary.h"

#include <cmath>
#include <cstdlib>

namespace vellane::maps {

using stage::Clip;
using stage::ClipPtr;

namespace {

constexpr int kGearFrames = 18;

// Attached to each segment clip, so that recycling can read a number back from the segment at the
// end of the row.
struct SegmentData {
    int marker = 0;
};

// The sign is dropped here, and the callers add a "Minus" glyph where their reading direction
// needs it.
std::vector<std::string> digitsOf(int n) {
    std::vector<std::string> out;
    for (char c : std::to_string(std::abs(n))) out.emplace_back(1, c);
    return out;
}

// Halves round up, also below zero: 150 gives 200 and -150 gives -100.
double roundedToHundred(double v) {
    return std::floor(v / 100 + 0.5) * 100;
}

// A label of engraved glyphs laid out along one axis.
ClipPtr makeLabel(const std::vector<std::string>& glyphs, const std::string& prefix, bool across) {
    auto label = Clip::make("label");
    // `at` is the running edge: each glyph starts where the one before it ended, so glyphs of
    // different sizes do not overlap.
    double at = 0;
    for (const auto& g : glyphs) {
        auto glyph = stage::ClipLibrary::make(prefix + g);
        if (across) {
            glyph->setX(at);
            at += glyph->width();
        } else {
            glyph->setY(at);
            at += glyph->height();
        }
        label->addChild(glyph);
    }
    // The label and its glyphs take no mouse events of their own.
    label->setMouseEnabled(false);
    label->setMouseChildren(false);
    return label;
}

}  // namespace

std::vector<int> rulerMarkers(int firstSquare, double span, int zoom) {
    std::vector<int> out;
    // One step is one square of 100 map units, and `zoom` must not be 0. From -200 over a span of
    // 500 at zoom 2, the squares are -2 to 2 and the markers kept are -2, 0 and 2.
    for (int i = 0; i < span / 100; ++i) {
        const int marker = (firstSquare + 100 * i) / 100;
        if (marker % zoom == 0) out.push_back(marker);
    }
    return out;
}

std::vector<std::string> horizontalGlyphs(int marker) {
    if (marker == 0) return {"Triangle"};
    auto out = digitsOf(marker);
    if (marker < 0) out.insert(out.begin(), "Minus");
    return out;
}

std::vector<std::string> verticalGlyphs(int marker) {
    const int shown = -marker;  // numbers grow upwards
    if (shown == 0) return {"Triangle"};
    auto digits = digitsOf(shown);
    // Glyphs are laid out downwards, so reversed digits read from the bottom up. Marker -12 shows
    // 12 as "2", "1"; marker 12 shows -12 as "2", "1", "Minus", with the sign at the bottom end.
    std::vector<std::string> out(digits.rbegin(), digits.rend());
    if (shown < 0) out.emplace_back("Minus");
    return out;
}

int gearFrameAfter(int frame, int step) {
    // Only the sign of `step` matters. Forward from 18 gives 1, back from 1 gives 18, and 0 keeps
    // the frame.
    if (step > 0) return frame >= kGearFrames ? 1 : frame + 1;
    if (step < 0) return frame <= 1 ? kGearFrames : frame - 1;
    return frame;
}

MapRulers::MapRulers(const ClipPtr& hRuler, const ClipPtr& vRuler, ClipPtr gears)
    : hStrip_(hRuler->child("hRuler")), vStrip_(vRuler->child("vRuler")), gears_(std::move(gears)) {}

void MapRulers::rebuild(double width, double height, QPointF stripPos, int zoom, MapPoint firstSquare) {
    zoom_ = zoom;
    // The old reference belongs to the former strip position. Without one, the two check methods
    // do nothing until setReference() is called.
    unsetReference();
    hStrip_->removeChildren();
    vStrip_->removeChildren();
    hSegs_ = Clip::make("rulerSegmentsH");
    vSegs_ = Clip::make("rulerSegmentsV");
    hStrip_->addChild(hSegs_);
    vStrip_->addChild(vSegs_);
    hStrip_->setX(stripPos.x());
    vStrip_->setY(stripPos.y());
    // Passing the current child count as the index appends, which leaves the markers ascending
    // from the first child to the last.
    for (int m : rulerMarkers(firstSquare.x, width, zoom)) addHSeg(m, hSegs_->numChildren());
    for (int m : rulerMarkers(firstSquare.y, height, zoom)) addVSeg(m, vSegs_->numChildren());
}

int MapRulers::markerOf(const stage::DisplayObject& segment) {
    const auto* d = segment.findData<SegmentData>();
    // A segment without attached data counts as marker 0.
    return d ? d->marker : 0;
}

void MapRulers::addHSeg(int marker, int index) {
    auto seg = stage::ClipLibrary::make("RulerSegmentH");
    // Neighbouring markers differ by `zoom_`, so segments always stand 100 units apart: at zoom 2,
    // markers 4 and 6 sit at 200 and 300. The recycling step of 100 depends on this spacing.
    seg->setX(marker * 100.0 / zoom_);
    seg->data<SegmentData>().marker = marker;
    auto label = makeLabel(horizontalGlyphs(marker), "Engrave_h", true);
    // The origin's triangle points into the ruler's edge; figures sit below it.
    if (marker == 0)
        label->childAt(0)->setY(-9);
    else
        label->setY(6);
    // Half the width to the left centres the label on its segment. This has to wait until the
    // glyphs are in place.
    label->setX(-label->width() / 2);
    seg->addChild(label);
    hSegs_->addChildAt(seg, index);
}

void MapRulers::addVSeg(int marker, int index) {
    auto seg = stage::ClipLibrary::make("RulerSegmentV");
    seg->setY(marker * 100.0 / zoom_);
    seg->data<SegmentData>().marker = marker;
    auto label = makeLabel(verticalGlyphs(marker), "Engrave_v", false);
    if (marker == 0)
        label->childAt(0)->setX(-9);
    else
        label->setX(5);
    // Here the label is centred by its height, since its glyphs are stacked.
    label->setY(-label->height() / 2);
    seg->addChild(label);
    vSegs_->addChildAt(seg, index);
}

void MapRulers::setReference() {
    // A reference already set is kept, so calling this again while the strips move does not lose
    // the distance travelled. Rounding puts the recycling points on multiples of 100.
    if (!prevHRX_) prevHRX_ = roundedToHundred(hStrip_->x());
    if (!prevVRY_) prevVRY_ = roundedToHundred(vStrip_->y());
}

void MapRulers::unsetReference() {
    prevHRX_.reset();
    prevVRY_.reset();
}

void MapRulers::follow(QPointF contentPos) {
    hStrip_->setX(contentPos.x());
    vStrip_->setY(contentPos.y());
    checkXRuler();
    checkYRuler();
}

void MapRulers::checkXRuler() {
    if (!prevHRX_ || !hSegs_ || hSegs_->numChildren() == 0) return;
    // One move can cover several segments, so the loop goes on until the strip is less than 100
    // from the reference. With a reference of 200 and x at 430, it recycles twice and stops at
    // 400.
    for (;;) {
        const double x = hStrip_->x();
        if (x >= *prevHRX_ + 100) {
            *prevHRX_ += 100;
            // The marker is read before the removal, because with a single segment the first and
            // the last are the same clip. The count of segments stays the same.
            const int first = markerOf(*hSegs_->childAt(0));
            hSegs_->removeChildAt(hSegs_->numChildren() - 1);
            addHSeg(first - zoom_, 0);
        } else if (x <= *prevHRX_ - 100) {
            *prevHRX_ -= 100;
            const int last = markerOf(*hSegs_->childAt(hSegs_->numChildren() - 1));
            hSegs_->removeChildAt(0);
            addHSeg(last + zoom_, hSegs_->numChildren());
        } else {
            return;
        }
    }
}

void MapRulers::checkYRuler() {
    if (!prevVRY_ || !vSegs_ || vSegs_->numChildren() == 0) return;
    for (;;) {
        const double y = vStrip_->y();
        if (y >= *prevVRY_ + 100) {
            *prevVRY_ += 100;
            // The vertical strip works in the same way, with the first child as its top end.
            // Markers rise downwards here; only the label shows them negated.
            const int first = markerOf(*vSegs_->childAt(0));
            vSegs_->removeChildAt(vSegs_->numChildren() - 1);
            addVSeg(first - zoom_, 0);
        } else if (y <= *prevVRY_ - 100) {
            *prevVRY_ -= 100;
            const int last = markerOf(*vSegs_->childAt(vSegs_->numChildren() - 1));
            vSegs_->removeChildAt(0);
            addVSeg(last + zoom_, vSegs_->numChildren());
        } else {
            return;
        }
    }
}

void MapRulers::moveRulerGears(int hZ, int vZ) {
    // The dead zone grows with the zoom: at zoom 2 a gear turns only after more than 16 units.
    // However far the map went, one call moves a gear by at most one frame.
    const int g = kGearZGap * zoom_;
    auto hGear = gears_->child("hGear");
    auto vGear = gears_->child("vGear");
    if (hZ > hGearZ + g) {
        hGearZ = hZ;
        hGear->gotoAndStop(gearFrameAfter(hGear->currentFrame(), 1));
    } else if (hZ < hGearZ - g) {
        hGearZ = hZ;
        hGear->gotoAndStop(gearFrameAfter(hGear->currentFrame(), -1));
    }
    // The comparisons are swapped against those of the horizontal gear, so a falling vZ turns this
    // one forward.
    if (vZ < vGearZ - g) {
        vGearZ = vZ;
        vGear->gotoAndStop(gearFrameAfter(vGear->currentFrame(), 1));
    } else if (vZ > vGearZ + g) {
        vGearZ = vZ;
        vGear->gotoAndStop(gearFrameAfter(vGear->currentFrame(), -1));
    }
}

}  // namespace vellane::maps
