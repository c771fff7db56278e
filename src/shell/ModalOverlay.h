#pragma once

#include "core/hooks/RequiredHooks.h"
#include "shell/ShellContext.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellane::stage {
class Timer;
}

namespace vellane::shell {

class BottomBar;
class BottomBarMotion;
class Pages;
class RightBar;

struct CancelOverlayOptions {
    bool addListener = true;  // a tap on the overlay closes it
    QString txt;
    QString btnTxt = "Okay";  // empty: no button
    bool openbb = true;
    double bgAlpha = 1;
    QString codeTxt;
    bool selfDestruct = false;
    std::optional<std::array<QString, 3>> smbigtxt;
    bool aRoll = false;
    std::function<void()> btnDoWhat;
    bool sburst = false;
    // Raised just above the page blockers instead of above the chat.
    bool aboveBlockers = false;
};

// The one dialog: a dimmed layer with a message and one button, and a shaded
// parchment over the bottom bar. Shown by makeCancelOverlay followed by a
// message of the bottom bar, which goes into the overlay while it is up.
class ModalOverlay {
public:
    // The pages are asked to hold the back key while the overlay fades out.
    ModalOverlay(ShellContext& context, BottomBar& bar, BottomBarMotion& barMotion, RightBar& rightBar,
                 Pages& pages);
    ~ModalOverlay();

    // Makes the overlay clip for the layout; at start-up and after every layout pass.
    void rebuildForLayout();

    void makeCancelOverlay(const CancelOverlayOptions& options = {});
    void removeCancelOverlay();
    void clickCancelOverlay();
    // The bottom bar's message while the overlay is up.
    void showMessage(const QString& message, const std::function<void()>& action);

    bool cancelOverlayOn() const { return cancelOverlayOn_; }
    bool removingCO() const { return removingCO_; }
    const stage::ClipPtr& clip() const { return overlay_; }

    std::function<bool()> toolbarVisible;
    // Runs at every close; empty unless a caller waits on the dialogs.
    std::function<void()> closed;
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "ModalOverlay", toolbarVisible);
    }
    // Runs once when the dialog shown now has faded out, however it was closed.
    void afterClose(std::function<void()> then) { afterClose_.push_back(std::move(then)); }

private:
    void replaceButton(const QString& caption, const std::function<void()>& action);
    void setTapListeners(bool addListener, bool withCode);
    void placeReadout(const CancelOverlayOptions& options);
    void keepButtonAboveRibbon();
    void fitSheetToMessage();

    ShellContext& ctx_;
    BottomBar& bar_;
    BottomBarMotion& barMotion_;
    RightBar& rightBar_;
    Pages& pages_;
    stage::ClipPtr overlay_;
    double buttonDesignY_ = 0;  // where the overlay's art puts the button
    double sheetDesignY_ = 0;   // where it puts the message's sheet, and the sheet's height
    double sheetDesignHeight_ = 0;
    std::unique_ptr<stage::Timer> selfCloseTimer_;
    bool cancelOverlayOn_ = false;
    bool removingCO_ = false;
    bool closesOnTap_ = true;  // the dialog shown closes on a tap anywhere
    std::vector<std::function<void()>> afterClose_;
    std::uint64_t showing_ = 0;  // counts showings, so that an overtaken fade-out does nothing
    // Tweens outlive this object; their ends check it is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::shell
