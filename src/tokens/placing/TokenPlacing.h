#pragma once

// Tokens on the open map or game: chosen in the bottom bar as a brush and
// put down with a tap, dragged out of the bar, picked up and moved, or
// dragged onto the bar to be removed. Each change goes by the row writer
// (stored in mapData or gameData, then sent) and keeps the fog of a game in
// step.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "core/play/PlayState.h"
#include "games/rules/Visibility.h"
#include "storage/Database.h"
#include "tiles/rows/RowWriter.h"
#include "tiles/rules/Brush.h"
#include "tiles/rules/TileRow.h"
#include "tokens/TokenBuilder.h"
#include "tokens/placing/PlacedRows.h"
#include "tokens/placing/PlacementRules.h"
#include "tokens/placing/TokenFollow.h"

#include <memory>
#include <optional>

namespace vellane::shell {
class Shell;
class Showing;
}  // namespace vellane::shell
namespace vellane::maps {
class MapPage;
}

namespace vellane::tokens {

// The fog of the open game, as placing needs it. Each drag keeps the vision
// it took out at its press and the squares that darkened, so that another
// player's move, shown meanwhile, cannot change what its drop restores.
struct PlacementFog {
    // The visibility while the open game's fog is on; null otherwise.
    std::function<games::Visibility*()> grid;
    std::function<bool(const QString& kind)> reveals;
    std::function<int()> radius;
};

struct PlacingContext {
    storage::Database* db = nullptr;
    std::function<std::int64_t()> now;
    core::PlayState* play = nullptr;
    // The tile tools' brush: "token" while a bar token is chosen.
    tiles::Brush* brush = nullptr;
    std::function<std::int64_t()> currentUser;
    TokenBuilder* builder = nullptr;
    const stage::ClipLibrary* library = nullptr;
    core::ListenerRegistry* listeners = nullptr;
    stage::Stage* stage = nullptr;
    fws::RandomSource* random = nullptr;
    // Stores and sends each placement's change; none: nothing is written.
    tiles::RowWriter* rows = nullptr;
    // The "tokens" layer of the open map content; null while none is built.
    std::function<stage::ClipPtr()> tokenLayer;
    stage::ClipPtr dragLayer;  // tokenDragHolder
    std::function<FollowBounds()> bounds;
    std::function<QPointF()> pointer;  // in the application's units
    std::function<bool()> wobbleOn;
    std::function<bool()> indicatorOn;
    // A token drag began or ended: the map does not scroll meanwhile.
    std::function<void(bool dragging)> draggingToken;
    // The open map's next zOrder, raised by 1 at each call.
    std::function<std::int64_t()> nextZOrder;
    PlacementFog fog;
    // The bars and pages around the map; none where the placing is built on its own.
    shell::Shell* shell = nullptr;
    // The bar's titles, questions and strips and the blockers of a drag: the
    // shell, or a stand-in.
    shell::Showing* showing = nullptr;
    // The map page, whose tokens take the pointer again when a drag leaves the bar.
    maps::MapPage* mapPage = nullptr;
    bool* switchtodice = nullptr;  // the shell's; none: the placing keeps its own

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "PlacingContext", now, currentUser, tokenLayer, bounds, pointer, wobbleOn,
                           indicatorOn, draggingToken, nextZOrder, shell, showing, mapPage);
        unset.need("PlacingContext::fog", "grid, reveals, radius", fog.grid, fog.reveals, fog.radius);
    }
};

// A placement's identity in its game: ids are unique per owner.
struct HeldPlacement {
    std::int64_t id = 0;
    std::int64_t owner = 0;
};

class TokenPlacing {
public:
    static constexpr double kIndicatorSeconds = 2;

    explicit TokenPlacing(PlacingContext context);
    ~TokenPlacing();
    TokenPlacing(const TokenPlacing&) = delete;
    TokenPlacing& operator=(const TokenPlacing&) = delete;
    const PlacingContext& context() const { return ctx_; }

    // --- the bottom bar's token list -----------------------------------
    // A tap on a list token over a map: it becomes the brush, or stops being it.
    void clickBBTokenMap(const stage::ClipPtr& barToken);
    // A press on a list token over a map: a new token follows the pointer.
    void moveTokenFromBB(const stage::ClipPtr& barToken);
    // The brush was cleared elsewhere (another tool, a right-bar token icon).
    void forgetBrush();
    const stage::ClipPtr& tokenToAddToMap() const { return tokenToAddToMap_; }

    // --- placing -------------------------------------------------------
    // Places the brush token at the square under the pointer, or at a
    // stored position (the "Add Another" re-entry).
    void addATokenToTheMap(std::optional<MapPoint> stored = std::nullopt, bool justAdded = false,
                           int amt = 0);
    // The placement test for a token of `size` (none: a point) at a spot;
    // `self` is skipped. Also asks whether a square is free of tokens.
    bool checkCoordsGood(TokenSpot spot, std::optional<int> size, const stage::Clip* self = nullptr);
    bool coordsGood() const { return coordsGood_; }

