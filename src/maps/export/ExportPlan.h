#pragma once

// The rules of a whole-map picture: which stored rows it draws and in what
// order, where its edges lie, how large it is, and the file it is saved as.
// Plain functions, tested without a window.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vellane::maps {

// One stored row of the map as the picture reads it.
struct ExportRow {
    qint64 id = 0;
    int x = 0, y = 0;
    QString tileName;
    qint64 zOrder = 0;
    int blob = 0;
    int rotation = 0;
    int whichTile = 1;
    QString tType;
    QString mapObjectType;
};

// One tile drawn, at its map position.
struct ExportEntry {
    int x = 0, y = 0;
    QString tileName;
    int rotation = 0;
    int whichTile = 1;
    QString art;  // the art code drawn
    qint64 zOrder = 0;
    qint64 id = 0;
    // zOrder "." id, read as a number: within one zOrder, 3.17 comes before 3.2.
    double key() const;
};

// The tiles by layer, each in drawing order: area, edge, then object tiles.
struct ExportLayers {
    std::vector<ExportEntry> area, edge, object;
    std::size_t size() const { return area.size() + edge.size() + object.size(); }
};

// The tiles of rows read in descending zOrder; nothing when none of them
// is a tile (an empty map, or tokens only). Of doubled object or area
// tiles on a square the highest is drawn; edge tiles all are.
std::optional<ExportLayers> drawingEntries(const std::vector<ExportRow>& rowsByZDescending);

// The art code for a stored code: the canonical code of its neighbour
// digits, keeping a cut corner, door or window mark.
QString exportArtCode(const QString& tType);

// The extent of the map's rows and whether non-terrain rows lie in the
// border band of each side.
struct MapExtent {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool onMinX = false, onMaxX = false, onMinY = false, onMaxY = false;
};

// The centres of the picture's outermost squares, in map units.
struct PictureBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    int columns() const { return (right - left) / 100 + 1; }
    int rows() const { return (bottom - top) / 100 + 1; }
};
PictureBounds pictureBounds(const MapExtent& extent);

inline constexpr double kExportScale = 0.7;  // pixels per map unit
inline constexpr int kSquarePixels = 70;
// The largest picture drawn: some 8,000 pixels square, a quarter of a
// gigabyte while it is drawn.
inline constexpr qint64 kMaxExportPixels = 64'000'000;
inline constexpr int kMaxExportSide = 30'000;

// Whether a picture of those bounds can be drawn at all.
bool fitsInOneImage(const PictureBounds& bounds);

// The map's name as one plain file name: no folder separators and no
// parent-folder parts.
QString plainFileName(const QString& mapName);
// `folder`/name.ext, or "name (1).ext", "name (2).ext" ... while taken.
QString proposedFile(const QString& folder, const QString& name, const QString& extension,
                     const std::function<bool(const QString&)>& exists);
// A chosen path that does not contain the extension anywhere gets it.
QString withExtension(const QString& chosen, const QString& extension);
// "by <user>", or nothing signed out and for the ready-made and featured maps' accounts.
QString makerLine(qint64 currentUser, const QString& userName);

}  // namespace vellane::maps
