#pragma once

#include "core/hooks/RequiredHooks.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Event.h"

#include <QSizeF>
#include <functional>

namespace vellane::device {
class AppWindow;
}
namespace vellane::stage {
class Stage;
}

namespace vellane::core {

class ListenerRegistry;

// What the layout measures instead of the screen: on Windows 600 × 1000 at
// start, in windowed mode three quarters of the screen.
struct ForcedMeasure {
    bool testingForcedRatio = false;
    QSizeF size{600, 1000};  // tfrW × tfrH
};

// The desktop's two window modes. Full screen is the start: our own title
// bar is hidden and the frame around the area is only decoration. Windowed
// mode is a window of three quarters of the screen with the title bar
// (move, minimise, maximise, close) and a frame that resizes the window from
// the nearest edge or corner. Esc leads there, the maximise button back.
class WindowModes {
public:
    struct Hooks {
        std::function<void()> resizeApp;
        std::function<double()> topAlign;
        // Esc leaves a map or game page alone.
        std::function<bool()> mapPageShown;
        // Esc: the right bar's map and game icons next lead to their rooms.
        std::function<void()> leadIconsToRooms;
        // No map or game counts as open any more.
        std::function<void()> forgetOpenMapAndGame;
        // Asks whether to leave, as the right bar's Exit does.
        std::function<void()> askToClose;
        // The pointer over the frame becomes the move pointer, and back.
        std::function<void()> overFrame;
        std::function<void()> outFrame;

        void listUnset(UnsetHooks& unset) const {
            VELLANE_NEED_HOOKS(unset, "WindowModes", resizeApp, topAlign, mapPageShown, leadIconsToRooms,
                               forgetOpenMapAndGame, askToClose, overFrame, outFrame);
        }
    };
    const Hooks& hooks() const { return hooks_; }

    static constexpr double windowedShare = 0.75;
    static constexpr double slideSeconds = 8.0 / 18;

    WindowModes(ListenerRegistry& registry, stage::Stage& stage, device::AppWindow& window,
                stage::ClipPtr chrome, stage::ClipPtr frame, Hooks hooks);
    ~WindowModes();

    bool windowModeActive = false;
    bool tfrProOn = false;
    ForcedMeasure measure;

    // Listener of the stage's key releases.
    void pressEsc(stage::Event& e);
    void makeWindowedMode();
    void makeFullScreen();

    // A press on the frame in windowed mode, and the release that ends it.
    void onResizeCommand(stage::Event& e);
    void resizeOnUp(stage::Event& e);
    bool resizing() const { return resizing_; }

    void overFrame() { callHook(hooks_.overFrame); }
    void outFrame() { callHook(hooks_.outFrame); }

    void moveTheChrome();
    void minimizeTheChrome();
    void maximizeTheChrome();
    void closeTheChrome();

private:
    void setFrameListening(bool on);
    void setChromeListening(bool on);
    stage::DisplayObjectPtr chromePart(const char* name) const;

    ListenerRegistry& registry_;
    stage::Stage& stage_;
    device::AppWindow& window_;
    stage::ClipPtr chrome_;
    stage::ClipPtr frame_;
    Hooks hooks_;
    bool resizing_ = false;
};

}  // namespace vellane::core
