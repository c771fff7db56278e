/*
 * Pins down the text rules that names, towns and hooks share. An entry is kept as parts joined by
 * ++, and a hook ends in a flag for the plural; the functions here split such entries, break them
 * into two lines or turn them into the text that is shown.
 */
#include <gtest/gtest.h>

#include "story/rules/AdventureHooks.h"
#include "story/rules/CharacterNames.h"
#include "story/rules/StoryEntry.h"

using namespace vellane::story;

TEST(StoryEntry, StartsWithVowel) {
    struct Case {
        const char* word;
        bool vowel;
    };
    // The first character decides, in either case, so an empty word and one that starts with a
    // blank count as having no vowel.
    const Case cases[] = {{"apple", true}, {"Elf", true},     {"ugly", true}, {"Orc", true},
                          {"yeti", false}, {"dragon", false}, {"", false},    {" elf", false}};
    for (const Case& c : cases) EXPECT_EQ(startsWithVowel(QString::fromUtf8(c.word)), c.vowel) << c.word;
}

TEST(StoryEntry, HooksBreakAfterTheMiddleWord) {
    struct Case {
        const char* text;
        const char* lines;
    };
    // Words are counted between blanks, and the break replaces the blank after half of them,
    // rounded up: 5 words give 3, 6 give 3, 3 give 2 and 4 give 2.
    const Case cases[] = {
        {"An elf ++steals ++a crown.++0", "An elf ++steals\r++a crown.++0"},  // 5 words: after the 3rd
        {"A thief ++searches for ++your crown.++0",
         "A thief ++searches\rfor ++your crown.++0"},  // 6: after the 3rd
        {"Kessandrel ++guards ++everything.++0",
         "Kessandrel ++guards\r++everything.++0"},  // 3: after the 2nd
        {"Widow Marsh ++guards ++everything.++0",
         "Widow Marsh\r++guards ++everything.++0"},                               // 4: after the 2nd
        {"An elf\r++steals ++a crown.++0", "An elf ++steals\r++a crown.++0"},     // old break undone
        {"A witch  ++steals ++a crown.++0", "A witch \r++steals ++a crown.++0"},  // the empty word counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitIntoTwoLines(QString::fromUtf8(c.text)), QString::fromUtf8(c.lines));
}

TEST(StoryEntry, EntriesShowWithoutTheirSeparators) {
    EXPECT_EQ(shownText(QStringLiteral("Ada++ ++of Ash++ford")), QStringLiteral("Ada of Ashford"));
    // Four plus signs stand for an empty part between two separators, and nothing of it is shown.
    EXPECT_EQ(shownText(QStringLiteral("Ada++++, the Bold")), QStringLiteral("Ada, the Bold"));
    EXPECT_EQ(shownHookText(QStringLiteral("An elf ++steals\r++a crown.++0")),
              QStringLiteral("An elf steals\ra crown."));

    // The parts keep their closing blanks, so they can be joined again as they are; the 1 at the
    // end sets the plural flag.
    const HookParts hook = HookParts::fromEntry(QStringLiteral("The elves ++steal ++a crown.++1"));
    EXPECT_EQ(hook.s, QStringLiteral("The elves "));
    EXPECT_EQ(hook.v, QStringLiteral("steal "));
    EXPECT_EQ(hook.o, QStringLiteral("a crown."));
    EXPECT_TRUE(hook.pl);
}

TEST(StoryEntry, SurnameKindsByTheirToggleWords) {
    for (SurnameKind kind : kSurnameKinds) EXPECT_EQ(surnameKindFromWord(surnameKindWord(kind)), kind);
    EXPECT_EQ(surnameKindWord(SurnameKind::Birthplace), QStringLiteral("birthplace"));
    // The words are matched with their case, and an unknown one gives no kind instead of a
    // default.
    EXPECT_FALSE(surnameKindFromWord(QStringLiteral("Fantasy")).has_value());
}
