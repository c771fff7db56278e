#pragma once

// Which squares of a fogged game are in sight, and how one revealing token's
// vision is added to or taken from them.
//
// Each visible square counts the visions that reach it, so a square seen by
// two tokens stays lit until both have gone. The notes list the squares whose
// state changed and that the map has not yet been shown; they are what the
// view fades.

#include "games/rules/FogModes.h"
#include "tiles/rules/MapGeometry.h"

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vellane::games {

using tiles::MapPoint;
using tiles::MapPointHash;
using SquareSet = std::unordered_set<MapPoint, MapPointHash>;

struct Visibility {
    std::unordered_map<MapPoint, int, MapPointHash> visible;  // square -> reveal count
    SquareSet added;                                          // lit since the view last showed them
    SquareSet removed;  // darkened since; kept when lit again before shown

    bool isVisible(MapPoint square) const { return visible.contains(square); }
    void clear() {
        visible.clear();
        added.clear();
        removed.clear();
    }
};

enum class VisionChange { Add, Remove };

// `FoW`: adds the vision of one point (or takes it away). `sizeNumber` is the
// token's size digit (1 for the map centre). The disc reaches radius + half
// the token's width, measured from the vision point to square centres.
void applyVision(Visibility& fog, MapPoint point, int radius, int sizeNumber, VisionChange change);

// A token reveals when it is one's own PC, or another's PC while allies share
// their vision or the viewer is the cartographer.
bool revealsMap(const QString& kind, int allyView, Role role);

// "X1".."X4" -> 1..4; anything else 1.
int sizeNumberOf(const QString& sizeCode);

// The centre of the squares a token covers: its row position names the
// centre of its upper-left square, so a token of size n sees from
// (n - 1) * 50 units right of and below it.
MapPoint visionPoint(MapPoint rowPosition, int sizeNumber);

// The squares a token stands on, as the map finds it there: its own square,
// the four squares of a size-2 token. Larger tokens are found by their row
// position only.
std::vector<MapPoint> squaresUnder(MapPoint rowPosition, int sizeNumber);

// Shown when any square under it is visible.
bool tokenInSight(const Visibility& fog, MapPoint rowPosition, int sizeNumber);

// A player may place or drop a token only where it is in sight or was just
// darkened (a token being moved darkens its own square); the cartographer
// anywhere.
bool mayStandThere(const Visibility& fog, Role role, MapPoint rowPosition, int sizeNumber);

// One revealing token of the game, as the rebuild reads it.
struct VisionSource {
    MapPoint rowPosition;
    int sizeNumber = 1;
};

// The vision points that the realistic overlay draws: point -> size × 100.
using VisionPoints = std::unordered_map<MapPoint, int, MapPointHash>;

// The visibility built afresh: the map centre, where players enter, always
// in sight, then every revealing token. No notes are left: the view builds
// every clip with the alpha the visibility gives it.
struct RebuiltFog {
    Visibility fog;
    VisionPoints points;
};
RebuiltFog rebuildVisibility(const std::vector<VisionSource>& sources, int radius);

// Alphas of block fog, by what a clip is and whether its square is in sight.
double parchmentAlpha(bool visible, Role role);    // 1, 0.4375, 0.25
double rowTileAlpha(bool visible, Role role);      // 1, 0.25, 0
double paintedAreaAlpha(bool visible, Role role);  // 1, 0.5, 0
// A token out of sight: half seen by the cartographer, hidden from players.
struct TokenLook {
    double alpha = 1;
    bool shown = true;
};
TokenLook tokenLook(bool inSight, Role role);

}  // namespace vellane::games
