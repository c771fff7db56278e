#pragma once

// A token clip that follows the pointer while it is held: the token being
// designed, picked up and moved about its page, and a token on its way from
// the bottom bar or the map to a square. Each drag keeps its own grab offset
// and ends at its own release.

#include "FWS/Random.h"
#include "core/hooks/RequiredHooks.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Handler.h"

#include <QPointF>

#include <functional>
#include <optional>

namespace vellane::core {
class ListenerRegistry;
}
namespace vellane::stage {
class Stage;
}

namespace vellane::tokens {

// Where the bars and rulers stand, in stage units.
struct FollowBounds {
    double bottomBarY = 0, bottomBarHeight = 0;
    double rightBarX = 0, rightBarWidth = 0;
    double hRulerY = 0, hRulerHeight = 0;
    double vRulerX = 0, vRulerWidth = 0;
    // Above it a token from the bar or the map shows: the bar's y minus 177.
    double barLine() const { return bottomBarY - 177; }
    // The designed token drops when the pointer reaches a bar or a ruler.
    bool atBorder(QPointF p) const {
        return p.y() >= bottomBarY - bottomBarHeight || p.y() <= hRulerY + hRulerHeight ||
               p.x() >= rightBarX - rightBarWidth || p.x() <= vRulerX + vRulerWidth;
    }
};

struct FollowContext {
    core::ListenerRegistry* listeners = nullptr;
    stage::Stage* stage = nullptr;
    fws::RandomSource* random = nullptr;
    std::function<FollowBounds()> bounds;
    // The pointer in the application's units, where the bounds are measured.
    std::function<QPointF()> pointer;
    std::function<bool()> wobbleOn;
    // One pick-up after the placement test refused a square stands upright.
    std::function<bool()> takeDoNotWobble;
    // The copy is shown over the map: its name goes to the bar's title.
    std::function<void(const stage::ClipPtr&)> shownOverMap;
};

class TokenFollow {
public:
    static constexpr int kTokenRotation = 18;
    static constexpr double kSizeIncrease = 0.05;

    explicit TokenFollow(FollowContext context);
    ~TokenFollow();
    TokenFollow(const TokenFollow&) = delete;
    TokenFollow& operator=(const TokenFollow&) = delete;

    // `moveTokenOn`: the designed token, pressed.
    void moveTokenOn(const stage::ClipPtr& token);
    // A copy that the bar or the map hands over: it follows with its centre
    // under the pointer, hidden until it rises above the bar line. Its
    // release is the caller's (`released`).
    void followToMap(const stage::ClipPtr& copy, std::function<void()> released);
    // `moveTokenOffHandler`: the drag ends where the token is.
    void moveTokenOffHandler();

    // Stops following without a drop (the copy is going).
    void cancel();

    // `moveToken`, once a frame.
    void moveToken();

    const stage::ClipPtr& tokenMoving() const { return token_; }
    bool holdingToken() const { return holding_; }
    bool following() const { return token_ != nullptr; }

private:
    void startFollowing();
    void stopFollowing();
    void moveTokenOff();
    int randomTilt();
    QPointF pointerIn(const stage::DisplayObject& parent) const;

    FollowContext ctx_;
    stage::ClipPtr token_;
    bool borderBound_ = false;
    bool holding_ = false;
    QPointF grab_;  // the pointer in the token's parent minus the token's position at the press
    std::function<void()> released_;
    stage::Handler frame_;
    stage::Handler release_;
};

}  // namespace vellane::tokens
