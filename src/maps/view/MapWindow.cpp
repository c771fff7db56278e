/*
 * Works out which square records stand around the view centre, when that window has to move and
 * where the content lies. The functions keep no state: bounds come from builtBounds, streamStep
 * compares them with the content position, stepped shifts them and pansOf turns them back into a
 * view centre. All of them rest on the same lattice, so the rounding to square centres has to
 * agree between them.
 */
#include "maps/view/MapWindow.h"

#include <cmath>

namespace vellane::maps {

namespace {

int windowSide(double areaSide, int zoom) {
    int squares = static_cast<int>(std::ceil((areaSide + kMapBuffer) / tiles::kSquareSize));
    // An odd count puts one square in the middle. With squares of 100 units, a width of 600 gives
    // ceil(850 / 100) = 9 squares: 900 at zoom 1, 1800 at zoom 2.
    if (squares % 2 == 0) ++squares;
    return squares * tiles::kSquareSize * zoom;
}

bool isSquareCentre(int v) {
    return v % tiles::kSquareSize == 0;
}

// The first lattice point of the build on one axis, raised to a square centre.
int firstOnAxis(int side) {
    // With squares of 100 units, a side of 900 starts at -450 and is raised to -400, while a side
    // of 1800 starts at -900, already a centre.
    const int v = -side / 2;
    return isSquareCentre(v) ? v : v + kLatticeStep;
}

}  // namespace

WindowSize windowSize(const AppArea& area, int zoom) {
    return {windowSide(area.width, zoom), windowSide(area.height, zoom)};
}

std::vector<MapPoint> buildPositions(WindowSize size, MapPoint pan) {
    std::vector<MapPoint> out;
    out.reserve(static_cast<std::size_t>(size.width / kLatticeStep) * (size.height / kLatticeStep));
    const MapPoint first{firstOnAxis(size.width), firstOnAxis(size.height)};
    out.push_back(first + pan);
    for (int yc = 0; yc < size.height; yc += kLatticeStep)
        for (int xc = 0; xc < size.width; xc += kLatticeStep) {
            if (xc == 0 && yc == 0) continue;  // the corrected first visit
            const MapPoint p{xc - size.width / 2 + pan.x, yc - size.height / 2 + pan.y};
            // The raised first point turns up again inside the grid; without this test it would be
            // built twice.
            if (p == first + pan) continue;
            out.push_back(p);
        }
    return out;
}

MapPoint firstSquare(WindowSize size, MapPoint pan) {
    return MapPoint{firstOnAxis(size.width), firstOnAxis(size.height)} + pan;
}

WindowBounds builtBounds(WindowSize size, MapPoint pan) {
    // The last square centre at or before side / 2 - 50.
    auto lastOnAxis = [](int side) {
        int v = side / 2 - kLatticeStep;
        return isSquareCentre(v) ? v : v - kLatticeStep;
    };
    const MapPoint first = firstSquare(size, {});
    return {first.x + pan.x, lastOnAxis(size.width) + pan.x, first.y + pan.y,
            lastOnAxis(size.height) + pan.y};
}

QPointF contentPosition(const AppArea& area, MapPoint pan, int zoom) {
    return area.centre() - QPointF(pan.x, pan.y) / zoom;
}

QPointF viewCentre(const AppArea& area, QPointF contentPos, int zoom) {
    return (area.centre() - contentPos) * zoom;
}

StreamStep streamStep(const AppArea& area, QPointF contentPos, int zoom, WindowSize size,
                      const WindowBounds& b) {
    // At zoom 1 with a 900 window built around 0, the bounds are -400 to 400, and a view centre
    // beyond 25 steps by +1. The step of 50 is twice the margin, so a view at 30 then lies 20
    // before the new centre and does not step back.
    const double z = zoom;
    const double X = contentPos.x() - area.width / 2;
    const double Y = contentPos.y() - area.height / 2;
    const double hx = size.width / (2 * z) - kLatticeStep / z;
    const double hy = size.height / (2 * z) - kLatticeStep / z;
    StreamStep s;
    if (X - hx - area.left + kStreamMargin < -b.maxX / z)
        s.x = 1;
    else if (X + hx - area.left - kStreamMargin > -b.minX / z)
        s.x = -1;
    if (Y - hy - area.top + kStreamMargin < -b.maxY / z)
        s.y = 1;
    else if (Y + hy - area.top - kStreamMargin > -b.minY / z)
        s.y = -1;
    return s;
}

WindowBounds stepped(const WindowBounds& b, StreamStep s) {
    return {b.minX + s.x * kLatticeStep, b.maxX + s.x * kLatticeStep, b.minY + s.y * kLatticeStep,
            b.maxY + s.y * kLatticeStep};
}

MapPoint pansOf(const WindowBounds& b, int zoom) {
    auto axis = [zoom](int lo, int hi) {
        // With squares of 100 units, bounds of -900 to 800 at zoom 2 give -50, and the added 50
        // makes 0. After one step the sum gives 50, which is taken back to 0.
        int pan = (lo + hi) / 2;  // truncated, as stored
        if (zoom > 1) pan += kLatticeStep;
        if (pan % tiles::kSquareSize != 0) pan -= kLatticeStep;
        return pan;
    };
    return {axis(b.minX, b.maxX), axis(b.minY, b.maxY)};
}

}  // namespace vellane::maps
