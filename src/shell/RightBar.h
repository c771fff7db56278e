#pragma once

#include "shell/ShellContext.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vellane::stage {
class Timer;
class Event;
}  // namespace vellane::stage

namespace vellane::shell {

class Blockers;

// One icon of the column: its library class, its title and what a click does.
struct RBIconEntry {
    QString icon;
    QString title;
    std::function<void()> click;
};

// The main menu along the right edge: a column of icons that slides in and
// out, by code or by dragging its tab.
class RightBar {
public:
    RightBar(ShellContext& context, Blockers& blockers);
    ~RightBar();

    void build();
    void placeFrame();
    const stage::ClipPtr& clip() const { return bar_; }

    // The icons in their order; each feature adds its own.
    std::vector<RBIconEntry> rbIcons;
    void setUpRbIcons();

    void rightBarOpen();
    void rightBarClose();
    bool rbOpenNow() const { return rbOpenNow_; }
    // The tab answers presses only once the user is in the application.
    void setGrab(bool on);

    double rbOpenPos() const { return openPos_; }
    double rbClosePos() const { return openPos_ + kCloseBuffer + 8; }

    static constexpr double kCloseBuffer = 70;
    static constexpr double kMaxTweenTime = 0.25;

private:
    void slideTo(double x);
    void rbDragOn();
    void rbDragTimer();
    void rbDragOff();

    ShellContext& ctx_;
    Blockers& blockers_;
    stage::ClipPtr bar_;
    double openPos_ = 0;
    bool rbOpenNow_ = false;
    bool dragging_ = false;
    double dragOffset_ = 0;
    std::unique_ptr<stage::Timer> dragTimer_;
};

}  // namespace vellane::shell
