#pragma once

#include "platform/stage/Clip.h"

#include <QString>
#include <functional>

namespace vellane::shell {
struct ShellContext;
}

namespace vellane::account {

// The options page's switches: a clip with a caption `txt` between two
// chevrons `lArrow` and `rArrow`. A click flips it in a short fade, during
// which it takes no clicks, and calls its handler with the new state once
// the fade has ended.
class Toggles {
public:
    using OnChange = std::function<void(bool on)>;
    explicit Toggles(shell::ShellContext& context) : ctx_(context) {}

    void setToggle(const stage::ClipPtr& toggle, const QString& caption, OnChange handler, bool on);
    // Flips the switch; with `runHandler` false only its look changes (a
    // second switch that the first one's handler sets itself).
    void activateToggle(const stage::ClipPtr& toggle, bool runHandler = true);
    static bool isOn(const stage::ClipPtr& toggle);

    static constexpr double inactiveAlpha = 0.35;
    static constexpr double arrowSlide = 25;
    static constexpr double fadeSeconds = 8.0 / 72;

private:
    void listen(const stage::ClipPtr& toggle, bool on);
    shell::ShellContext& ctx_;
};

}  // namespace vellane::account
