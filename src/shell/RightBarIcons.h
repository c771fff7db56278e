#pragma once

#include "shell/RightBar.h"

#include <QString>

#include <functional>
#include <vector>

namespace vellane::shell {

class Shell;

// What the column's icons do beyond showing a page; each is filled by the
// part that owns it (Shell::rbActions), read at the click, and one left
// empty does nothing.
struct RbIconActions {
    // After a token icon: no token and no tile in hand.
    std::function<void()> clearBrushes;
    std::function<bool()> chatOn;
    std::function<bool()> chatOverGame;  // the chat lies over a game, not a map
    std::function<void()> removeChat;
    std::function<void()> toggleChat;
    std::function<void()> help;
    std::function<void()> lock;
    std::function<void()> exit;
    std::function<void()> visitMaker;
};

// The column in its order: tokens, maps, tilesets, games, chat, dice, story
// tools, help, lock, options, about, exit (not on iOS) and the maker's mark.
// An icon whose page is not available yet does nothing.
std::vector<RBIconEntry> makeRbIcons(Shell& shell, bool iOS);

}  // namespace vellane::shell
