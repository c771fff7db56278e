/*
 * Steps between the levels by counting one up or down and jumping over 3.
 */
#include "maps/zoom/ZoomSteps.h"

namespace vellane::maps {

int zoomedIn(int zoom) {
    if (zoom <= 1) return 1;
    const int z = zoom - 1;
    // From 4 the count gives 3, which becomes 2.
    return z == 3 ? 2 : z;
}

int zoomedOut(int zoom) {
    if (zoom >= kMaxZoomOut) return zoom;
    const int z = zoom + 1;
    return z == 3 ? 4 : z;
}

int wheelStep(int newZoom, int delta) {
    if (delta < 0) return zoomedOut(newZoom);
    if (delta > 0) return zoomedIn(newZoom);
    return newZoom;
}

QString zoomPercent(int zoom) {
    // The division is by the level, which must not be 0.
    return QString::number(100 / zoom) + QLatin1Char('%');
}

}  // namespace vellane::maps
