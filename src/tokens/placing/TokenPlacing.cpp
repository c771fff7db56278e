/*
 * Places tokens on the open map and drags them: from the bar's list, between squares, and back to
 * the bar. A tap runs addATokenToTheMap(); a drag runs from startDrag() through TokenFollow to
 * cleartheholder(), which picks one of three drops and then clears up. Both ways pass the same
 * placement test and store new tokens through storeNewPlacement(). In a fogged game the token's
 * vision is lifted at the press and put back at the drop. The drag in `drag_`, the builder's
 * doNotWobble flag and the one-shot switchtodice() flag carry state between these steps.
 */
#include "tokens/placing/TokenPlacing.h"

#include "FWS/FwsMath.h"
#include "core/events/ListenerRegistry.h"
#include "maps/view/MapView.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Tween.h"
#include "storage/records/TokenRecord.h"
#include "tokens/TokenNames.h"

namespace vellane::tokens {

using stage::ClipPtr;
using stage::EventType;
using storage::Db;
using storage::Value;

// One drag, from its press to its drop. It keeps its own start, so that a
// change shown meanwhile (another player's move) cannot alter its drop.
struct TokenPlacing::Drag {
    // The real token, which stays where it is until the drop; `copy` is what follows the pointer.
    ClipPtr token;  // tokenToBeMoved
    ClipPtr copy;   // tokenMoving
    bool fromBar = false;
    bool blocked = false;  // the press raised the blockers
    // The press's release handler in a game: one's own token's dice sets,
    // or (the cartographer on a player's token) leaving them.
    bool ownDice = false;
    bool otherDice = false;
    // The vision taken out at the press, and the squares only it lit.
    std::optional<MapPoint> visionAt;
    int visionSize = 1;
    // Handed to the placement test as `justTaken`, so that the token may return to squares it lit
    // itself.
    games::SquareSet darkened;
    QString shownName;  // the bar's title while the copy shows over the map
};

namespace {

// A clip without token info counts as a single square.
int sizeOf(const stage::DisplayObject& token) {
    const TokenInfo* info = findTokenInfo(token);
    return games::sizeNumberOf(info ? info->look.tSize : QStringLiteral("X1"));
}

// Clip positions are doubles; rounding brings them back to the whole units that spots and vision
// use.
MapPoint displayOf(const stage::DisplayObject& token) {
    return {int(std::lround(token.x())), int(std::lround(token.y()))};
}

// A placed token's vision leaves the fog: the squares that it alone lit
// darken. False when it had none (no fog, or a token that does not reveal).
bool takeVision(const PlacementFog& fog, games::Visibility* grid, const stage::DisplayObject& token) {
    const TokenInfo* info = findTokenInfo(token);
    if (!grid || !info || !core::callHook(fog.reveals, info->which)) return false;
    const MapPoint at = displayOf(token);
    // The snapshot tells squares that were in the set already from the ones this removal adds.
    // With A in it before and A and B after, B moves to `darkened` and A stays.
    const games::SquareSet before = grid->removed;
    games::applyVision(*grid, at, core::callHook(fog.radius), sizeOf(token), games::VisionChange::Remove);
    games::SquareSet darkened;
    for (auto it = grid->removed.begin(); it != grid->removed.end();) {
        if (before.contains(*it)) {
            ++it;
            continue;
        }
        darkened.insert(*it);
        // erase() returns the next element, so this branch must not advance the iterator as well.
        it = grid->removed.erase(it);
    }
    core::callHook(fog.taken, at, darkened);
    return true;
}

}  // namespace

// `follow_` is built from hooks already moved into `ctx_`, so `ctx_` has to be initialised before
// it. The lambdas hold `this`, which ties them to this object's lifetime.
TokenPlacing::TokenPlacing(PlacingContext context)
    : ctx_(std::move(context)),
      follow_(FollowContext{.listeners = ctx_.listeners,
                            .stage = ctx_.stage,
                            .random = ctx_.random,
                            .bounds = ctx_.bounds,
                            .pointer = ctx_.pointer,
                            .wobbleOn = ctx_.wobbleOn,
                            .takeDoNotWobble =
                                [this] {
                                    // Reading the flag uses it up: one refused square keeps one
                                    // pick-up upright.
                                    const bool was = ctx_.builder->doNotWobble;
                                    ctx_.builder->doNotWobble = false;
                                    return was;
                                },
                            .shownOverMap = [this](const ClipPtr& copy) { titleOverMap(*copy); }}),
      drop_(this, &TokenPlacing::cleartheholder) {}

TokenPlacing::~TokenPlacing() {
    if (ctx_.listeners && ctx_.stage) ctx_.listeners->removeEL(*ctx_.stage, EventType::MouseUp, drop_);
}

// --- what is open ---------------------------------------------------------

PlacementScope TokenPlacing::scope() const {
    const core::PlayState& p = *ctx_.play;
    return {.inGame = p.open.inGame(),
            .gameId = p.open.gameId(),
            .mapId = p.open.mapId(),
            .user = ctx_.currentUser()};
}

games::Role TokenPlacing::role() const {
    return ctx_.play->open.isPlayer() ? games::Role::Player : games::Role::Cartographer;
}

QString TokenPlacing::boardTitle() const {
    return ctx_.play->open.shownName();
}

// Returns the limit itself, not a copy. Kinds with a leading "o" share the plain kind's limit, and
// an unknown kind falls under the foe limit.
int& TokenPlacing::limitOf(const QString& kind) {
    switch (kindOf(kind).value_or(TokenKind::FOE)) {
        case TokenKind::PC:
            return playerMaxPC;
        case TokenKind::NPC:
            return playerMaxNPC;
        case TokenKind::FOE:
            return playerMaxFOE;
    }
    return playerMaxFOE;
}

// The fog is given only in a game. `justTaken` points into the current drag, so the facts must be
// used up before clearTokenHolder() lets the drag go.
PlacementFacts TokenPlacing::facts() const {
    PlacementFacts f{.role = role()};
    if (ctx_.play->open.inGame()) f.fog = core::callHook(ctx_.fog.grid);
    if (drag_) f.justTaken = &drag_->darkened;
    return f;
}

// Read from the clips on the layer, not from the database. A dragged token still stands there at
// its old place, so its drop passes it as `self`; otherwise it would block its own square. A null
// `self` leaves no token out.
std::vector<StandingToken> TokenPlacing::othersThan(const stage::Clip* self) const {
    std::vector<StandingToken> out;
    const ClipPtr layer = core::callHook(ctx_.tokenLayer);
    if (!layer) return out;
    for (const auto& child : layer->children()) {
        if (child.get() == self || !findTokenInfo(*child)) continue;
        out.push_back({displayOf(*child), sizeOf(*child)});
    }
    return out;
}

// In the token layer's own units, the ones snapToken() works in; the bar line is tested with a
// different point.
QPointF TokenPlacing::pointerOnMap() const {
    const ClipPtr layer = core::callHook(ctx_.tokenLayer);
    const QPointF p = ctx_.stage->mousePosition();
    return layer ? layer->globalToLocal(p) : p;
}

QString TokenPlacing::displayName(const stage::Clip& token) const {
    const PlacementScope s = scope();
    return placedTokenName(*ctx_.db, {.inGame = s.inGame, .mapId = s.mapId, .gameId = s.gameId}, token);
}

// The copy follows over the map and names itself each frame: its name is
// asked of the database once a drag.
void TokenPlacing::titleOverMap(const stage::Clip& copy) {
    if (!drag_ || drag_->copy.get() != &copy) return core::callHook(ctx_.screen.title, displayName(copy));
    // An empty name is not remembered and is asked for again at the next frame.
    if (drag_->shownName.isEmpty()) drag_->shownName = displayName(copy);
    core::callHook(ctx_.screen.title, drag_->shownName);
}

void TokenPlacing::tilt(stage::Clip& token) {
    if (!core::callHook(ctx_.wobbleOn)) return;
    // Returns without touching the rotation, so the token keeps the one it has. The flag is used
    // up only while wobble is on.
    if (ctx_.builder->doNotWobble) {
        ctx_.builder->doNotWobble = false;
        return;
    }
    token.setRotation(
        fws::fwsMath::getRand(*ctx_.random, TokenFollow::kTokenRotation, -TokenFollow::kTokenRotation));
}

// --- the bar's list -------------------------------------------------------

void TokenPlacing::clickBBTokenMap(const ClipPtr& barToken) {
    core::callHook(ctx_.screen.markChosen, nullptr);
    // A second tap on the chosen token falls through and gives the choice up: the brush is
    // forgotten and the board's title comes back.
    if (tokenToAddToMap_ != barToken) {
        core::callHook(ctx_.screen.title, displayName(*barToken));
        core::callHook(ctx_.screen.markChosen, barToken);
        tokenToAddToMap_ = barToken;
        if (ctx_.brush) ctx_.brush->set(tiles::BrushTool::Token);
        return;
    }
    forgetBrush();
    core::callHook(ctx_.screen.title, boardTitle());
}

void TokenPlacing::forgetBrush() {
    if (tokenToAddToMap_) core::callHook(ctx_.screen.markChosen, nullptr);
    tokenToAddToMap_.reset();
    // Only a token brush is cleared; a tile tool picked in the meantime stays.
    if (ctx_.brush && ctx_.brush->is(tiles::BrushTool::Token)) ctx_.brush->clear();
}

void TokenPlacing::moveTokenFromBB(const ClipPtr& barToken) {
    if (ctx_.brush) ctx_.brush->clear();
    core::callHook(ctx_.screen.dragOutOfBar);
    const TokenInfo& from = tokenInfo(*barToken);
    // The token waits in a holder outside the map's layer until the drop. It bears the bar token's
    // id till then; placeNewFromDrop() gives it the id of its new row.
    auto holder = stage::Clip::make("newTokenHolder");
    ClipPtr token = ctx_.builder->makeToken({.look = from.look,
                                             .tokenName = from.tokenName,
                                             .tokenDesc = from.tokenDesc,
                                             .status = TokenStatus::OnMap,
                                             .dest = holder,
                                             .dbID = from.dbID,
                                             .which = from.which,
                                             .where = "moveTokenFromBB",
                                             .tokenOwner = ctx_.currentUser(),
                                             .id = from.id});
    tokenInfo(*token).tokenOwner = ctx_.currentUser();
    mapMovingTkn(token, true);
}

// --- the placement test and a tap on the map ----------------------------

bool TokenPlacing::checkCoordsGood(TokenSpot spot, std::optional<int> size, const stage::Clip* self) {
    // The overlap rule leaves its mark in the builder: the next tilt or pick-up takes the flag and
    // stays upright. A refusal by the fog does not set it.
    const PlacementVerdict v = tokens::checkCoordsGood(spot, size, othersThan(self), facts());
    if (v.blockedByToken) ctx_.builder->doNotWobble = true;
    coordsGood_ = v.good;
    return v.good;
}

// `from` must carry token info, and `display` is the clip's position, not the row's. A source
// without an owner gives a token owned by the current user.
ClipPtr TokenPlacing::makePlaced(const stage::Clip& from, MapPoint display, std::int64_t id, int whichTile,
                                 std::int64_t zOrder) {
    const TokenInfo& f = *findTokenInfo(from);
    ClipPtr token = ctx_.builder->makeToken({.look = f.look,
                                             .tokenName = f.tokenName,
                                             .tokenDesc = f.tokenDesc,
                                             .status = TokenStatus::OnMap,
                                             .dest = core::callHook(ctx_.tokenLayer),
                                             .x = double(display.x),
                                             .y = double(display.y),
                                             .newToken = true,
                                             .dbID = f.dbID,
                                             .which = f.which,
                                             .where = "addATokenToTheMap",
                                             .tokenOwner = f.tokenOwner,
                                             .id = id});
    TokenInfo& info = tokenInfo(*token);
    info.tokenOwner = f.tokenOwner ? f.tokenOwner : ctx_.currentUser();
    info.zOrder = zOrder;
    info.tokenCount = whichTile;
    token->data<maps::MapTokenData>().tSize = f.look.tSize;
    return token;
}

// Writes a new placement of the design and sends it: at once in a game,
// through the map queue on a map.
NewPlacement TokenPlacing::storeNewPlacement(const PlacementScope& s, const TokenInfo& info, MapPoint stored,
                                             std::int64_t z) {
    const std::int64_t now = ctx_.now();
    // nextPlacement() reserves nothing, so the write follows at once; a second call before it
    // would return the same id.
    const NewPlacement np = nextPlacement(*ctx_.db, s, info.dbID.value_or(0));
    write(s, placementPut(s,
                          {.id = np.id,
                           .owner = s.user,
                           .tokenId = info.dbID.value_or(0),
                           .kind = info.which,
                           .stored = stored,
                           .zOrder = z,
                           .whichTile = np.whichTile},
                          now));
    return np;
}

void TokenPlacing::write(const PlacementScope& s, const tiles::RowChange& change) {
    if (ctx_.rows) ctx_.rows->write(rowScope(s), {change});
}

// The test, the limit, the row and the clip come in that order, so a refused tap leaves neither a
// row nor a clip. `stored` is given when a question was confirmed: the pointer is then on the
// question and no longer on the square.
void TokenPlacing::addATokenToTheMap(std::optional<MapPoint> stored, bool justAdded, int amt) {
    const ClipPtr chosen = tokenToAddToMap_;
    if (!chosen || !core::callHook(ctx_.tokenLayer)) return;
    const TokenInfo& info = tokenInfo(*chosen);
    const int size = games::sizeNumberOf(info.look.tSize);
    const TokenSpot spot = stored ? spotOfStored(*stored, size) : snapToken(pointerOnMap(), size);
    if (!checkCoordsGood(spot, size)) return;

    const PlacementScope s = scope();
    // Outside a game nothing is counted, and no query is made.
    const int count = s.inGame ? ownTokensOfKind(*ctx_.db, s, info.which) : 0;
    if (!cartographer() && count >= limitOf(info.which)) {
        // `justAdded` marks the call from a confirmed question and keeps it from asking a second
        // time.
        if (!justAdded) askAddAnother(chosen, count, spot.stored);
        return;
    }
    const std::int64_t z = core::callHook(ctx_.nextZOrder);
    const NewPlacement np = storeNewPlacement(s, info, spot.stored, z);

    ClipPtr token = makePlaced(*chosen, spot.display, np.id, np.whichTile, z);
    tokenInfo(*token).tokenOwner = s.user;
    if (!cartographer()) addTokenIndicatorRing(token);
    // Takes back what the confirmation added to the limits.
    playerMaxPC -= amt;
    playerMaxNPC -= amt;
    playerMaxFOE -= amt;
    // The new token's vision is added after its clip exists. Outside a game the grid stays null
    // and the step is skipped.
    if (games::Visibility* grid = s.inGame ? core::callHook(ctx_.fog.grid) : nullptr;
        grid && core::callHook(ctx_.fog.reveals, info.which)) {
        games::applyVision(*grid, spot.display, core::callHook(ctx_.fog.radius), size,
                           games::VisionChange::Add);
        core::callHook(ctx_.fog.shown, spot.display, size);
    }
}

// The token and its square are captured by value: by the time of the answer the drag that brought
// them is gone, and the shared pointer keeps the clip alive.
void TokenPlacing::askAddAnother(const ClipPtr& token, int count, MapPoint stored) {
    const QString kind = tokenInfo(*token).which;
    if (ctx_.brush) ctx_.brush->clear();
    tokenToAddToMap_ = token;
    core::callHook(ctx_.screen.askAddAnother, limitMessage(count, kind), [this, token, count, stored] {
        // One more for this confirmation; the limits end as they were.
        playerMaxPC += count;
        playerMaxNPC += count;
        playerMaxFOE += count;
        tokenToAddToMap_ = token;
        addATokenToTheMap(stored, true, count);
        // The choice is dropped only if it is still this token and no tool has been picked up
        // since.
        if (tokenToAddToMap_ == token && (!ctx_.brush || ctx_.brush->isEmpty())) tokenToAddToMap_.reset();
    });
    // A tap elsewhere on the question leaves the brush empty.
    tokenToAddToMap_.reset();
}

// --- the indicator ring ---------------------------------------------------

void TokenPlacing::addTokenIndicatorRing(const ClipPtr& token) {
    // The ring is known by its name and by its place at the bottom. A token that has one is only
    // straightened, so repeated calls do not stack rings or start a second spin.
    if (token->numChildren() > 0 && token->childAt(0)->name() == "indicatorRing") {
        checkTokenIndicator(*token);
        return;
    }
    if (!core::callHook(ctx_.indicatorOn) || !ctx_.library) return;
    const QString colour = tokenInfo(*token).look.iColor;
    const std::string cls = ("X1TokenIndicator_" + colour).toStdString();
    // A colour without a ring in the library leaves the token bare.
    if (!ctx_.library->has(cls)) return;
    ClipPtr ring = ctx_.library->create(cls);
    ring->setScale(1.25);
    ring->setMouseEnabled(false);
    ring->setMouseChildren(false);
    const double alpha = colour == QLatin1String("Black") ? 0.5 : 0.75;
    ring->setAlpha(alpha);
    ring->setName("indicatorRing");
    // Index 0 puts the ring beneath the token's picture, which is also where checkTokenIndicator()
    // looks for it.
    token->addChildAt(ring, 0);
    checkTokenIndicator(*token);
    spinRing(ring, alpha, true);
}

// Each finished tween starts the next one the other way: from 0.75 down to 0.075 and back up, with
// a further 45 degrees each time. The weak pointer lets the ring go with its token, and the chain
// ends once the ring is gone or has no parent.
void TokenPlacing::spinRing(const std::weak_ptr<stage::DisplayObject>& weak, double startAlpha, bool down) {
    auto ring = weak.lock();
    if (!ring || !ring->parent()) return;
    const double a = down ? startAlpha * 0.1 : startAlpha;
    stage::tween(ring,
                 {{stage::TweenProperty::Rotation, ring->rotation() + 45}, {stage::TweenProperty::Alpha, a}},
                 {.seconds = kIndicatorSeconds,
                  .onComplete = [this, weak, startAlpha, down] { spinRing(weak, startAlpha, !down); }});
}

void TokenPlacing::checkTokenIndicator(stage::Clip& token) {
    if (token.numChildren() == 0) return;
    const auto& bottom = token.childAt(0);
    // The ring turns with its token, so the opposite angle cancels the tilt: a token at 12 degrees
    // gets a ring at -12.
    if (bottom->name() == "indicatorRing") bottom->setRotation(-token.rotation());
}

// --- drawing stored rows --------------------------------------------------

ClipPtr TokenPlacing::drawPlacedToken(const tiles::TileRow& row, stage::Clip& layer) {
    // A game's design is looked up by id alone, a map's by id and kind together. A row whose
    // design is not found is not drawn, and the caller gets null.
    const bool inGame = row.gameId != 0;
    const auto designs = inGame
                             ? ctx_.db->callDB(Db::User, "Tokens", "*",
                                               {"WHERE id = ? LIMIT 1", {Value((long long)row.tokenId)}})
                             : ctx_.db->callDB(Db::User, "Tokens", "*",
                                               {"WHERE id = ? AND typeId = ? LIMIT 1",
                                                {Value((long long)row.tokenId), Value(row.mapObjectType)}});
    if (designs.empty()) return nullptr;
    const storage::TokenRecord design = storage::TokenRecord::fromRow(designs.front());
    const TokenLook look = TokenLook::fromStored(design);
    const int size = games::sizeNumberOf(look.tSize);
    // The row holds the upper-left square of a 2 × 2 token, so one stored at (300, 200) is shown
    // at (350, 250).
    const TokenSpot spot = spotOfStored(row.point(), size);
    ClipPtr token =
        ctx_.builder->makeToken({.look = look,
                                 .tokenName = design.tokenName,
                                 .tokenDesc = design.tokenDesc,
                                 .status = TokenStatus::OnMap,
                                 .dest = std::static_pointer_cast<stage::Clip>(layer.shared_from_this()),
                                 .x = double(spot.display.x),
                                 .y = double(spot.display.y),
                                 .dbID = row.tokenId,
                                 .which = row.mapObjectType,
                                 .tokenOwner = row.tokenOwner,
                                 .id = row.id});
    // The row's numbers go onto the clip because a later move or removal is written from the clip,
    // not read back from the database.
    TokenInfo& info = tokenInfo(*token);
    info.tokenOwner = row.tokenOwner;
    info.tokenCount = row.whichTile;
    info.zOrder = row.zOrder;
    token->data<maps::MapTokenData>().tSize = look.tSize;
    if (row.tokenOwner == ctx_.currentUser() && !cartographer()) addTokenIndicatorRing(token);
    return token;
}

void TokenPlacing::removeDesign(std::int64_t designId) {
    const ClipPtr layer = core::callHook(ctx_.tokenLayer);
    if (!layer) return;
    // Gathered first, because killing a clip changes the child list being walked. Tokens of the
    // same design with another owner stay.
    std::vector<stage::DisplayObjectPtr> going;
    for (const auto& child : layer->children())
        if (const TokenInfo* info = findTokenInfo(*child);
            info && info->dbID == designId && info->tokenOwner == ctx_.currentUser())
            going.push_back(child);
    games::Visibility* grid = ctx_.play->open.inGame() ? core::callHook(ctx_.fog.grid) : nullptr;
    for (const auto& clip : going) {
        // A token that lit the fog takes its light along at once.
        if (takeVision(ctx_.fog, grid, *clip)) {
            ctx_.listeners->killChild(clip);
            continue;
        }
        // The tween must not keep the clip alive, and the clip may be gone before the fade ends;
        // then there is nothing left to kill.
        std::weak_ptr<stage::DisplayObject> weak = clip;
        stage::tween(clip, {{stage::TweenProperty::Alpha, 0}}, {.seconds = 0.5, .onComplete = [this, weak] {
                                                                    if (auto c = weak.lock())
                                                                        ctx_.listeners->killChild(c);
                                                                }});
    }
}

void TokenPlacing::redrawDesign(std::int64_t designId, const TokenLook& look, const QString& storedName,
                                const QString& tokenDesc) {
    const ClipPtr layer = core::callHook(ctx_.tokenLayer);
    if (!layer) return;
    std::vector<ClipPtr> old;
    for (const auto& child : layer->children())
        if (const TokenInfo* info = findTokenInfo(*child);
            info && info->dbID == designId && info->tokenOwner == ctx_.currentUser())
            old.push_back(std::static_pointer_cast<stage::Clip>(child));
    games::Visibility* grid = ctx_.play->open.inGame() ? core::callHook(ctx_.fog.grid) : nullptr;
    const int size = games::sizeNumberOf(look.tSize);
    for (const ClipPtr& clip : old) {
        const TokenInfo was = tokenInfo(*clip);
        // Taken before the new token joins the layer. With five tokens and the old one at 2, the
        // new one is added at 5, slides to 4 when the old one is killed, and is then moved to 2.
        const int index = layer->childIndex(*clip);
        // The row's place is the old display less the old size's offset; the
        // new size puts the token, and its vision, where a fresh build would.
        const MapPoint shown = displayOf(*clip);
        // A 2 × 2 token shown at (350, 250) is stored at (300, 200). Redrawn as a single square it
        // lands on (300, 200); a single one there that grows is shown at (350, 250).
        const MapPoint stored = sizeOf(*clip) == 2 ? MapPoint{shown.x - 50, shown.y - 50} : shown;
        const TokenSpot spot = spotOfStored(stored, size);
        // Has to run while the old clip still has its place and size, since the vision is taken
        // out by those.
        const bool lit = takeVision(ctx_.fog, grid, *clip);
        ClipPtr token = ctx_.builder->makeToken({.look = look,
                                                 .tokenName = storedName,
                                                 .tokenDesc = tokenDesc,
                                                 .status = TokenStatus::OnMap,
                                                 .dest = layer,
                                                 .x = double(spot.display.x),
                                                 .y = double(spot.display.y),
                                                 .dbID = designId,
                                                 .which = was.which,
                                                 .tokenOwner = was.tokenOwner,
                                                 .id = was.id});
        TokenInfo& info = tokenInfo(*token);
        info.tokenOwner = was.tokenOwner;
        info.tokenCount = was.tokenCount;
        info.zOrder = was.zOrder;
        token->data<maps::MapTokenData>().tSize = look.tSize;
        // Set before the ring is added, so that the ring is straightened against the final angle.
        token->setRotation(clip->rotation());
        ctx_.listeners->killChild(clip);
        layer->setChildIndex(*token, std::min(index, layer->numChildren() - 1));
        if (!cartographer()) addTokenIndicatorRing(token);
        // True only if there was a grid to take the vision from, so the grid is not null here.
        if (lit) {
            games::applyVision(*grid, spot.display, core::callHook(ctx_.fog.radius), size,
                               games::VisionChange::Add);
            core::callHook(ctx_.fog.shown, spot.display, size);
            token->setVisible(true);
            token->setAlpha(1);
        }
    }
}

// --- dragging -------------------------------------------------------------

std::optional<HeldPlacement> TokenPlacing::heldPlacement() const {
    // A token on its way from the bar has no row of its own yet, so there is no placement to name.
    if (!drag_ || drag_->fromBar) return std::nullopt;
    const TokenInfo& info = tokenInfo(*drag_->token);
    return HeldPlacement{info.id, info.tokenOwner};
}

// Players may lift only their own tokens; the cartographer may lift any. The vision is lifted
// here, before the copy is made, so that the drop can tell which squares this token alone lit.
void TokenPlacing::moveTokenOnMap(const ClipPtr& placed) {
    const TokenInfo& info = tokenInfo(*placed);
    if (!cartographer() && info.tokenOwner != ctx_.currentUser()) return;
    auto drag = std::make_unique<Drag>();
    drag->token = placed;
    if (ctx_.play->open.inGame()) {
        if (info.tokenOwner == ctx_.currentUser())
            drag->ownDice = true;
        else
            drag->otherDice = true;
    }
    takeVisionAtPress(*drag);
    core::callHook(ctx_.screen.title, displayName(*placed));
    startDrag(std::move(drag));
}

// Works like takeVision() but does not report the squares as taken: the drag keeps them, and the
// drop reports them together with the new place.
void TokenPlacing::takeVisionAtPress(Drag& drag) {
    games::Visibility* grid = ctx_.play->open.inGame() ? core::callHook(ctx_.fog.grid) : nullptr;
    const TokenInfo& info = tokenInfo(*drag.token);
    if (!grid || !core::callHook(ctx_.fog.reveals, info.which)) return;
    drag.visionAt = displayOf(*drag.token);
    drag.visionSize = sizeOf(*drag.token);
    const games::SquareSet before = grid->removed;
    games::applyVision(*grid, *drag.visionAt, core::callHook(ctx_.fog.radius), drag.visionSize,
                       games::VisionChange::Remove);
    // The squares it darkened are the drag's until its drop shows them.
    for (auto it = grid->removed.begin(); it != grid->removed.end();) {
        if (before.contains(*it)) {
            ++it;
            continue;
        }
        drag.darkened.insert(*it);
        it = grid->removed.erase(it);
    }
}

void TokenPlacing::mapMovingTkn(const ClipPtr& token, bool fromBar) {
    auto drag = std::make_unique<Drag>();
    drag->token = token;
    drag->fromBar = fromBar;
    startDrag(std::move(drag));
}

void TokenPlacing::startDrag(std::unique_ptr<Drag> drag) {
    const TokenInfo& info = tokenInfo(*drag->token);
    if (!cartographer() && info.tokenOwner != ctx_.currentUser()) return;
    // Must come before the new copy is built, since clearTokenHolder() empties the drag layer and
    // resets the shared listeners.
    if (drag_) clearTokenHolder();
    if (!drag->fromBar) core::callHook(ctx_.screen.removeIndicator, true);
    const QPointF at = ctx_.dragLayer->globalToLocal(ctx_.stage->mousePosition());
    drag->copy = ctx_.builder->makeToken({.look = info.look,
                                          .tokenName = info.tokenName,
                                          .tokenDesc = info.tokenDesc,
                                          .status = TokenStatus::MapDrag,
                                          .dest = ctx_.dragLayer,
                                          .x = at.x(),
                                          .y = at.y(),
                                          .newToken = true,
                                          .dbID = info.dbID,
                                          .which = info.which,
                                          .where = "mapMovingToken",
                                          .tokenOwner = info.tokenOwner,
                                          .id = info.id});
    // The map shows at 1 / zoom: so does the copy.
    const int zoom = std::max(1, ctx_.play->view.zoom());
    drag->copy->setScale(drag->copy->scaleX() / zoom);
    tokenInfo(*drag->copy).tokenCount = info.tokenCount;
    ctx_.listeners->addEL(*ctx_.stage, EventType::MouseUp, drop_, "cleartheholder");
    // The release callback is empty because `drop_` hears the same mouse-up and does the drop.
    // Either handler may come first: the follow's own release leaves the drag and its copy alone,
    // and clearTokenHolder() cancels a follow that is still on.
    follow_.followToMap(drag->copy, [] {});
    drag->blocked = !drag->fromBar;
    // A drag from the map raises the blockers here and again at the release; the drop lowers them
    // once and clearTokenHolder() once more. A drag from the bar raises them only at the release.
    if (drag->blocked) core::callHook(ctx_.screen.blockersOn);
    drag_ = std::move(drag);
    core::callHook(ctx_.draggingToken, true);
}

void TokenPlacing::cleartheholder() {
    if (!drag_) return;
    // The reference points into `drag_`, so none of the drops may let go of it; clearTokenHolder()
    // does so at the end.
    Drag& d = *drag_;
    const QPointF onStage = ctx_.pointer ? ctx_.pointer() : ctx_.stage->mousePosition();
    // The same line at which the follow first shows the copy: at or above it the drop is for the
    // map, below it for the bar.
    const bool onBar = onStage.y() > ctx_.bounds().barLine();
    // Comes before the drops: it sets switchtodice(), which tells them to leave the dice title
    // standing.
    if (d.ownDice && !onBar) showOwnDiceSets(d.token);
    if (d.otherDice) cancelDiceBar();
    core::callHook(ctx_.screen.blockersOn);
    const int size = sizeOf(*d.token);
    const TokenSpot spot = snapToken(pointerOnMap(), size);
    // Passes the token itself, which still stands at its old place, and needs the drag's darkened
    // squares, so it runs before the drag is cleared.
    const bool good = checkCoordsGood(spot, size, d.token.get());
    if (onBar)
        dropOnBar(d);
    else if (good)
        dropOnMap(d, spot);
    else
        refuseDrop(d);
    clearTokenHolder();
}

void TokenPlacing::dropOnBar(Drag& d) {
    if (!d.fromBar) {
        const PlacementScope s = scope();
        const TokenInfo& info = tokenInfo(*d.token);
        const std::int64_t now = ctx_.now();
        if (s.inGame && core::callHook(ctx_.screen.barShowsDice)) cancelDiceBar();
        // The row's id and owner are read from the clip, so the removal is written before the clip
        // is killed.
        write(s, placementRemoval(s, info.id, info.tokenOwner, now));
        core::callHook(ctx_.screen.blockersOff);
        // The vision was lifted at the press and is not put back, so the squares it alone lit are
        // now reported dark.
        if (s.inGame && d.visionAt) core::callHook(ctx_.fog.taken, *d.visionAt, d.darkened);
    } else {
        core::callHook(ctx_.screen.blockersOff);
    }
    // A token from the bar has no row, so ending its clip is all that is left to do.
    ctx_.listeners->killChild(d.token);
}

// False means that the player is at the limit and has been asked. The token is then neither stored
// nor placed, and the caller must stop there.
bool TokenPlacing::placeNewFromDrop(Drag& d, TokenSpot spot) {
    const PlacementScope s = scope();
    TokenInfo& info = tokenInfo(*d.token);
    const int count = s.inGame ? ownTokensOfKind(*ctx_.db, s, info.which) : 0;
    if (s.inGame && !cartographer() && count >= limitOf(info.which)) {
        core::callHook(ctx_.screen.blockersOff);
        askAddAnother(d.token, count, spot.stored);
        return false;
    }
    const std::int64_t z = core::callHook(ctx_.nextZOrder);
    const NewPlacement np = storeNewPlacement(s, info, spot.stored, z);
    // From here on the clip answers for its own row; a later move or removal uses this id.
    info.id = np.id;
    info.tokenCount = np.whichTile;
    info.zOrder = z;
    info.tokenOwner = s.user;
    d.token->data<maps::MapTokenData>().tSize = info.look.tSize;
    return true;
}

void TokenPlacing::dropOnMap(Drag& d, TokenSpot spot) {
    const PlacementScope s = scope();
    TokenInfo& info = tokenInfo(*d.token);
    // A move writes the existing row with its id, owner, order and instance unchanged; only a
    // token from the bar goes through the limit and gets new numbers.
    if (!d.fromBar) {
        const std::int64_t now = ctx_.now();
        write(s, placementMove(s,
                               {.id = info.id,
                                .owner = info.tokenOwner,
                                .tokenId = info.dbID.value_or(0),
                                .kind = info.which,
                                .stored = spot.stored,
                                .zOrder = info.zOrder,
                                .whichTile = info.tokenCount},
                               now));
    } else if (!placeNewFromDrop(d, spot)) {
        return;
    }
    // Placed before restoreVision(), which may have the token looked at again where it now stands.
    d.token->setPosition(spot.display.x, spot.display.y);
    restoreVision(d, spot);
    if (const ClipPtr layer = core::callHook(ctx_.tokenLayer)) layer->addChild(d.token);  // on top
    // A one-shot flag: when dice sets were just opened their title stays, and the next drop sets
    // the title again.
    if (switchtodice())
        switchtodice() = false;
    else
        core::callHook(ctx_.screen.title, displayName(*d.token));
    // The tilt comes before the ring is straightened; the other way round the ring would keep the
    // old angle.
    tilt(*d.token);
    if (!cartographer()) addTokenIndicatorRing(d.token);
    checkTokenIndicator(*d.token);
    core::callHook(ctx_.screen.blockersOff);
}

void TokenPlacing::restoreVision(Drag& d, std::optional<TokenSpot> at) {
    if (!ctx_.play->open.inGame()) return;
    games::Visibility* grid = core::callHook(ctx_.fog.grid);
    if (!grid) return;
    // The old place is reported first and the new one after it, so squares under both end up
    // shown.
    if (d.visionAt) core::callHook(ctx_.fog.taken, *d.visionAt, d.darkened);
    const TokenInfo& info = tokenInfo(*d.token);
    // Without a spot the drop was refused, and the light returns to where the token still stands.
    const MapPoint where = at ? at->display : displayOf(*d.token);
    const int size = sizeOf(*d.token);
    if (core::callHook(ctx_.fog.reveals, info.which)) {
        games::applyVision(*grid, where, core::callHook(ctx_.fog.radius), size, games::VisionChange::Add);
        core::callHook(ctx_.fog.shown, where, size);
        stage::stopTweens(*d.token);  // a fade from where it stood would dim it again
        d.token->setVisible(true);
        d.token->setAlpha(1);
    } else {
        // This token gives no light of its own, so whether it shows is decided anew at its present
        // place.
        core::callHook(ctx_.fog.lookAgain, *d.token);
    }
}

// The real token never left its square, so there is no position to undo and no row to write. A
// token from the bar was never stored and simply goes.
void TokenPlacing::refuseDrop(Drag& d) {
    if (!d.fromBar) {
        if (switchtodice())
            switchtodice() = false;
        else
            core::callHook(ctx_.screen.title, displayName(*d.token));
        restoreVision(d, std::nullopt);
        // When another token was in the way, checkCoordsGood() has set doNotWobble: with wobble
        // on, this call uses the flag up and the token keeps its angle.
        tilt(*d.token);
        checkTokenIndicator(*d.token);
    }
    core::callHook(ctx_.screen.blockersOff);
}

// Ends a drag with or without a drop; it writes no row and moves no token.
void TokenPlacing::clearTokenHolder() {
    ctx_.listeners->removeEL(*ctx_.stage, EventType::MouseUp, drop_);
    // The follow lets go of the copy before the copy is killed below.
    follow_.cancel();
    // Moved into a local, so `drag_` is already empty when the hooks below run.
    std::unique_ptr<Drag> d = std::move(drag_);
    if (ctx_.dragLayer)
        while (ctx_.dragLayer->numChildren() > 0)
            ctx_.listeners->killChild(ctx_.dragLayer->children().back());
    // Lowers only the blockers raised at the press; each drop has lowered its own.
    if (d && d->blocked) core::callHook(ctx_.screen.blockersOff);
    core::callHook(ctx_.screen.removeIndicator, false);
    core::callHook(ctx_.draggingToken, false);
}

// --- taps in games ----------------------------------------------------------

void TokenPlacing::showOwnDiceSets(const ClipPtr& token) {
    core::PlayState& p = *ctx_.play;
    const TokenInfo& info = tokenInfo(*token);
    // Choosing the same token again reports no change, and the dice sets are then rebuilt only if
    // the bar is showing something else.
    const bool changed = p.dice.rollAs(info.id, info.dbID, displayName(*token));
    switchtodice() = true;
    core::callHook(ctx_.screen.showDiceSets, diceTitle(p.dice.tokenName()),
                   changed || !core::callHook(ctx_.screen.barShowsDice));
}

void TokenPlacing::justClickToken(const ClipPtr& placed) {
    core::callHook(ctx_.screen.title, displayName(*placed));
    switchtodice() = true;
    cancelDiceBar();
}

// Does nothing when the bar shows no dice, so callers need not ask first.
void TokenPlacing::cancelDiceBar() {
    if (!core::callHook(ctx_.screen.barShowsDice)) return;
    core::callHook(ctx_.screen.leaveDiceSets);
}

void TokenPlacing::reset() {
    // A drag still on ends without a drop, before the flags it may have used go back to their
    // starting values.
    if (drag_) clearTokenHolder();
    tokenToAddToMap_.reset();
    coordsGood_ = true;
    switchtodice() = false;
    // Back to the starting limits, one PC and no NPC or foe, whatever a confirmation had added.
    playerMaxPC = 1;
    playerMaxNPC = playerMaxFOE = 0;
}

}  // namespace vellane::tokens
