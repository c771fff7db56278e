#pragma once

// The map page's keyboard shortcuts: Shift and a key, taken at the key's
// release with Shift still held, select a tool as a click on its toolbar
// button would. While a key is down the key blockers keep the bars and the
// sextant from reacting; a second shortcut waits until the icon overlay of
// the first has faded.

#include "core/hooks/RequiredHooks.h"

#include <QString>

#include <functional>
#include <optional>

namespace vellane::tiles {

struct ShortcutHooks {
    // The map page shows and the toolbar is the user's (the cartographer's).
    std::function<bool()> active;
    // Keys are the text field's, or a swath is laid: the brush must not change.
    std::function<bool()> keysBusy;
    // The tool word bound to a key code, if any.
    std::function<std::optional<QString>(int keyCode)> toolOfKey;
    std::function<void(bool up)> keyBlockers;
    // Clicks the tool's toolbar button; gives the brush afterwards.
    std::function<QString(const QString& word)> clickTool;
    // The large icon of the tool over the dimmed overlay (or the overlay alone).
    std::function<void(const QString& word)> showIcon;
    // Runs `done` once the overlay (shown or not) has had its half second
    // and faded out.
    std::function<void(std::function<void()> done)> afterIcon;

    // The tile editing wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "ShortcutHooks", active, keysBusy, toolOfKey, keyBlockers, clickTool,
                           showIcon, afterIcon);
    }
};

class ShortcutKeys {
public:
    explicit ShortcutKeys(ShortcutHooks hooks) : hooks_(std::move(hooks)) {}
    const ShortcutHooks& hooks() const { return hooks_; }

    void keyDown(int keyCode, bool shift);
    void keyUp(int keyCode, bool shift);

    bool onMapShortcutpressed() const { return pressed_; }
    bool blockersUp() const { return blockers_; }

private:
    void setBlockers(bool up);
    void shortcutReleased(int keyCode, bool shift);

    ShortcutHooks hooks_;
    bool upShiftArmed_ = false;
    bool plainKeyDown_ = false;  // a key held without Shift: its repeats are not seen
    bool pressed_ = false;
    bool blockers_ = false;
};

}  // namespace vellane::tiles
