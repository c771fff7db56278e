/*
 * Counts the visions that reach each square and answers from those counts what is lit, which
 * tokens show and with what alpha. applyVision raises or lowers the counts, and rebuildVisibility
 * builds them afresh by calling it for the centre and each source. A Remove must match an earlier
 * Add in point, radius and size, or the counts no longer balance. The token questions look up the
 * squares under a row position.
 */
#include "games/rules/Visibility.h"

namespace vellane::games {

void applyVision(Visibility& fog, MapPoint point, int radius, int sizeNumber, VisionChange change) {
    const std::int64_t R = std::int64_t{radius} * 100;
    const std::int64_t S = std::int64_t{sizeNumber} * 100;
    const std::int64_t extent = R + (S - 100);
    // From a size-2 point, square centres lie 50 units off the grid of the point.
    const std::int64_t shift = S == 200 ? 50 : 0;
    // Distances are compared as squares. For radius 2 and size 1 the reach is 250, or 62500
    // squared: a centre 200 across and 100 down gives 50000 and counts, one 200 by 200 gives 80000
    // and does not.
    const std::int64_t reach2 = (R + S / 2) * (R + S / 2);
    for (std::int64_t x = point.x - extent - shift; x <= point.x + extent; x += 100) {
        for (std::int64_t y = point.y - extent - shift; y <= point.y + extent; y += 100) {
            const std::int64_t dx = x - point.x, dy = y - point.y;
            if (dx * dx + dy * dy > reach2) continue;
            const MapPoint sq{static_cast<int>(x), static_cast<int>(y)};
            if (change == VisionChange::Add) {
                auto [it, fresh] = fog.visible.try_emplace(sq, 0);
                // Only the first vision to reach a dark square notes it; further ones just raise
                // the count.
                if (fresh) fog.added.insert(sq);
                ++it->second;
            } else if (auto it = fog.visible.find(sq); it != fog.visible.end()) {
                // The square darkens when its last vision goes. One that was not lit is left alone
                // rather than counted below zero.
                if (--it->second <= 0) {
                    fog.visible.erase(it);
                    fog.removed.insert(sq);
                }
            }
        }
    }
}

bool revealsMap(const QString& kind, int allyView, Role role) {
    if (kind == QLatin1String("pc")) return true;
    return kind == QLatin1String("opc") && (allyView != 0 || role == Role::Cartographer);
}

int sizeNumberOf(const QString& sizeCode) {
    if (sizeCode.size() == 2 && sizeCode[0] == QLatin1Char('X')) {
        const int n = sizeCode[1].digitValue();
        if (n >= 1 && n <= 4) return n;
    }
    return 1;
}

MapPoint visionPoint(MapPoint rowPosition, int sizeNumber) {
    // Size 1 stays put; size 2 at (300, 300) sees from (350, 350), the corner its four squares
    // share.
    const int off = (sizeNumber - 1) * 50;
    return {rowPosition.x + off, rowPosition.y + off};
}

std::vector<MapPoint> squaresUnder(MapPoint p, int sizeNumber) {
    if (sizeNumber != 2) return {p};
    return {p, {p.x + 100, p.y}, {p.x, p.y + 100}, {p.x + 100, p.y + 100}};
}

bool tokenInSight(const Visibility& fog, MapPoint rowPosition, int sizeNumber) {
    for (MapPoint sq : squaresUnder(rowPosition, sizeNumber))
        if (fog.isVisible(sq)) return true;
    return false;
}

bool mayStandThere(const Visibility& fog, Role role, MapPoint rowPosition, int sizeNumber) {
    if (role == Role::Cartographer) return true;
    for (MapPoint sq : squaresUnder(rowPosition, sizeNumber))
        if (fog.isVisible(sq) || fog.removed.contains(sq)) return true;
    return false;
}

RebuiltFog rebuildVisibility(const std::vector<VisionSource>& sources, int radius) {
    RebuiltFog out;
    // This vision belongs to no token, so taking a token's vision away still leaves these squares
    // a count of one.
    applyVision(out.fog, {0, 0}, radius, 1, VisionChange::Add);
    for (const VisionSource& s : sources) {
        const MapPoint at = visionPoint(s.rowPosition, s.sizeNumber);
        applyVision(out.fog, at, radius, s.sizeNumber, VisionChange::Add);
        // Of two sources with the same point the first keeps its size here, while both count in
        // the fog.
        out.points.try_emplace(at, s.sizeNumber * 100);
    }
    out.fog.added.clear();
    return out;
}

double parchmentAlpha(bool visible, Role role) {
    if (visible) return 1;
    const double a = fowAlpha(role);
    // A quarter of the way from the fog alpha up to 1: 0.25 gives 0.1875 + 0.25 = 0.4375.
    return (1 - a) / 4 + a;
}

double rowTileAlpha(bool visible, Role role) {
    return visible ? 1 : fowAlpha(role);
}

double paintedAreaAlpha(bool visible, Role role) {
    return visible ? 1 : (role == Role::Cartographer ? 0.5 : 0.0);
}

TokenLook tokenLook(bool inSight, Role role) {
    if (inSight) return {};
    return role == Role::Cartographer ? TokenLook{0.5, true} : TokenLook{0, false};
}

}  // namespace vellane::games
