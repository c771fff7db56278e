/*
 * Makes the list of icons that RightBar builds its column from, tying each to a page change or a
 * signal. The click functions hold references to the shell, its pages and its rbActions, so the
 * shell must outlive them. The local helpers are captured by copy, since they end with
 * makeRbIcons().
 */
#include "shell/RightBarIcons.h"

#include "shell/Shell.h"

namespace vellane::shell {

namespace {
// An unset hook counts as false; calling an empty std::function would throw.
bool ask(const std::function<bool()>& f) {
    return f && f();
}
}  // namespace

std::vector<RBIconEntry> makeRbIcons(Shell& shell, bool iOS) {
    auto& pages = shell.pages();
    const RbIconActions& a = shell.rbActions;
    const auto show = [&shell, &pages](PageKey key) {
        if (pages.pageReady(key)) shell.setUpPage(key);
    };
    const auto token = [show, &a](PageKey key) {
        return [show, &a, key] {
            show(key);
            a.tokenIconTapped.notify();
        };
    };
    // The map and game icons: back out of the chat over the open one, else
    // to the room, else back into the one left open.
    const auto roomOrReturn = [&shell, &pages, show, &a](bool game) {
        // With the chat over a game, the game icon closes the chat, while the map icon goes on to
        // the map room. Away from the map pages, the game icon returns to the open game only if
        // ftcRB_game() is false and gameActual is ready.
        return [&shell, &pages, show, &a, game] {
            if (pages.onMap() && ask(a.chatOn) && ask(a.chatOverGame) == game) {
                a.chatDismissed.notify();  // it gives back the bar shown before the chat
                return;
            }
            const bool toRoom = game ? shell.rightBar().ftcRB_game() : shell.rightBar().ftcRB_map();
            const PageKey actual = game ? PageKey::gameActual : PageKey::mapActual;
            if (toRoom || pages.onMap() || !pages.pageReady(actual))
                show(game ? PageKey::gameRoom : PageKey::mapRoom);
            else
                shell.rightBar().returnTapped.notify(game ? net::MapUse::Game : net::MapUse::Map);
        };
    };
    std::vector<RBIconEntry> icons = {
        {"RB_pc", "PC Tokens", token(PageKey::pcTokenPage)},
        {"RB_npc", "NPC Tokens", token(PageKey::npcTokenPage)},
        {"RB_foe", "FOE Tokens", token(PageKey::foeTokenPage)},
        {"RB_map", "Create a Map", roomOrReturn(false)},
        {"RB_tilesets", "Sort Tilesets", [show] { show(PageKey::tilesetsPage); }},
        {"RB_gameRoom", "Game Room", roomOrReturn(true)},
        {"RB_chat", "Chat", [&a] { a.chatTapped.notify(); }},
        {"RB_diceSets", "Dice Sets", [show] { show(PageKey::dicesets); }},
        {"RB_storyTools", "Story Tools", [show] { show(PageKey::storytools); }},
        {"RB_help", "Help", [&a] { a.helpTapped.notify(); }},
        {"RB_lock", "Lock", [&a] { a.lockTapped.notify(); }},
        {"RB_config", "Configuration", [show] { show(PageKey::config); }},
        {"RB_about", "About", [show] { show(PageKey::about); }},
    };
    // Place in the list sets place in the column, so RB_cap is pushed last: fifteenth, or
    // fourteenth on iOS.
    if (!iOS) icons.push_back({"RB_exit", "Exit", [&a] { a.exitTapped.notify(); }});
    icons.push_back({"RB_cap", "About", [&a] { a.makerTapped.notify(); }});
    return icons;
}

}  // namespace vellane::shell
