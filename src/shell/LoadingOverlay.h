#pragma once

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "shell/ShellContext.h"

#include <QString>
#include <memory>
#include <vector>

namespace vellane::stage {
class Timer;
}

namespace vellane::shell {

class RightBar;

struct LoadingOptions {
    QString where = "dunno";
    QString msg;
    double loadingAlpha = 0.85;  // 0.455 asks for the lighter dimming
    bool loadingBarOn = false;
};

// The one busy sign: it dims everything below the right bar, takes every
// press, shows a message and, opened with one, a new tip every 8 seconds.
// It does not count: one loadingOff closes any number of loadingOn.
class LoadingOverlay {
public:
    LoadingOverlay(ShellContext& context, RightBar& rightBar);
    ~LoadingOverlay();

    void loadingOn(const LoadingOptions& options = {});
    void loadingOff(const char* where = "dunno");
    void changeLoadingText();
    // The progress bar's share, 0 to 1, of the overlay shown.
    void setProgress(double fraction);

    bool loadingIsOn() const { return loadingIsOn_; }
    const QString& currentLoadingTxt() const { return currentLoadingTxt_; }

    // The full-screen input catcher goes down with the overlay, and with a
    // request given up while none showed; one raised for a purpose of its
    // own (a deleted account waiting for its last click) is held up instead.
    void holdCatcher(bool held) { catcherHeld_ = held; }
    void lowerCatcher();

    static const std::vector<QString>& loadingMapMsg(bool desktop);

    // Whether the right bar's grab may answer presses once the overlay goes
    // (after the user has entered the application).
    std::function<bool()> rbOnYet;
    std::function<bool()> toolbarVisible;
    // The overlay has come up, and has been taken down (the desktop
    // pointer's loading turn runs between).
    core::Signal<> raised;
    core::Signal<> lowered;
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "LoadingOverlay", rbOnYet, toolbarVisible);
    }

private:
    stage::ClipPtr overlay() const;
    void showText(const stage::ClipPtr& clip, const QString& text);

    ShellContext& ctx_;
    RightBar& rightBar_;
    std::unique_ptr<stage::Timer> changeLoadingTimer_;
    bool loadingIsOn_ = false;
    bool catcherHeld_ = false;
    QString currentLoadingTxt_;
    std::vector<QString> runningListLoadingMsgs_;
    // Tweens outlive this object; their ends check it is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::shell
