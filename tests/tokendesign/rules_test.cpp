// The designer's rules: the carousel, the paging of the icon picker, the
// words of each kind.

#include "tokens/designer/DesignerRules.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vellane::tokens {
namespace {

// Both ends are included: range(25, 30) gives six numbers. A value of to more than one below from
// would turn the size into a huge unsigned number.
std::vector<int> range(int from, int to) {
    std::vector<int> v(static_cast<std::size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}
std::vector<int> numbers(const std::vector<IconSlot>& page) {
    std::vector<int> v;
    for (const auto& s : page) v.push_back(s.number);
    return v;
}
// Takes a by value, so the caller's vector stays as it was.
std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The sub-pages are numbered 1 to 6. Stepping wraps round at both ends, but looking up an entry
// does not: 7 throws instead of coming back as 1.
TEST(Carousel, WrapsPastEitherEnd) {
    EXPECT_EQ(stepCarousel(1, -1), 6);
    EXPECT_EQ(stepCarousel(6, +1), 1);
    EXPECT_EQ(stepCarousel(3, +1), 4);
    EXPECT_STREQ(subPageEntry(6).iD, "Token Download");
    EXPECT_THROW(subPageEntry(7), std::out_of_range);
}

// Page 0 begins at icon 1, so page 1 begins at 1 + 24 = 25 and runs over the end at 30. Page -1
// begins at 1 - 24 = -23, which wraps by 30 to 7. For the holders, icon 1 on page 1 gives (1 - 25
// + 30) % 30 = 6, right after the six icons 25 to 30.
TEST(IconPicker, PagesWrapRoundTheCatalogue) {
    // 30 icons in 24 holders: page 1 is 25..30 then 1..18, page -1 is 7..30.
    EXPECT_EQ(numbers(iconPage(1, 24, 30)), joined(range(25, 30), range(1, 18)));
    EXPECT_EQ(numbers(iconPage(-1, 24, 30)), range(7, 30));
    // Each icon lands in the holder of its distance from the page's first.
    for (const IconSlot& s : iconPage(1, 24, 30)) EXPECT_EQ(s.holder, (s.number - 25 + 30) % 30);
}

// Wrapping must not fill the 19 spare holders with repeats, and an empty catalogue gives an empty
// page.
TEST(IconPicker, FewerIconsThanHoldersShowOnceEach) {
    const auto page = iconPage(0, 24, 5);
    ASSERT_EQ(page.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(page[static_cast<std::size_t>(i)].holder, i);
        EXPECT_EQ(page[static_cast<std::size_t>(i)].number, i + 1);
    }
    EXPECT_TRUE(iconPage(0, 24, 0).empty());
}

// Page 1 shows 25 to 48, so its neighbours are pages 0 and 2. The page to drop lies two behind the
// direction of travel: 3 - 2 = 1 going forward, 2 + 2 = 4 going back. Without a step there is no
// page left behind.
TEST(IconPicker, NeighboursAreLoadedAndFarPagesDropped) {
    EXPECT_EQ(iconNeighbours(1, 24, 200), joined(range(1, 24), range(49, 72)));
    // A step forward to page 3 drops page 1; a step back to page 2 drops page 4.
    EXPECT_EQ(iconsToDrop(3, +1, 24, 200), range(25, 48));
    EXPECT_EQ(iconsToDrop(2, -1, 24, 200), range(97, 120));
    EXPECT_TRUE(iconsToDrop(2, 0, 24, 200).empty());
}

TEST(Kinds, NameTheirPagesAndTheirCharacters) {
    struct Case {
        TokenKind kind;
        const char *text, *page, *placeholder, *hint;
    };
    for (const Case& c : {
             Case{TokenKind::PC, "pc", "pc token page", "Player Character Name",
                  "A Player Character must be named to be saved."},
             Case{TokenKind::NPC, "npc", "npc token page", "Non-Player Character Name",
                  "A Non-Player Character must be named to be saved."},
             Case{TokenKind::FOE, "foe", "foe token page", "Foe Character Name",
                  "A Foe Character must be named to be saved."},
         }) {
        EXPECT_EQ(kindText(c.kind), c.text);
        EXPECT_EQ(kindFromText(c.text), c.kind);
        EXPECT_EQ(vellane::core::pageText(kindPageKey(c.kind)), c.page);
        EXPECT_EQ(namePlaceholder(c.kind), c.placeholder);
        EXPECT_EQ(unnamedHint(c.kind), c.hint);
    }
    // A text that names no kind gives an empty result, not some default kind.
    EXPECT_FALSE(kindFromText("opc"));
}

}  // namespace
}  // namespace vellane::tokens
