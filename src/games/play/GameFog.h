#pragma once

// The fog of war of the open game as the map shows it: the visibility and
// vision points built afresh with the game's map, block fog's alphas and
// fades on the squares, tiles and tokens of the view, and the realistic
// overlay's circles.

#include "games/FogOverlay.h"
#include "games/LiveGameSync.h"
#include "games/rules/Visibility.h"
#include "storage/Database.h"

#include <QPointF>

namespace vellane::maps {
class MapView;
}
namespace vellane::stage {
class Clip;
}

namespace vellane::games {

// The facts of the open game that the fog follows.
struct FogFacts {
    bool inGame = false;
    std::int64_t gameId = 0;
    std::int64_t mapId = 0;
    FogSettings settings;
    Role role = Role::Player;
    bool realistic = true;  // the account's option
    int mapZoom = 1;
    bool zooming = false;
};

class GameFog {
public:
    explicit GameFog(io::Scheduler* scheduler = nullptr);

    // The grid while the open game's fog is on; null otherwise.
    Visibility* grid() { return on_ ? &fog_ : nullptr; }
    const Visibility& visibility() const { return fog_; }
    const VisionPoints& points() const { return points_; }
    FogOverlay& overlay() { return overlay_; }
    bool on() const { return on_; }
    bool blockFog() const { return on_ && !facts_.realistic; }
    const FogFacts& facts() const { return facts_; }

    // The map of the game is built anew: the visibility from the game's
    // revealing tokens, the map centre always in sight.
    void rebuild(storage::Database& db, const FogFacts& facts);
    // The page shows the game map (built or kept): the overlay is drawn.
    void activate(const FogFacts& facts);
    // Leaving the game page.
    void deactivate(bool instant);
    void forget();

    bool reveals(const QString& kind) const {
        return revealsMap(kind, facts_.settings.allyView, facts_.role);
    }
    // Whether the grid shows a square to this user, under either fog: the
    // cartographer sees every square.
    bool revealed(MapPoint square) const;
    // Block fog's alpha of a square's parchment and of the tiles drawn on it.
    double squareAlpha(MapPoint square) const;
    double tileAlpha(MapPoint square) const;
    // Whether a token standing there is in sight (a 2 × 2 by any square).
    bool tokenSeen(QPointF display, int sizeNumber) const;

    // The view whose clips the fades reach; null while none is shown.
    void setView(maps::MapView* view) { view_ = view; }
    // Every tile clip of a freshly built view takes its square's alpha.
    void dimBuiltView();

    // `addFOW`: a vision point came; the lit squares are shown.
    void shown(MapPoint point, int sizeNumber);
    // `removeFOW`: the vision taken from a point is shown gone.
    void taken(MapPoint point, const SquareSet& darkened);
    // Another player's token changed the vision.
    void changed(const FogDelta& delta);
    // A token that does not reveal looks as its squares let it.
    void lookAgain(stage::Clip& token);

private:
    void fadeNotes();

    Visibility fog_;
    VisionPoints points_;
    FogOverlay overlay_;
    FogFacts facts_;
    bool on_ = false;
    maps::MapView* view_ = nullptr;
};

}  // namespace vellane::games
