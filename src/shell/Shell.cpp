#include "shell/Shell.h"

#include "core/Layers.h"

namespace vellane::shell {

Shell::Shell(ShellContext context)
    : ctx_(std::move(context)),
      blockers_(ctx_.layers, ctx_.registry, ctx_.layout),
      bottomBar_(ctx_, blockers_),
      overlay_(ctx_, bottomBar_),
      loading_(ctx_),
      pages_(ctx_, blockers_, bottomBar_, overlay_),
      rightBar_(ctx_, blockers_) {
    bottomBar_.setOverlay(&overlay_);
    overlay_.setGoBack = [this](bool on) { pages_.setGoBack(on); };
    overlay_.rightBarClose = [this] { rightBar_.rightBarClose(); };
    pages_.hooks.rightBarOpen = [this] { rightBar_.rightBarOpen(); };
    pages_.hooks.rightBarClose = [this] { rightBar_.rightBarClose(); };
    loading_.setRightBarGrab = [this](bool on) { rightBar_.setGrab(on); };
}

void Shell::build() {
    bottomBar_.build();
    rightBar_.build();
    overlay_.rebuildForLayout();
}

void Shell::layOut() {
    bottomBar_.placeFrame();
    rightBar_.placeFrame();
    checkWidescreenAspect(pages_.pageDict, ctx_.layout.widescreenAspect);
    overlay_.rebuildForLayout();
}

void Shell::appGoBack() {
    if (!pages_.goBack() || blockers_.depth() > 0) return;
    if (overlay_.cancelOverlayOn()) {
        overlay_.removeCancelOverlay();
        return;
    }
    auto& history = pages_.history();
    if (history.isEmpty()) return;
    const QString back = history.takeLast();
    pages_.setUpPage(back, 0, true);
}

void Shell::dialog(const QString& title, const QString& message, CancelOverlayOptions options,
                   std::function<void()> action) {
    // The message replaces the button; it keeps the button's own action.
    if (!action) action = options.btnDoWhat;
    overlay_.makeCancelOverlay(options);
    bottomBar_.setUpBB(title, "message", message, std::move(action), true, true);
}

}  // namespace vellane::shell
