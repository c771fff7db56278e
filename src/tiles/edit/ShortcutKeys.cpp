#include "tiles/edit/ShortcutKeys.h"

namespace vellane::tiles {

void ShortcutKeys::setBlockers(bool up) {
    if (blockers_ == up) return;
    blockers_ = up;
    hooks_.keyBlockers(up);
}

void ShortcutKeys::keyDown(int keyCode, bool shift) {
    if (!hooks_.active() || hooks_.keysBusy()) return;
    const bool isShortcut = hooks_.toolOfKey(keyCode).has_value();
    if (shift) {
        upShiftArmed_ = true;
        if (isShortcut) setBlockers(true);
        return;
    }
    // A shortcut key without Shift selects nothing; the blockers stand
    // while it is held, so that it is the same press as with Shift.
    if (plainKeyDown_) return;
    plainKeyDown_ = true;
    if (isShortcut) setBlockers(true);
}

void ShortcutKeys::keyUp(int keyCode, bool shift) {
    if (upShiftArmed_) {
        upShiftArmed_ = false;
        setBlockers(false);
        if (!pressed_ && hooks_.active() && !hooks_.keysBusy()) shortcutReleased(keyCode, shift);
        return;
    }
    if (plainKeyDown_) {
        plainKeyDown_ = false;
        setBlockers(false);
    }
}

void ShortcutKeys::shortcutReleased(int keyCode, bool shift) {
    pressed_ = true;
    const auto word = shift ? hooks_.toolOfKey(keyCode) : std::nullopt;
    if (!word) {
        pressed_ = false;
        return;
    }
    const QString brush = hooks_.clickTool(*word);
    if (!brush.isEmpty()) hooks_.showIcon(*word);
    hooks_.afterIcon([this] { pressed_ = false; });
}

}  // namespace vellane::tiles
