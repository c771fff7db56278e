/*
 * Checks the rewording and reflowing of texts from a table, one row for each rule, and two small
 * helpers directly. A row gives the text, the kind of device and screen, the flag for reflowing
 * breaks and a field name, and the result must match to the character, with \r as the line break.
 */
#include "core/text/Wording.h"

#include <gtest/gtest.h>

using namespace vellane::core;

// The label is printed when a row fails. A null field means that the text belongs to no named
// field.
struct WordingCase {
    const char* what;
    QString in;
    WordingContext context;
    bool addReturns;
    const char16_t* field;
    QString out;
};

class WordingTable : public testing::TestWithParam<WordingCase> {};

TEST_P(WordingTable, WordsAndReflows) {
    const auto& c = GetParam();
    // The null pointer is turned into an empty view here, so rows without a field need no special
    // call.
    EXPECT_EQ(changeTapToClick(c.in, c.context, c.addReturns, c.field ? QStringView(c.field) : QStringView()),
              c.out)
        << c.what;
}

constexpr WordingContext desktopPortrait{.desktop = true, .widescreen = false};
constexpr WordingContext desktopWide{.desktop = true, .widescreen = true};
constexpr WordingContext touchWide{.desktop = false, .widescreen = true};
constexpr WordingContext touchPortrait{.desktop = false, .widescreen = false};

// Rows differ from a neighbour in one point where they can, so a failure names the rule. In wide
// layouts a single break becomes a space and a pair stays, so of three breaks the third turns into
// a blank. A caption of exactly two words is split even with reflowing off, while three words stay
// on one line. The marker goes together with the break right after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, WordingTable,
    testing::Values(
        WordingCase{"desktop says click", "Tap here, then tap there.", desktopPortrait, true, nullptr,
                    "Click here, then click there."},
        WordingCase{"a tap before a full stop stays", "Give it a Tap. Tapped it.", desktopPortrait, true,
                    nullptr, "Give it a Tap. Tapped it."},
        WordingCase{"tapping becomes clicking", "Tapping the rune, tapping it.", desktopPortrait, true,
                    nullptr, "Clicking the rune, clicking it."},
        WordingCase{"touch keeps tap", "Tap here.", touchPortrait, true, nullptr, "Tap here."},
        WordingCase{"wide: second sentence on its own line", "Saved. Tap to go on.", touchWide, true, nullptr,
                    "Saved.\rTap to go on."},
        WordingCase{"wide: single breaks join, pairs stay", "one\rtwo\r\rthree", touchWide, true, nullptr,
                    "one two\r\rthree"},
        WordingCase{"wide: three breaks give two and a blank", "a\r\r\rb", touchWide, true, nullptr,
                    "a\r\r b"},
        WordingCase{"wide: marker keeps breaks", "?@--#?\rone\rtwo", touchWide, true, nullptr, "one\rtwo"},
        WordingCase{"portrait: marker removed wherever it stands", "one ?@--#?\rtwo", touchPortrait, true,
                    nullptr, "one two"},
        WordingCase{"wide: caption on two lines", "Delete Map", desktopWide, true, nullptr, "Delete\rMap"},
        WordingCase{"portrait: caption on one line", "Delete Map", desktopPortrait, true, nullptr,
                    "Delete Map"},
        WordingCase{"wide: longer caption stays", "Delete Map Now", touchWide, true, nullptr,
                    "Delete Map Now"},
        WordingCase{"never reflowed field", "12\r34", touchWide, true, u"acctNumber", "12\r34"},
        WordingCase{"add returns off keeps breaks, caption still breaks", "Enter Map", touchWide, false,
                    nullptr, "Enter\rMap"},
        WordingCase{"add returns off", "a\rb", touchWide, false, nullptr, "a\rb"}));

TEST(Wording, RemoveSpaces) {
    EXPECT_EQ(removeSpaces("  two words  "), "two words");
    EXPECT_EQ(removeSpaces("   "), "");
    // Only blanks at the two ends are removed; tabs stay, as does the blank between words.
    EXPECT_EQ(removeSpaces("\tkept\t"), "\tkept\t");
}

TEST(Wording, CheckIfEven) {
    EXPECT_TRUE(checkIfEven(0));
    EXPECT_TRUE(checkIfEven(-4));
    // In C++ -3 % 2 is -1, so a check for a remainder of 1 would take -3 for even.
    EXPECT_FALSE(checkIfEven(-3));
}