    // --- moving and removing -------------------------------------------
    // A press on a placed token that the user may move.
    void moveTokenOnMap(const stage::ClipPtr& placed);
    // A tap on another player's token (for a player).
    void justClickToken(const stage::ClipPtr& placed);
    // Starts the drag of a placed token, or of a new one out of the bar.
    void mapMovingTkn(const stage::ClipPtr& token, bool fromBar = false);
    // The drop, at the stage's release.
    void cleartheholder();
    // Ends any drag, also from outside (the held token was removed).
    void clearTokenHolder();
    void cancelDiceBar();
    bool movingAMapToken() const { return drag_ != nullptr; }
    bool holdingToken() const { return follow_.holdingToken(); }
    // The placed token the user drags now.
    std::optional<HeldPlacement> heldPlacement() const;

    // --- drawing -------------------------------------------------------
    // Draws a stored token row into a token layer (the map build and live
    // updates); false when its design is missing.
    stage::ClipPtr drawPlacedToken(const tiles::TileRow& row, stage::Clip& layer);
    // A design was deleted: its placed copies of one's own leave the open map.
    void removeDesign(std::int64_t designId);
    // An edited design was saved: its placed copies take the new look.
    void redrawDesign(std::int64_t designId, const TokenLook& look, const QString& storedName,
                      const QString& tokenDesc);
    void addTokenIndicatorRing(const stage::ClipPtr& token);
    void checkTokenIndicator(stage::Clip& token);

    TokenFollow& follow() { return follow_; }

    // In a game with fog: a revealing token's vision came to a point, and
    // its lit squares are to be shown.
    core::Signal<MapPoint, int> visionShown;
    // The vision that a token took with it is gone: its point and the
    // squares it alone lit.
    core::Signal<MapPoint, const games::SquareSet&> visionTaken;
    // A token that does not reveal stands again: it takes the look that the
    // fog gives its squares.
    core::Signal<stage::Clip&> unrevealingStands;
    // Sign-out, or the open map or game goes.
    void reset();

    // The player's limits per kind on the game's current map.
    int playerMaxPC = 1, playerMaxNPC = 0, playerMaxFOE = 0;
    // Set when a tap switched the bar to dice sets or away under a kept
    // title: the next title of a drop is skipped once.
    bool& switchtodice() { return ctx_.switchtodice ? *ctx_.switchtodice : ownSwitch_; }

private:
    struct Drag;
    void write(const PlacementScope& s, const tiles::RowChange& change);
    NewPlacement storeNewPlacement(const PlacementScope& s, const TokenInfo& info, MapPoint stored,
                                   std::int64_t z);
    void startDrag(std::unique_ptr<Drag> drag);
    QString boardTitle() const;
    PlacementScope scope() const;
    games::Role role() const;
    bool cartographer() const { return role() == games::Role::Cartographer; }
    int& limitOf(const QString& kind);
    std::vector<StandingToken> othersThan(const stage::Clip* self) const;
    PlacementFacts facts() const;
    QPointF pointerOnMap() const;
    QString displayName(const stage::Clip& token) const;
    void titleOverMap(const stage::Clip& copy);
    stage::ClipPtr makePlaced(const stage::Clip& from, MapPoint display, std::int64_t id, int whichTile,
                              std::int64_t zOrder);
    void tilt(stage::Clip& token);
    void askAddAnother(const stage::ClipPtr& token, int count, MapPoint stored);
    void takeVisionAtPress(Drag& drag);
    void restoreVision(Drag& drag, std::optional<TokenSpot> at);
    void dropOnBar(Drag& drag);
    void dropOnMap(Drag& drag, TokenSpot spot);
    void refuseDrop(Drag& drag);
    bool placeNewFromDrop(Drag& drag, TokenSpot spot);
    void showOwnDiceSets(const stage::ClipPtr& token);
    void spinRing(const std::weak_ptr<stage::DisplayObject>& ring, double startAlpha, bool down);
    bool takeVision(games::Visibility* grid, const stage::DisplayObject& token);
    void showRemoveIndicator(bool shown);
    void markChosen(const stage::ClipPtr& chosen);
    bool barShowsDice() const;
    void title(const QString& text);
    void blockersOn();
    void blockersOff();

    PlacingContext ctx_;
    TokenFollow follow_;
    stage::ClipPtr tokenToAddToMap_;
    bool coordsGood_ = true;
    std::unique_ptr<Drag> drag_;
    stage::Handler drop_;
    bool ownSwitch_ = false;
    std::weak_ptr<stage::DisplayObject> chosenMarker_;  // "tPicker"
};

}  // namespace vellane::tokens
