/*
 * Pins how a town name is built from a prefix and a suffix: a suffix that begins with the prefix's
 * last letter loses that letter, and "++" joins the two. TownState carries the current parts from
 * call to call, with a lock for each part. The shortened suffix is what gets stored, so with a
 * locked suffix the result depends on the calls before it.
 */
#include <gtest/gtest.h>

#include "ScriptedRandom.h"
#include "story/rules/StoryEntry.h"
#include "story/rules/TownNames.h"

using namespace vellane;
using namespace vellane::story;
using fws::StoryList;

namespace {

// With both parts locked, getTownName works on exactly these two strings, so a test can choose the
// pair it wants to see joined.
TownState lockedOn(const char* prefix, const char* suffix) {
    return {.tsLocked = true, .teLocked = true, .cTownStart = prefix, .cTownEnd = suffix};
}

}  // namespace

TEST(TownNames, TheSuffixLosesALetterThatThePrefixEndsIn) {
    struct Case {
        const char* prefix;
        const char* suffix;
        const char* entry;
    };
    // "Mill" ends in l and "low" begins with it, which leaves "ow". The comparison heeds case, so
    // "ASH" takes nothing from "hill", and the "++" stays even when the suffix is used up.
    const Case cases[] = {
        {"Mill", "low", "Mill++ow"},  {"Ash", "hill", "Ash++ill"},
        {"Wil", "llow", "Wil++low"},  // once only
        {"ASH", "hill", "ASH++hill"}, {"Ash", " Ford", "Ash++ Ford"},
        {"Oak", "wood", "Oak++wood"}, {"Ash", "h", "Ash++"},  // worn away to nothing: the prefix alone
    };
    for (const Case& c : cases) {
        TownState state = lockedOn(c.prefix, c.suffix);
        fws::SeededRandom unused(1);
        EXPECT_EQ(getTownName(state, unused), QString::fromUtf8(c.entry));
    }
}

TEST(TownNames, ALockedSuffixKeepsItsShortenedFormAndWearsFurther) {
    TownState state = lockedOn("Holl", "llow");
    fws::SeededRandom unused(1);
    EXPECT_EQ(getTownName(state, unused), QStringLiteral("Holl++low"));
    EXPECT_EQ(state.cTownEnd, QStringLiteral("low"));
    // Each call starts from the stored suffix: "llow" became "low", now "ow", and there it rests
    // because o differs from l.
    EXPECT_EQ(getTownName(state, unused), QStringLiteral("Holl++ow"));
    EXPECT_EQ(getTownName(state, unused), QStringLiteral("Holl++ow"));
}

TEST(TownNames, NewTownsDrawBothPartsAndBecomeCurrent) {
    ScriptedRandom random;
    random.pick(StoryList::TownStart, "Black").pick(StoryList::TownEnd, "keep");
    TownState state;
    const QString entry = getTownName(state, random);
    EXPECT_EQ(entry, QStringLiteral("Black++eep"));
    EXPECT_EQ(shownText(entry), QStringLiteral("Blackeep"));
    EXPECT_EQ(state.cTownStart, QStringLiteral("Black"));
    EXPECT_EQ(state.cTownEnd, QStringLiteral("eep"));

    // The prefix is locked now, so a suffix is all that needs scripting. It begins with an
    // apostrophe, which does not match the k of "Black", and stays whole.
    state.tsLocked = true;
    random.pick(StoryList::TownEnd, "'s Rest");
    EXPECT_EQ(getTownName(state, random), QStringLiteral("Black++'s Rest"));
}

TEST(TownNames, UnlockableTownsIgnoreLocksAndLeaveTheState) {
    TownState state = lockedOn("Mill", "ow");
    ScriptedRandom random;
    random.pick(StoryList::TownStart, "Oak").pick(StoryList::TownEnd, "ford");
    // False as the third argument draws both parts despite the locks and keeps the result out of
    // the state.
    EXPECT_EQ(getTownName(state, random, false), QStringLiteral("Oak++ford"));
    EXPECT_EQ(state.cTownStart, QStringLiteral("Mill"));
    EXPECT_EQ(state.cTownEnd, QStringLiteral("ow"));
}

TEST(TownNames, ATappedTownComesBackAsShownAndBecomesCurrent) {
    TownState state;
    // This overload joins the parts as given. "low" was already shortened from "llow" when the
    // name was first made, and a second cut would change the name to "Wil++ow".
    EXPECT_EQ(getTownName(state, QStringLiteral("Wil"), QStringLiteral("low")), QStringLiteral("Wil++low"));
    EXPECT_EQ(state.cTownStart, QStringLiteral("Wil"));
    EXPECT_EQ(state.cTownEnd, QStringLiteral("low"));
}

TEST(TownNames, SameSeedSameTowns) {
    // Each generator has its own state, so neither run can influence the other through stored
    // parts.
    fws::SeededRandom a(9), b(9);
    TownState sa, sb;
    for (int i = 0; i < 200; ++i) {
        const QString town = getTownName(sa, a);
        EXPECT_EQ(town, getTownName(sb, b));
        EXPECT_EQ(entryParts(town).size(), 2);
    }
}
