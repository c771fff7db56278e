#pragma once

#include <QString>

#include "FWS/Random.h"

namespace vellane::story {

// The town page's locks and the parts they keep.
struct TownState {
    bool tsLocked = false;
    bool teLocked = false;
    QString cTownStart;
    QString cTownEnd;  // as shown, after any shortening

    // Sign-out opens the locks; the current parts stay.
    void signOut() { tsLocked = teLocked = false; }
};

// A new town entry, prefix "++" suffix. When the prefix ends in the letter
// that begins the suffix (compared with case), the suffix loses it, once.
// With `lockable` the locks are honoured and the parts become the current
// ones; without, both parts are drawn and the state is left alone.
QString getTownName(TownState& state, fws::RandomSource& random, bool lockable = true);

// The town of a tapped entry, made again exactly as it was shown.
QString getTownName(TownState& state, const QString& tsc, const QString& tec, bool lockable = true);

// A fresh town that neither honours nor changes any lock.
QString freshTownName(fws::RandomSource& random);

}  // namespace vellane::story
