#pragma once

#include "core/hooks/Signal.h"
#include "shell/RightBar.h"

#include <QString>

#include <functional>
#include <vector>

namespace vellane::shell {

class Shell;

// What the column's icons ask and announce beyond showing a page
// (Shell::rbActions): the part that owns what follows a tap listens.
struct RbIconActions {
    std::function<bool()> chatOn;
    std::function<bool()> chatOverGame;  // the chat lies over a game, not a map

    // A token icon has shown its page (no token and no tile stays in hand).
    core::Signal<> tokenIconTapped;
    // The map or game icon over the chat on its own page: the chat closes
    // and the bar shown before it comes back.
    core::Signal<> chatDismissed;
    core::Signal<> chatTapped;
    core::Signal<> helpTapped;
    core::Signal<> lockTapped;
    core::Signal<> exitTapped;
    core::Signal<> makerTapped;
};

// The column in its order: tokens, maps, tilesets, games, chat, dice, story
// tools, help, lock, options, about, exit (not on iOS) and the maker's mark.
// An icon whose page is not available yet does nothing.
std::vector<RBIconEntry> makeRbIcons(Shell& shell, bool iOS);

}  // namespace vellane::shell
