#pragma once

// The three zoom levels of the map view, 1 (100 %), 2 (50 %) and 4 (25 %),
// and the steps between them; 3 is never a level.

#include <QString>

namespace vellane::maps {

inline constexpr int kMaxZoomOut = 4;

// The level a zoom-in (out) button gives; the same level when there is
// nowhere to go.
int zoomedIn(int zoom);
int zoomedOut(int zoom);

// One wheel turn: towards the user (negative) zooms out, away zooms in.
int wheelStep(int newZoom, int delta);

// "100%", "50%", "25%".
QString zoomPercent(int zoom);

// The ring of the sextant stands at 45 degrees a level.
inline double zoomRingRotation(int zoom) {
    return zoom * 45.0;
}

}  // namespace vellane::maps
