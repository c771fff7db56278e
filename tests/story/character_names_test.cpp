/*
 * Checks how names are put together from a first name, a connector and a surname, and how locks,
 * enabled surname kinds and tapped names steer this. Tests script the draws, call getTheName or
 * one of its helpers, and compare the stored entry or the text shown. The first name is drawn
 * first, then the kind of surname, then the surname's words, and the scripts keep this order.
 * NameState holds the current parts between calls, so the steps within a lock test build on each
 * other.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ScriptedRandom.h"
#include "story/rules/CharacterNames.h"
#include "story/rules/StoryEntry.h"

using namespace vellane;
using namespace vellane::story;
using fws::StoryList;

namespace {

// Scripts a common first name, so that a test can follow the last name.
ScriptedRandom& commonFirstName(ScriptedRandom& r, const char* name) {
    // The coin's lower side leads to the common names, where one draw gives the whole first name.
    return r.coin(false).pick(StoryList::CommonFN, QString::fromUtf8(name));
}

ScriptedRandom& kind(ScriptedRandom& r, SurnameKind k) {
    // The kinds count from 0 and the die from 1, so the kind with value 2 is face 3 of 4, the draw
    // 0.625.
    return r.die(static_cast<int>(k) + 1, 4);
}

NameState onlyKinds(std::initializer_list<SurnameKind> kinds) {
    NameState state;
    // A new state has its kinds switched on, so they are cleared first. An empty list leaves them
    // all off.
    state.lnOn.fill(false);
    for (SurnameKind k : kinds) state.setOn(k, true);
    return state;
}

}  // namespace

TEST(CharacterNames, EachSurnameKindItsOwnWayAndConnector) {
    struct Case {
        SurnameKind kind;
        std::function<void(ScriptedRandom&)> lastName;
        const char* entry;
        const char* shown;
    };
    // An entry holds first name, connector and surname. The connector is a blank, except before an
    // appellation, which brings its own comma and leaves the connector empty: hence the four plus
    // signs. A birthplace keeps a separator between the halves of the town.
    const Case cases[] = {
        {SurnameKind::Fantasy,
         [](ScriptedRandom& r) {
             r.coin(true).pick(StoryList::NounLN, "wolf").coin(true).pick(StoryList::Noun2LN, "bane");
         },
         "Ada++ ++Wolfbane", "Ada Wolfbane"},
        {SurnameKind::Appellation, [](ScriptedRandom& r) { r.pick(StoryList::AdjLN, "Twice-Born"); },
         "Ada++++, the Twice-Born", "Ada, the Twice-Born"},
        {SurnameKind::Historic, [](ScriptedRandom& r) { r.pick(StoryList::CommonLN, "Baker"); },
         "Ada++ ++Baker", "Ada Baker"},
        {SurnameKind::Birthplace,
         [](ScriptedRandom& r) { r.pick(StoryList::TownStart, "Ash").pick(StoryList::TownEnd, " Ford"); },
         "Ada++ ++of Ash++ Ford", "Ada of Ash Ford"},
    };
    for (const Case& c : cases) {
        ScriptedRandom random;
        commonFirstName(random, "Ada");
        kind(random, c.kind);
        c.lastName(random);
        NameState state;
        const QString entry = getTheName(state, random);
        EXPECT_EQ(entry, QString::fromUtf8(c.entry));
        EXPECT_EQ(shownText(entry), QString::fromUtf8(c.shown));
        EXPECT_EQ(state.cFirstName, QStringLiteral("Ada"));
        // The surname is all that follows the connector, with its inner separator: "Ada++ ++of
        // Ash++ Ford" gives "of Ash++ Ford".
        EXPECT_EQ(state.cLastName, entryParts(entry).mid(2).join(splitStr));
        EXPECT_TRUE(random.finished());
    }
}

TEST(CharacterNames, KindsThatAreOffAreDrawnAgain) {
    NameState state = onlyKinds({SurnameKind::Historic});
    ScriptedRandom random;
    commonFirstName(random, "Ada");
    // A kind that is off costs only its die; no surname words are drawn for it.
    kind(random, SurnameKind::Fantasy);
    kind(random, SurnameKind::Birthplace);
    kind(random, SurnameKind::Historic).pick(StoryList::CommonLN, "Baker");
    EXPECT_EQ(getTheName(state, random), QStringLiteral("Ada++ ++Baker"));
}

// The script ends after the first name. With no kind to find, rolling for one would never end, so
// the die must not be rolled at all.
TEST(CharacterNames, WithEveryKindOffTheNameEndsInItsBlank) {
    NameState state = onlyKinds({});
    ScriptedRandom random;
    commonFirstName(random, "Ada");
    const QString entry = getTheName(state, random);
    EXPECT_EQ(entry, QStringLiteral("Ada++ ++"));
    EXPECT_EQ(shownText(entry), QStringLiteral("Ada "));
}

TEST(CharacterNames, FantasyFirstNameJoinersAndCapitals) {
    struct Case {
        int joinerDie;
        const char* name;
    };
    // Faces 3 and 5 bound the apostrophe, 6 and 18 the plain joining. The second syllable takes a
    // capital only after a blank. The joiner is drawn before both syllables.
    const Case cases[] = {{1, "Dor-kal"}, {2, "Dor Kal"}, {3, "Dor'kal"},
                          {5, "Dor'kal"}, {6, "Dorkal"},  {18, "Dorkal"}};
    for (const Case& c : cases) {
        ScriptedRandom random;
        random.die(c.joinerDie, 18).pick(StoryList::FantasyFN, "dor").pick(StoryList::FantasyFN, "kal");
        EXPECT_EQ(doFantasyFN(random), QString::fromUtf8(c.name)) << c.joinerDie;
    }
}

TEST(CharacterNames, StrangeSyllablesAreRedrawnAtMostThreeTimes) {
    // Each syllable has its own count: the first stands after two redraws, and the second still
    // gets its full three.
    ScriptedRandom random;
    random.die(6, 18)
        .pick(StoryList::FantasyFN, "vuk")
        .pick(StoryList::FantasyFN, "jun")
        .pick(StoryList::FantasyFN, "ma")  // plain: it stands
        .pick(StoryList::FantasyFN, "vuk")
        .pick(StoryList::FantasyFN, "jun")
        .pick(StoryList::FantasyFN, "zek")
        .pick(StoryList::FantasyFN, "yul");  // the third redraw stands, strange or not
    EXPECT_EQ(doFantasyFN(random), QStringLiteral("Mayul"));
    EXPECT_TRUE(random.finished());
}

TEST(CharacterNames, SecondSyllableNeverBeginsWithTheLetterThatEndsTheFirst) {
    ScriptedRandom random;
    random.die(6, 18)
        .pick(StoryList::FantasyFN, "dor")
        .pick(StoryList::FantasyFN, "ral")  // begins with the "r" that ends "dor"
        .pick(StoryList::FantasyFN, "ral")
        .pick(StoryList::FantasyFN, "vuk");  // these redraws skip the strange test
    // "vuk", redrawn as strange in the test above, stands here.
    EXPECT_EQ(doFantasyFN(random), QStringLiteral("Dorvuk"));
    EXPECT_TRUE(random.finished());
}

TEST(CharacterNames, JoinedSurnameNeverHoldsItsSecondWordInItsFirst) {
    ScriptedRandom random;
    random.coin(false)
        .pick(StoryList::AdjPrefLN, "hollow")
        .coin(false)
        .pick(StoryList::Noun2LN, "hollow")
        .pick(StoryList::Noun2LN, "wood");
    // The rule compares whole words, not the letters where they meet, so the double "w" is
    // allowed.
    EXPECT_EQ(doJoinedLN(random), QStringLiteral("Hollowwood"));
    EXPECT_TRUE(random.finished());
}

TEST(CharacterNames, LocksKeepTheirParts) {
    NameState state;
    state.cFirstName = QStringLiteral("Ada");
    state.cLastName = QStringLiteral(", the Bold");
    state.lnLocked = true;
    ScriptedRandom random;
    commonFirstName(random, "Bram");
    // A locked surname needs no draw for its kind. The connector is worked out anew from the
    // surname, so the comma leaves it empty here and "of Ash" below brings the blank back.
    EXPECT_EQ(getTheName(state, random), QStringLiteral("Bram++++, the Bold"));  // no blank before the comma

    state.cLastName = QStringLiteral("of Ash++ford");
    commonFirstName(random, "Cora");
    EXPECT_EQ(shownText(getTheName(state, random)), QStringLiteral("Cora of Ashford"));

    // The first name was not locked until now, so the last one drawn, Cora, is the current one and
    // is kept.
    state.fnLocked = true;
    EXPECT_EQ(getTheName(state, random), QStringLiteral("Cora++ ++of Ash++ford"));
    EXPECT_TRUE(random.finished()) << "both parts locked: nothing is drawn";
}

TEST(CharacterNames, UnlockableNamesIgnoreLocksButKeepTheKinds) {
    NameState state = onlyKinds({SurnameKind::Historic});
    state.fnLocked = state.lnLocked = true;
    state.cFirstName = QStringLiteral("Ada");
    state.cLastName = QStringLiteral(", the Bold");
    ScriptedRandom random;
    commonFirstName(random, "Bram");
    // Ignoring the locks doesn't switch the kinds back on: the appellation is off and is rolled
    // again.
    kind(random, SurnameKind::Appellation);
    kind(random, SurnameKind::Historic).pick(StoryList::CommonLN, "Baker");
    EXPECT_EQ(getTheName(state, random, false), QStringLiteral("Bram++ ++Baker"));
    // The new name stays out of the state, so the locked parts are still there for the next
    // ordinary name.
    EXPECT_EQ(state.cFirstName, QStringLiteral("Ada"));
    EXPECT_EQ(state.cLastName, QStringLiteral(", the Bold"));
}

TEST(CharacterNames, ATappedNameIsRebuiltAndItsPartsBecomeCurrent) {
    const NameParts parts = NameParts::fromEntry(QStringLiteral("Ada++ ++of Ash++ford"));
    // The halves of the town are joined here, so the rebuilt entry has one separator fewer than
    // the tapped one but shows the same text.
    EXPECT_EQ(parts.ln, QStringLiteral("of Ashford"));
    NameState state;
    state.fnLocked = true;
    const QString rebuilt = getTheName(state, parts);
    EXPECT_EQ(rebuilt, QStringLiteral("Ada++ ++of Ashford"));
    EXPECT_EQ(shownText(rebuilt), QStringLiteral("Ada of Ashford"));

    // The script gives no first name: the lock has to hold the tapped "Ada", which shows that the
    // tapped parts replaced the empty ones in spite of the lock.
    ScriptedRandom random;
    kind(random, SurnameKind::Historic).pick(StoryList::CommonLN, "Baker");
    EXPECT_EQ(getTheName(state, random), QStringLiteral("Ada++ ++Baker"));
}

TEST(CharacterNames, ManyNamesCanBeSaidAndShowNoSeparator) {
    // Allows a first name with an optional joiner, followed by nothing, an appellation, a plain
    // surname or a birthplace. No part of it matches a plus sign, so a separator left in the text
    // fails.
    static const QRegularExpression shape(
        QStringLiteral("^[A-Z][a-z]+([-'][a-z]+| [A-Z][a-z]+)?( ?$|, the [A-Z][A-Za-z-]+$| [A-Z][a-z]+$| of "
                       "[A-Z][A-Za-z' ]+[a-z]$)"));
    fws::SeededRandom random(12);
    NameState state;
    for (int i = 0; i < 3000; ++i) {
        const QString shown = shownText(getTheName(state, random));
        EXPECT_TRUE(shape.match(shown).hasMatch()) << shown.toStdString();
    }
}

TEST(CharacterNames, SameSeedSameNames) {
    fws::SeededRandom a(5), b(5);
    NameState sa, sb;
    for (int i = 0; i < 200; ++i) EXPECT_EQ(getTheName(sa, a), getTheName(sb, b));
}
