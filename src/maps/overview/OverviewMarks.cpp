/*
 * Turns stored rows into marks and does the arithmetic for fog, scale and picked squares, without
 * drawing anything. overviewMarks finds the minimum of the kept marks. drawnAt subtracts it and
 * overviewCentre adds it back, so both must be given the same values.
 */
#include "maps/overview/OverviewMarks.h"

#include <algorithm>
#include <cmath>

namespace vellane::maps {

QPointF OverviewMarkItem::drawnAt(double minX, double minY) const {
    return {std::trunc(x) - minX, std::trunc(y) - minY};
}

bool overviewMarkSeen(const OverviewMarkItem& mark, int tSize,
                      const std::function<bool(tiles::MapPoint)>& revealed) {
    if (!revealed) return true;
    // Rounded, not truncated, because x / 10.0 * 10 may land just under the stored whole number.
    const tiles::MapPoint at{static_cast<int>(std::lround(mark.x * 10)),
                             static_cast<int>(std::lround(mark.y * 10))};
    if (mark.kind != OverviewMarkItem::Kind::Token || tSize != 1) return revealed(at);
    for (auto [dx, dy] : {std::pair{0, 0}, {100, 0}, {0, 100}, {100, 100}})
        if (revealed({at.x + dx, at.y + dy})) return true;
    return false;
}

OverviewMarkList overviewMarks(const std::vector<OverviewRow>& rows,
                               const std::map<QString, storage::OverviewMark>& colours) {
    OverviewMarkList list;
    // The minimum starts from the first kept mark; starting from 0 would leave empty space before
    // a map whose marks lie at 30 and 50.
    bool first = true;
    for (const OverviewRow& row : rows) {
        OverviewMarkItem m{.x = row.x / 10.0,
                           .y = row.y / 10.0,
                           .blob = row.blob,
                           .tokenId = row.tokenId,
                           .rotation = row.rotation,
                           .tileName = row.tileName};
        if (auto it = colours.find(row.tileName); it != colours.end()) {
            const auto& c = it->second;
            if (c.shape != 0 && c.shape != 1) continue;
            m.kind = c.shape == 1 ? OverviewMarkItem::Kind::Rectangle : OverviewMarkItem::Kind::Circle;
            m.width = m.height = static_cast<int>(c.size * 100);
            m.colour = static_cast<QRgb>(c.color);
            m.alpha = c.alpha;
            m.art = c.tileArt;
        } else if (row.tileName == QLatin1String("token")) {
            m.kind = OverviewMarkItem::Kind::Token;
            m.width = m.height = 100;
        } else {
            continue;
        }
        list.minX = first ? m.x : std::min(list.minX, m.x);
        list.minY = first ? m.y : std::min(list.minY, m.y);
        first = false;
        list.marks.push_back(std::move(m));
    }
    return list;
}

double overviewFit(double areaWidth, double areaHeight, double miniWidth, double miniHeight) {
    if (miniWidth <= 0 || miniHeight <= 0) return 2;
    // An area of 1000 × 600 and a miniature of 900 × 700 give min(0.89, 0.69), floored to 0.6. The
    // 1e-9 keeps a rounding error just under a tenth from costing a whole step.
    const double s = std::min(areaWidth * 0.8 / miniWidth, areaHeight * 0.8 / miniHeight);
    return std::clamp(std::floor(s * 10 + 1e-9) / 10, 0.1, 2.0);
}

tiles::MapPoint overviewCentre(QPointF local, double minX, double minY) {
    // With minX = -40 a point at 58 is 18 overview units, or 180 map units, which rounds to 200.
    const auto square = [](double v) { return static_cast<int>(std::round(v * 10 / 100)) * 100; };
    return {square(local.x() + minX), square(local.y() + minY)};
}

}  // namespace vellane::maps
