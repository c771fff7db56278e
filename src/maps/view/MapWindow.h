#pragma once

// The arithmetic of the map view: the window of square records kept around
// the view centre, the order in which a build visits it, when streaming
// moves it and which view centre it stands for. Stage units are the
// application's; map units those of the map content (1 / zoom of them).

#include "tiles/rules/MapGeometry.h"

#include <QPointF>
#include <QRectF>

#include <vector>

namespace vellane::maps {

using tiles::MapPoint;

// The application area on the stage.
struct AppArea {
    double left = 0;
    double top = 0;
    double width = 600;
    double height = 1000;
    QPointF centre() const { return {left + width / 2, top + height / 2}; }
};

inline constexpr int kMapBuffer = 250;       // stage units kept built beyond the area
inline constexpr int kLatticeStep = 50;      // square records every 50 map units
inline constexpr double kStreamMargin = 25;  // stage units the view may stray from the window centre

// `mapWidth` × `mapHeight`: an odd number of squares across the area and
// its buffer, times the zoom.
struct WindowSize {
    int width = 0;
    int height = 0;
};
WindowSize windowSize(const AppArea& area, int zoom);

// The extent of the parchment squares built: the extreme square centres.
struct WindowBounds {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

// Every lattice point a fresh build creates around the pan, in the order
// of the build: the first is the window's top-left square centre.
std::vector<MapPoint> buildPositions(WindowSize size, MapPoint pan);
// The bounds and the first square of that build.
WindowBounds builtBounds(WindowSize size, MapPoint pan);
MapPoint firstSquare(WindowSize size, MapPoint pan);

// Where the map content stands so that the pan is at the area's centre.
QPointF contentPosition(const AppArea& area, MapPoint pan, int zoom);
// The map point shown at the area's centre.
QPointF viewCentre(const AppArea& area, QPointF contentPos, int zoom);

// A step of the window on each axis: -1 (50 map units back), 0 or +1.
struct StreamStep {
    int x = 0;
    int y = 0;
    bool any() const { return x != 0 || y != 0; }
};
StreamStep streamStep(const AppArea& area, QPointF contentPos, int zoom, WindowSize size,
                      const WindowBounds& bounds);
WindowBounds stepped(const WindowBounds& bounds, StreamStep step);

// The view centre the window stands for, as stored in the map's pans. At
// zooms 2 and 4 the built window lies 50 units before the view centre on
// each axis, so that offset is added back and a rebuild does not drift.
MapPoint pansOf(const WindowBounds& bounds, int zoom);

}  // namespace vellane::maps
