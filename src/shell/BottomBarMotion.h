#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/Glide.h"

#include <functional>
#include <memory>
#include <vector>

namespace vellane::stage {
class Timer;
}

namespace vellane::shell {

struct ShellContext;
class Blockers;
class BottomBar;

// What the strips' owners tell the motion; any left empty does nothing.
struct StripHooks {
    // The lazy list brought in line with the strip's position.
    std::function<void()> checkBBChildren;
    // A token is in hand: the strip does not move under it.
    std::function<bool()> holdingToken;
    // A drag that began on the erase button does not ask to erase the map.
    std::function<void()> stopEraseTimer;
    // The strip's resting x after a drag or a glide (the tile palette keeps it).
    std::function<void(double x)> settled;
};

// The bottom bar's motion: the whole bar slides open and closed, by code or
// by its handle, and a strip wider than the area drags sideways, glides on
// after a flick and springs back from either end.
class BottomBarMotion {
public:
    BottomBarMotion(ShellContext& context, Blockers& blockers, BottomBar& bar);
    ~BottomBarMotion();

    // Listens to the bar's handle; once the bar is built.
    void build();
    void bottomBarOpen();
    void bottomBarClose();
    double bbOpenPos() const;
    double bbClosePos() const { return bbOpenPos() + bbCloseBuffer; }
    bool draggingBBar() const { return draggingBBar_; }

    // A press on a strip; its builder registers this on the holder that scrolls.
    void downBB(const stage::ClipPtr& strip, StripHooks hooks = {});
    bool draggingBB() const { return draggingBB_; }
    // The strip's x at its left end (the builders set where they put it).
    double bbInitialX = 0;
    double bbMinX() const;

    static constexpr double bbCloseBuffer = 95;
    static constexpr double bbMaxTweenTime = 0.25;

private:
    void slideTo(double y);
    void bbDragOn();
    void bbDragTimer();
    void bbDragOff();
    void stripTick();
    void stripRelease();
    void glideStep(double step);
    void checkBBEdges(bool fromRelease);
    void lowerStripHold();
    double pointerXInBar() const;

    ShellContext& ctx_;
    Blockers& blockers_;
    BottomBar& bar_;
    std::unique_ptr<stage::Timer> dragTimer_;
    std::unique_ptr<stage::Timer> stripTimer_;
    stage::AxisGlide glide_;
    bool draggingBBar_ = false;
    double bbDragOffset_ = 0;

    stage::ClipPtr strip_;
    StripHooks hooks_;
    bool draggingBB_ = false;
    bool stripHeld_ = false;  // the blockers of this drag are up
    double initialDragOffset_ = 0;
    double offset_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::shell
