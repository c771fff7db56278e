/*
 * Makes town names from a start and an end, taking locked halves from the state and drawing the
 * rest. Both getTownName overloads finish by storing the halves when lockable is set and joining
 * them with splitStr.
 */
#include "story/rules/TownNames.h"

#include "FWS/StoryIdeaLists.h"
#include "story/rules/StoryEntry.h"

namespace vellane::story {

using fws::storyIdeaLists;

namespace {

QString finish(TownState& state, const QString& prefix, const QString& suffix, bool lockable) {
    if (lockable) {
        state.cTownStart = prefix;
        state.cTownEnd = suffix;
    }
    return prefix + splitStr + suffix;
}

}  // namespace

QString getTownName(TownState& state, fws::RandomSource& random, bool lockable) {
    QString prefix = state.cTownStart;
    QString suffix = state.cTownEnd;
    if (!(state.tsLocked && lockable)) prefix = storyIdeaLists::getTownStart(random);
    if (!(state.teLocked && lockable)) suffix = storyIdeaLists::getTownEnd(random);
    // Avoids a doubled letter at the join: "Mill" and "ley" become "Mill" and "ey". The empty
    // checks protect back() and front().
    if (!prefix.isEmpty() && !suffix.isEmpty() && prefix.back() == suffix.front()) suffix.remove(0, 1);
    return finish(state, prefix, suffix, lockable);
}

QString getTownName(TownState& state, const QString& tsc, const QString& tec, bool lockable) {
    return finish(state, tsc, tec, lockable);
}

QString freshTownName(fws::RandomSource& random) {
    // A throwaway state keeps the town page's locks and current parts out of a birthplace surname.
    TownState untouched;
    return getTownName(untouched, random, false);
}

}  // namespace vellane::story
