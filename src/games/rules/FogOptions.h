#pragma once

// What the Fog of War options do to the settings: browsing the modes,
// choosing one, and stepping the radius and the ally view.

#include "games/rules/FogModes.h"

namespace vellane::games {

// The carousel wraps: back from mode 0 shows the last, forward from the last
// shows mode 0.
int browseFogMode(int shown, int step);

// Choosing the shown mode picks it; choosing the mode already chosen turns
// fog off.
int chooseFogMode(int chosen, int shown);

// How the options block of the shown mode looks.
enum class FogOptionState { Chosen, Available, Unavailable };
FogOptionState fogOptionState(int chosen, int shown);

// One press of a selector's up (+1) or down (-1).
struct SelectorStep {
    int value = 0;
    bool changed = false;  // false: nothing rolls
};
SelectorStep stepAllyView(int value, int step);  // wraps over 0..1
SelectorStep stepRadius(int value, int step);    // held within 1..50

}  // namespace vellane::games
