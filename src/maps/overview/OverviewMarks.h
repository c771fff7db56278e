#pragma once

// The overview map's rules: every stored row as a small mark a tenth of
// its size (a square is 10 units), the fit of the miniature to the area,
// and the square under a point of it.

#include "storage/records/CatalogueEntries.h"
#include "tiles/rules/MapGeometry.h"

#include <QPointF>
#include <QRgb>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vellane::maps {

struct OverviewRow {
    int x = 0, y = 0;  // map units
    QString tileName;
    int blob = 0;
    qint64 tokenId = 0;
    int rotation = 0;
};

struct OverviewMarkItem {
    enum class Kind { Rectangle, Circle, Token };
    Kind kind = Kind::Rectangle;
    double x = 0, y = 0;  // overview units, not yet less the minimum
    int width = 0, height = 0;
    QRgb colour = 0;
    double alpha = 1;
    int blob = 0;
    qint64 tokenId = 0;
    int rotation = 0;
    QString tileName;
    std::optional<QString> art;
    // Where it is drawn: its position truncated to whole units, less the minimum.
    QPointF drawnAt(double minX, double minY) const;
};

struct OverviewMarkList {
    std::vector<OverviewMarkItem> marks;
    double minX = 0, minY = 0;
};

// The marks of rows in stored order: tiles with a colour entry (shape 1 a
// rectangle, 0 a circle, others nothing), tokens; the rest is left out and
// does not count for the minimum.
OverviewMarkList overviewMarks(const std::vector<OverviewRow>& rows,
                               const std::map<QString, storage::OverviewMark>& colours);

// Whether a mark shows under fog: a tile's when its square is revealed, a
// token's when one of the squares it covers is (a 2 × 2 token covers four).
// `tSize` is a token's size index (1 for a 2 × 2).
bool overviewMarkSeen(const OverviewMarkItem& mark, int tSize,
                      const std::function<bool(tiles::MapPoint)>& revealed);

// The miniature's scale to fit 80 % of the area (in the overview's own,
// unscaled units), floored to a tenth, between 0.1 and 2.
double overviewFit(double areaWidth, double areaHeight, double miniWidth, double miniHeight);

// The square centre under a point of the miniature (its unscaled units).
tiles::MapPoint overviewCentre(QPointF local, double minX, double minY);

}  // namespace vellane::maps
