/*
 * Holds the table of fog modes and the names of the ally view settings, built on first use and
 * then shared by reference for the rest of the run. Lookups accept any number and fall back to an
 * existing entry.
 */
#include "games/rules/FogModes.h"

namespace vellane::games {

// An entry's place must equal its key, since fogMode uses the key as the index. The closing flags
// are active, radius and allyView, in that order; modes 2 and 3 are not active, so fogOptionState
// reports them as unavailable unless already chosen.
const std::array<FogMode, kTotalFOW + 1>& fogModes() {
    static const std::array<FogMode, kTotalFOW + 1> modes{{
        {0, QStringLiteral("Total Reveal"),
         QStringLiteral(
             "The absense of any Fog of War. The full map and tokens are revealed to the players."),
         QStringLiteral("Use for sunny days, home towns, full-disclosure play style."), true, false, false},
        {1, QStringLiteral("Encroaching Darkness"),
         QStringLiteral("Players can only see the map and enemies\rwithin a radius around their characters."),
         QStringLiteral("Use for underground tunnels, moonless nights,\ra sense of forboding."), true, true,
         true},
        {2, QStringLiteral("Sneaky Foes"),
         QStringLiteral(
             "Players can see the map on spaces they've revealed. Enemies are only visible within the "
             "players' radius."),
         QStringLiteral("Use for labyrinths, ruined castles, strategic gameplay."), false, true, true},
        {3, QStringLiteral("Diligent Cartography"),
         QStringLiteral("Players can see the map on spaces they've revealed. Enemies are visible while on "
                        "revealed map squares."),
         QStringLiteral("Use for outdoor areas, new towns, fun reveals."), false, true, true},
    }};
    return modes;
}

const FogMode& fogMode(int key) {
    const auto& modes = fogModes();
    // The range is tested before the cast, because a negative key would become a huge index.
    return key >= 0 && key <= kTotalFOW ? modes[static_cast<std::size_t>(key)] : modes[0];
}

const QString& allyViewName(int allyView) {
    static const QString names[] = {QStringLiteral("Self Only"), QStringLiteral("Ally View")};
    return names[allyView == 0 ? 0 : 1];
}

}  // namespace vellane::games
