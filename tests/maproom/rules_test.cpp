// The rules of the library without a screen: paging, chips, copy names and
// the mail links of a shared map.

#include "maps/room/MapLibraryRules.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace vellane::maps;

// boardPage pulls the requested index into the list, then down to a multiple of perPage. With
// first 9, count 20 and perPage 6 the page starts at 6 and ends before 12, the second of four
// pages. An index past the end lands on the last page that holds maps, a negative one on the
// first.
TEST(BoardPaging, PagesAreClampedIntoTheListAndAlignedToThePageSize) {
    struct Case {
        int first, count, perPage;
        // shownLast is one past the last index shown, so 6 and 7 mean a page with a single map.
        int shownFirst, shownLast;
        const char* header;
        bool back, forward;
    };
    const Case cases[] = {
        {0, 0, 6, 0, 0, "Tap a blank sheaf to begin.", false, false},
        {0, 6, 6, 0, 6, "Page 1 of 1", false, false},
        {0, 7, 6, 0, 6, "Page 1 of 2", false, true},
        {6, 7, 6, 6, 7, "Page 2 of 2", true, false},
        // The last map of a page deleted: the page before, not "Page 2 of 1".
        {6, 6, 6, 0, 6, "Page 1 of 1", false, false},
        {12, 7, 6, 6, 7, "Page 2 of 2", true, false},
        // Widescreen shows twelve: the sixth map's page starts at 0, not "Page 1.5".
        {6, 20, 12, 0, 12, "Page 1 of 2", false, true},
        {9, 20, 6, 6, 12, "Page 2 of 4", true, true},
        {-3, 5, 6, 0, 5, "Page 1 of 1", false, false},
    };
    for (const Case& c : cases) {
        const BoardPage page = boardPage(c.first, c.count, c.perPage);
        SCOPED_TRACE(testing::Message() << c.first << " of " << c.count << " by " << c.perPage);
        EXPECT_EQ(page.first, c.shownFirst);
        EXPECT_EQ(page.last, c.shownLast);
        EXPECT_EQ(boardHeader(page), c.header);
        EXPECT_EQ(page.canGoBack, c.back);
        EXPECT_EQ(page.canGoForward, c.forward);
    }
}

// Each tap is worked out from the set the previous push returned, so the steps can't be reordered.
// Only 0, 3 and 4 hold maps here, and the taps decide among those three.
TEST(ChipSelection, OneTapNarrowsToACategoryAndTheLastOneShownWidensToAll) {
    const std::vector<int> withMaps{0, 3, 4};
    LiveCategories live = pushCategories({}, {.kind = ChipPush::Kind::All}, withMaps);
    ASSERT_EQ(live.size(), 11u);

    live = pushCategories(live, chipTap(live, 3), withMaps);  // only town
    EXPECT_EQ(live.count(3), 1u);
    EXPECT_EQ(live.count(0), 0u);
    EXPECT_EQ(live.count(4), 0u);
    EXPECT_EQ(live.count(7), 1u);  // categories without maps always count as shown

    // Once the list is narrowed, a tap on a hidden category adds it instead of narrowing again.
    live = pushCategories(live, chipTap(live, 4), withMaps);  // town and wilds
    EXPECT_EQ(live.count(3) + live.count(4), 2u);
    EXPECT_EQ(live.count(0), 0u);
    live = pushCategories(live, chipTap(live, 3), withMaps);  // wilds alone
    EXPECT_EQ(live.count(3), 0u);
    // Taking 4 away would leave no category with maps on show, so the full set of eleven comes
    // back.
    live = pushCategories(live, chipTap(live, 4), withMaps);  // none left: all
    EXPECT_EQ(live.size(), 11u);
}

