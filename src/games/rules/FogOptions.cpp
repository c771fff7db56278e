/*
 * Works out the next fog setting from the current one and a step, without storing anything; the
 * caller keeps the result.
 */
#include "games/rules/FogOptions.h"

#include <algorithm>

namespace vellane::games {

int browseFogMode(int shown, int step) {
    const int next = shown + step;
    if (next < 0) return kTotalFOW;
    if (next > kTotalFOW) return 0;
    return next;
}

int chooseFogMode(int chosen, int shown) {
    return chosen == shown ? 0 : shown;
}

FogOptionState fogOptionState(int chosen, int shown) {
    if (chosen == shown) return FogOptionState::Chosen;
    return fogMode(shown).active ? FogOptionState::Available : FogOptionState::Unavailable;
}

SelectorStep stepAllyView(int value, int step) {
    int next = value + step;
    if (next < 0) next = 1;
    if (next > 1) next = 0;
    return {next, next != value};
}

SelectorStep stepRadius(int value, int step) {
    // At a limit the value stays put: 50 stepped by 1 is clamped back to 50, and changed is false.
    const int next = std::clamp(value + step, kMinRadius, kMaxRadius);
    return {next, next != value};
}

}  // namespace vellane::games
