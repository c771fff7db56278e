/*
 * Holds the visibility grid and vision points of the open game and shows them in one of two ways:
 * as alphas and fades on the view's clips, or as circles in the overlay. rebuild reads both from
 * the stored rows and fixes the facts; activate relies on those facts, so it has to come after.
 * Live changes enter through shown, taken and changed, which update the circles and then let
 * fadeNotes turn the squares noted in fog_ into fades. With on_ false, the queries answer as if
 * there were no fog.
 */
#include "games/play/GameFog.h"

#include "games/play/LeavingClip.h"
#include "games/rules/FogFades.h"
#include "maps/view/MapView.h"
#include "platform/stage/Tween.h"
#include "tokens/TokenClip.h"

#include <cmath>

namespace vellane::games {

using storage::Db;
using storage::Value;

namespace {

// A null clip is skipped, and done is then not called; callers can pass the result of a lookup
// that found nothing.
void fadeTo(const stage::DisplayObjectPtr& clip, double alpha, std::function<void()> done = {}) {
    if (!clip) return;
    stage::tween(clip, {{stage::TweenProperty::Alpha, alpha}},
                 {.seconds = kFowTweenSeconds, .ease = stage::Ease::SineIn, .onComplete = std::move(done)});
}

// Rounded, not cut off: a clip resting at 149.9999 belongs to 150, and a plain cast would give
// 149.
MapPoint pointOf(const stage::DisplayObject& d) {
    return {int(std::lround(d.x())), int(std::lround(d.y()))};
}

}  // namespace

GameFog::GameFog(io::Scheduler* scheduler) : overlay_(scheduler) {}

// With the fog off, the grid and points stay empty and the database is not asked.
void GameFog::rebuild(storage::Database& db, const FogFacts& facts) {
    facts_ = facts;
    on_ = fogOn(facts.inGame, facts.settings.mode);
    fog_.clear();
    points_.clear();
    if (!on_) return;
    // The cartographer gets the 'opc' rows whatever allyView says.
    const bool allies = facts.settings.allyView != 0 || facts.role == Role::Cartographer;
    const auto rows =
        db.callDB(Db::User, "gameData", "gameData.XX AS [XX], gameData.YY AS [YY], Tokens.tSize AS [tSize]",
                  {QStringLiteral("JOIN Tokens ON Tokens.id = gameData.tokenId WHERE gameData.gameId = ? AND "
                                  "gameData.mapId = ? AND gameData.blob = 999 AND "
                                  "gameData.mapObjectType IN ('pc'%1)")
                       .arg(allies ? QStringLiteral(", 'opc'") : QString()),
                   {Value((long long)facts.gameId), Value((long long)facts.mapId)}});
    std::vector<VisionSource> sources;
    for (const auto& r : rows)
        sources.push_back({{int(r["XX"].toInt()), int(r["YY"].toInt())}, int(r["tSize"].toInt()) + 1});
    RebuiltFog rebuilt = rebuildVisibility(sources, facts.settings.radius);
    fog_ = std::move(rebuilt.fog);
    if (facts.realistic) points_ = std::move(rebuilt.points);
}

void GameFog::activate(const FogFacts& facts) {
    // Just the zoom facts are taken over. Role, radius and the realistic option stay as rebuild
    // got them, so the overlay matches the grid.
    facts_.mapZoom = facts.mapZoom;
    facts_.zooming = facts.zooming;
    if (!on_) {
        overlay_.deactivate(true, false);
        return;
    }
    overlay_.activate(points_, {.realistic = facts_.realistic,
                                .radius = facts_.settings.radius,
                                .role = facts_.role,
                                .mapZoom = facts_.mapZoom,
                                .zooming = facts_.zooming});
}

void GameFog::deactivate(bool instant) {
    overlay_.deactivate(instant, facts_.zooming);
}

void GameFog::forget() {
    fog_.clear();
    points_.clear();
    on_ = false;
    // The view goes as well; whoever still shows one has to call setView again.
    view_ = nullptr;
    overlay_.deactivate(true, false);
}

bool GameFog::revealed(MapPoint square) const {
    return !on_ || facts_.role == Role::Cartographer || fog_.isVisible(square);
}

double GameFog::squareAlpha(MapPoint square) const {
    return blockFog() ? parchmentAlpha(fog_.isVisible(square), facts_.role) : 1.0;
}

double GameFog::tileAlpha(MapPoint square) const {
    return blockFog() ? rowTileAlpha(fog_.isVisible(square), facts_.role) : 1.0;
}

bool GameFog::tokenSeen(QPointF display, int sizeNumber) const {
    if (!on_) return true;
    const MapPoint at{int(std::lround(display.x())), int(std::lround(display.y()))};
    // A token of size 2 is looked up 50 units up and left of where it is displayed: one at (300,
    // 300) is tested from (250, 250). Sizes above 2 count as seen without asking the grid.
    const MapPoint row = sizeNumber == 2 ? MapPoint{at.x - 50, at.y - 50} : at;
    return sizeNumber > 2 || tokenInSight(fog_, row, sizeNumber);
}

void GameFog::dimBuiltView() {
    if (!view_) return;
    // The function holds this object, so the view must not call it after the fog is gone. Under
    // any other fog it is taken off, or tiles would keep being dimmed.
    if (blockFog())
        view_->clips().fogAlpha = [this](MapPoint p) { return tileAlpha(p); };
    else
        view_->clips().fogAlpha = nullptr;
    if (!blockFog()) return;
    for (const char* layer : {"blob", "edge", "indiv"})
        for (const auto& clip : view_->tilesOf(layer))
            if (const auto* d = clip->findData<tiles::TileClipData>()) clip->setAlpha(tileAlpha(d->at));
}

void GameFog::shown(MapPoint point, int sizeNumber) {
    // The point is entered first, because makeCircle is handed the points: size 2 is stored as
    // 200.
    points_[point] = sizeNumber * 100;
    overlay_.makeCircle(point, points_, true);
    fadeNotes();
}

void GameFog::taken(MapPoint point, const SquareSet& darkened) {
    overlay_.removeCircle(point, points_, true);
    // A square that another source still sees is not noted as dark.
    for (MapPoint sq : darkened)
        if (!fog_.isVisible(sq)) fog_.removed.insert(sq);
    fadeNotes();
}

void GameFog::changed(const FogDelta& delta) {
    // The lost point goes first: should both be the same point, the other order would take away
    // what was just added.
    if (delta.lost) overlay_.removeCircle(*delta.lost, points_, true);
    for (MapPoint sq : delta.darkened)
        if (!fog_.isVisible(sq)) fog_.removed.insert(sq);
    fog_.added.insert(delta.lit.begin(), delta.lit.end());
    if (delta.gained) {
        // gainedSize is stored as it comes, where shown multiplies a size number by 100.
        points_[*delta.gained] = delta.gainedSize;
        overlay_.makeCircle(*delta.gained, points_, true);
    }
    fadeNotes();
}

void GameFog::lookAgain(stage::Clip& token) {
    // A fade still running from where the token stood would end in that
    // square's look.
    stage::stopTweens(token);
    const tokens::TokenInfo* info = tokens::findTokenInfo(token);
    // A token without info is measured as "X1".
    const int size = sizeNumberOf(info ? info->look.tSize : QStringLiteral("X1"));
    if (!on_ || tokenSeen({token.x(), token.y()}, size)) {
        token.setVisible(true);
        token.setAlpha(1);
        return;
    }
    if (facts_.role == Role::Cartographer) {
        token.setVisible(true);
        // Under block fog the cartographer sees an unseen token at half strength; under the
        // realistic fog the overlay does the darkening.
        token.setAlpha(facts_.realistic ? 1 : 0.5);
    } else {
        token.setVisible(false);
    }
}

// The notes become fades of the squares' clips and of the tokens on them.
void GameFog::fadeNotes() {
    // A square lit again before it was shown dark stays lit.
    std::erase_if(fog_.removed, [this](MapPoint sq) { return fog_.isVisible(sq); });
    // Without a view, or under the realistic fog, no clip needs a fade. The notes are dropped so
    // they cannot pile up and play later.
    if (!view_ || !blockFog()) {
        fog_.added.clear();
        fog_.removed.clear();
        return;
    }
    // Both lists grow together, since a fade names its token by index. Leaving clips stay out, or
    // a removed token could be faded back in.
    std::vector<TokenSpot> spots;
    std::vector<stage::DisplayObjectPtr> tokenClips;
    if (auto layer = view_->layer("tokens"))
        for (const auto& child : layer->children())
            if (const auto* info = tokens::findTokenInfo(*child); info && !isLeaving(*child)) {
                spots.push_back({pointOf(*child), sizeNumberOf(info->look.tSize)});
                tokenClips.push_back(child);
            }
    for (const SquareFade& f : showNotes(fog_, spots, facts_.role, true)) {
        fadeTo(view_->parchmentAt(f.square), f.parchment);
        if (const auto* record = view_->squares().find(f.square)) {
            for (const auto& t : record->blob)
                fadeTo(view_->clips().clipOf(tiles::Layer::Area, t.zOrder), f.tiles);
            for (const auto& t : record->indiv)
                fadeTo(view_->clips().clipOf(tiles::Layer::Object, t.zOrder), f.tiles);
            for (const auto& t : record->edge)
                if (t) fadeTo(view_->clips().clipOf(tiles::Layer::Edge, t->zOrder), f.tiles);
        }
        if (!f.token || !f.tokenLook) continue;
        const auto& clip = tokenClips[*f.token];
        if (f.tokenLook->shown) {
            // An earlier fade may have ended by hiding the clip, and alpha alone would not bring
            // it back.
            clip->setVisible(true);
            fadeTo(clip, f.tokenLook->alpha);
        } else {
            // The callback holds the token weakly, so it does not itself keep a removed token
            // alive.
            std::weak_ptr<stage::DisplayObject> weak = clip;
            fadeTo(clip, 0, [weak] {
                if (auto c = weak.lock()) c->setVisible(false);
            });
        }
    }
}

}  // namespace vellane::games
