#pragma once

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "net/MapUse.h"
#include "platform/stage/Glide.h"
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
    // Formats the bar's texts for the face in use; a label longer than the
    // wood it stands on shrinks to it.
    void fitCaptions();

    void rightBarOpen();
    void rightBarClose();
    bool rbOpenNow() const { return rbOpenNow_; }
    // The tab answers presses only once the user is in the application.
    void setGrab(bool on);

    double rbOpenPos() const { return openPos_; }
    // How much of the area's right edge the column hides for good: on a wide
    // screen it stands open beside the pages, so strips that scroll under it
    // must be able to bring their last item out from beneath it.
    double coveredWidth() const;
    // How much of the area's right edge the column hides while it is open.
    double columnWidth() const;
    double rbClosePos() const { return openPos_ + kCloseBuffer + 8; }

    static constexpr double kCloseBuffer = 70;
    static constexpr double kMaxTweenTime = 0.25;
    static constexpr double kRbiY = 38;

    // The column scrolls when it is taller than the area: by drag, with a
    // flick glide and a spring back at its ends, and by the wheel.
    void downRB();
    void wheelRB(stage::Event& event);
    void checkRBEdges();
    double rbParchMinY() const;
    double rbParchInitialY() const;
    bool draggingRB() const { return draggingRB_; }
    bool draggingRBar() const { return dragging_; }

    // While set, the map (game) icon opens its room rather than the map
    // (game) opened last: there is none to return to. Both are set at start.
    bool ftcRB_map() const { return ftcRB_map_; }
    bool ftcRB_game() const { return ftcRB_game_; }
    // The map's (game's) icon leads back into the one opened now, or to its room.
    void leadBackInto(net::MapUse use) { (use == net::MapUse::Game ? ftcRB_game_ : ftcRB_map_) = false; }
    void leadToRoom(net::MapUse use) { (use == net::MapUse::Game ? ftcRB_game_ : ftcRB_map_) = true; }
    // A map page shows this map or game: its icon leads back, the other's to its room.
    void opened(net::MapUse use) {
        leadToRoom(use == net::MapUse::Game ? net::MapUse::Map : net::MapUse::Game);
        leadBackInto(use);
    }
    void leadIconsToRooms() { ftcRB_map_ = ftcRB_game_ = true; }
    // The map's (game's) icon was tapped off the map pages while it leads
    // back: the map (game) left open is to show again.
    core::Signal<net::MapUse> returnTapped;

    // The indicator on the tab pulses while this is set (unread chat).
    bool rbFlashing = false;
    void rbIndicatorFlash();

    // The guard over the column while a token design is unsaved: a click on
    // an icon that leaves the page asks first.
    void makeAreYouSure();
    void removeAreYouSure();
    bool checkingSure() const { return checkingSure_; }
    // What the guard asks with: the dialog, whose button runs `proceed`.
    std::function<void(std::function<void()> proceed)> askBeforeLeaving;
    std::function<bool()> chatOn;
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "RightBar", askBeforeLeaving, chatOn);
    }

private:
    void sizeColumn();
    bool columnScrolls() const;
    // The darkened ends that tell of icons beyond the area's head or foot.
    void showMore();
    void slideTo(double x);
    void rbDragOn();
    void rbDragTimer();
    void rbDragOff();
    void columnTick();
    void columnRelease();
    void glideStep(double step);
    void areYouSure();
    void clickIcon(const QString& icon);
    stage::ClipPtr holder() const;

    ShellContext& ctx_;
    Blockers& blockers_;
    stage::ClipPtr bar_;
    double openPos_ = 0;
    bool rbOpenNow_ = false;
    bool dragging_ = false;
    double dragOffset_ = 0;
    std::unique_ptr<stage::Timer> dragTimer_;

    std::unique_ptr<stage::Timer> columnTimer_;
    stage::AxisGlide glide_;
    bool draggingRB_ = false;
    bool columnHeld_ = false;  // blockers raised by the column drag
    double initialDragOffset_ = 0;
    double columnOffset_ = 0;
    bool checkingSure_ = false;
    bool ftcRB_map_ = true;
    bool ftcRB_game_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::shell
