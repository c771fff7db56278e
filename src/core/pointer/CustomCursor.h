#pragma once

#include "core/hooks/RequiredHooks.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Timer.h"

#include <QString>
#include <functional>

namespace vellane::stage {
class Stage;
}
namespace vellane::storage {
class Database;
}

namespace vellane::core {

class ListenerRegistry;

// The desktop's own pointer: a clip above everything that follows the mouse
// in place of the hidden system pointer. It rests on frame 1, shows frame 2
// while something is dragged, and turns through frames 3 onward while the
// loading overlay is up. The chosen graphic is kept in the application
// database's table `cursor`.
class CustomCursor {
public:
    struct Hooks {
        std::function<bool()> loadingIsOn;
        // Any drag under way: the map, a bar, a bar's item, the chat bubbles.
        std::function<bool()> dragging;
        std::function<void()> hideSystemPointer;
        std::function<double()> now;  // the time of database writes

        void listUnset(UnsetHooks& unset) const {
            VELLANE_NEED_HOOKS(unset, "CustomCursor", loadingIsOn, dragging, hideSystemPointer, now);
        }
    };
    const Hooks& hooks() const { return hooks_; }

    static constexpr double loadingStepMs = 750;
    static constexpr double loadingAlpha = 0.65;
    static inline const QString defaultGraphic = "Gauntlet";

    CustomCursor(ListenerRegistry& registry, stage::Stage& stage, storage::Database& db, Hooks hooks);
    ~CustomCursor();

    stage::ClipPtr customCursor;
    bool customCursorOn = false;
    QString theCustCursor = defaultGraphic;
    unsigned currentCursorPos = 1;
    stage::Timer loadingCursorTimer{loadingStepMs};

    // The loading overlay is built after the pointer.
    void setLoadingIsOn(std::function<bool()> loadingIsOn) { hooks_.loadingIsOn = std::move(loadingIsOn); }

    // Builds the pointer from the stored choice, or the move pointer.
    void setUpCustomCursor(bool moving = false);
    // Swaps the pointer: the previous clip leaves the stage first.
    void replaceCursor(bool moving);

    // The loading overlay's two ends.
    void toggleCursorOn();
    void cursorLoadingOff(const QString& where = "");
    void tickCursorUp();

    void customCursorDown();
    void customCursorUp();
    void checkCCDrag();
    void firstCursorMove();
    void followPointer();
    void outStageCursor();
    void overStageCursor();

    // The frame of the window in windowed mode.
    void overFrame() { replaceCursor(true); }
    void outFrame() { replaceCursor(false); }

private:
    QString storedGraphic();
    void show(unsigned frame);

    ListenerRegistry& registry_;
    stage::Stage& stage_;
    storage::Database& db_;
    Hooks hooks_;
};

}  // namespace vellane::core