// forgeryName strips a copy suffix to get the base, then proposes the next number. A suffix
// without a readable number counts as zero and leads to (forgery 1), while a name with no suffix
// first gets the plain (forgery). In the last row 6 is taken, then 2, so 3 is given.
TEST(ForgeryNames, CopiesCountOnFromTheNameAndSkipTakenOnes) {
    struct Case {
        const char* name;
        std::vector<QString> taken;
        const char* copy;
        const char* base;
    };
    const Case cases[] = {
        {"Keep", {"Keep"}, "Keep (forgery)", "Keep"},
        {"Keep", {"Keep", "Keep (forgery)"}, "Keep (forgery 2)", "Keep"},
        {"Keep (forgery 2)", {"Keep", "Keep (forgery)", "Keep (forgery 2)"}, "Keep (forgery 3)", "Keep"},
        {"Keep (forgery)", {"Keep", "Keep (forgery)"}, "Keep (forgery 1)", "Keep"},
        {"Keep (forgery odd)", {}, "Keep (forgery 1)", "Keep"},
        // Taken, the search counts from 2 whatever the first candidate was.
        {"Keep (forgery 5)",
         {"Keep (forgery 5)", "Keep (forgery 6)", "Keep (forgery 2)"},
         "Keep (forgery 3)",
         "Keep"},
    };
    for (const Case& c : cases) {
        const auto taken = [&](const QString& n) {
            return std::count(c.taken.begin(), c.taken.end(), n) > 0;
        };
        const ForgeryName f = forgeryName(c.name, taken);
        EXPECT_EQ(f.name, c.copy) << c.name;
        EXPECT_EQ(f.base, c.base) << c.name;
    }
}

// The name holds characters that have a meaning of their own in a link: unescaped, the & would end
// the body and start another query item, and the # would cut off the rest as a fragment.
TEST(ShareMail, NamesAndCodesStayInsideTheBodyWhateverTheyHold) {
    const QString name = "Fish & Chips? #2 100%";
    const QUrl share(shareMailLink(name, "AB3&D", "https://example.org/get?app=1&x=2"));
    EXPECT_EQ(share.scheme(), "mailto");
    const QUrlQuery q(share.query());
    // Qt's default decoding can leave escapes such as %25 in place, so full decoding is needed to
    // compare with plain text.
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "Check Out My Map!");
    const QString body = q.queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith("Download the map I've created in the Vellane - Fish & Chips? #2 100%.\r\n"))
        << body.toStdString();
    EXPECT_TRUE(body.contains("Input this code : AB3&D\r\n\r\n"));
    EXPECT_TRUE(body.contains("download it here:\r\nhttps://example.org/get?app=1&x=2\r\n\r\n\r\n\r\n\r\n"));
    // An & leaking out of the name, the code or the download link would raise this count.
    EXPECT_EQ(q.queryItems().size(), 2);

    const QUrl submit(submitMailLink("maps@example.org", name, "QQ7ZZ", "Bram & Co"));
    EXPECT_EQ(submit.path(), "maps@example.org");
    const QUrlQuery sq(submit.query());
    EXPECT_EQ(sq.queryItemValue("subject", QUrl::FullyDecoded), "Battlemap Submission");
    EXPECT_EQ(sq.queryItemValue("body", QUrl::FullyDecoded),
              "I'd like to submit my map - " + name +
                  " - to the battlemap archives.\r\nMAP CODE : QQ7ZZ\r\n\r\nSubmitted by: Bram & Co" +
                  QString("\r\n").repeated(6));
}

// Known numbers run from 0 to 10. The two directions refuse differently: categoryWord returns an
// empty optional, while categoryIndex answers 0 for an unknown word, a number that is also a
// category.
TEST(Categories, WordsAndNumbersMapBothWaysAndStrangersAreRefused) {
    EXPECT_EQ(categoryWord(3).value_or(""), "town");
    EXPECT_EQ(categoryWord(10).value_or(""), "tome");
    EXPECT_FALSE(categoryWord(11));
    EXPECT_FALSE(categoryWord(-1));
    EXPECT_EQ(categoryIndex("labyrinth"), 9);
    EXPECT_EQ(categoryIndex("nowhere"), 0);
    EXPECT_EQ(sortFrom("alpha"), MapSort::Alpha);
    EXPECT_EQ(sortFrom(""), MapSort::Chrono);
    EXPECT_TRUE(isDefaultMapName("Here Be Dragons"));
    EXPECT_FALSE(isDefaultMapName("Here Be Dragons!"));
}
