#pragma once

#include "shell/Blockers.h"
#include "shell/BottomBar.h"
#include "shell/BottomBarMotion.h"
#include "shell/LoadingOverlay.h"
#include "shell/ModalOverlay.h"
#include "shell/Pages.h"
#include "shell/RightBar.h"
#include "shell/RightBarIcons.h"
#include "shell/ShellContext.h"

namespace vellane::shell {

// The navigation shell: the pages, both bars, the overlays and the blockers,
// wired to each other. The application object owns one.
class Shell {
public:
    explicit Shell(ShellContext context);

    // Builds the bars into their layers and the dialog for the layout.
    void build();
    // After a layout pass: the bars and the dialog follow the new edges.
    void layOut();

    ShellContext& context() { return ctx_; }
    Blockers& blockers() { return blockers_; }
    BottomBar& bottomBar() { return bottomBar_; }
    BottomBarMotion& bottomBarMotion() { return motion_; }
    ModalOverlay& overlay() { return overlay_; }
    LoadingOverlay& loading() { return loading_; }
    RightBar& rightBar() { return rightBar_; }
    Pages& pages() { return pages_; }
    // What the right bar's icons do beyond showing pages; the parts fill it.
    RbIconActions rbActions;

    // Shortcuts of the common forms.
    void setUpPage(PageKey key, double startAlpha = 0) { pages_.setUpPage(key, startAlpha); }
    void setUpBB(const QString& title, const QString& content, const QString& message,
                 std::function<void()> action = {}, bool makePrev = true, bool attention = false) {
        bottomBar_.setUpBB(title, content, message, std::move(action), makePrev, attention);
    }
    // One step back: the bar modes over a map, then the page history.
    void appGoBack();
    // The back key (or F1): closes what lies over the page, then goes back.
    void pressBackOnPhone(stage::Event& event);
    struct BackHooks {
        std::function<bool()> appLocked;
        std::function<bool()> loggingInNow;
        std::function<QString()> mapTitle;
        std::function<net::MapUse()> usingMapFor;
        // A tutorial is fading in: the key does nothing more.
        std::function<bool()> tutorOn;
        // The chat takes the key while it is open: true when it did.
        std::function<bool()> chatBack;
        // The key was pressed, before anything else acts on it (a tutorial
        // shown is dismissed).
        core::Signal<> pressed;
        // The key was pressed on the sign-in's lock, with nothing over it:
        // the user backs out of signing in.
        core::Signal<> pressedOnSignIn;
    } back;
    // The hooks of the back key, the bars and the overlays that the start-up wires.
    void listUnset(core::UnsetHooks& unset) const;
    // A dialog: the overlay with its button, then its message in the bar's title.
    void dialog(const QString& title, const QString& message, const CancelOverlayOptions& options = {},
                std::function<void()> action = {});

private:
    void onePageBack();
    void closeRB();
    void closeRBchat();

    ShellContext ctx_;
    Blockers blockers_;
    BottomBar bottomBar_;
    BottomBarMotion motion_;
    RightBar rightBar_;
    // The overlay and the pages hold each other: the overlay is made first.
    ModalOverlay overlay_;
    LoadingOverlay loading_;
    Pages pages_;
};

}  // namespace vellane::shell
