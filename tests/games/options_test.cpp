/*
 * Checks the rules behind the game options pages on literal input: stepping between sub pages,
 * default names and descriptions, the split title capital, and the paging and sorting of maps.
 * Nothing is set up beforehand and the tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "games/rules/GameOptions.h"

namespace vellane::games {
namespace {

TEST(GameOptions, CarouselWrapsAndSkipsTheMapChoiceOnUpdate) {
    // The last argument says whether ChooseMap belongs to the ring. With true, a step back from it
    // wraps to Description; with false, FogOfWar is the first page and Description wraps to that.
    EXPECT_EQ(stepCarousel(SubPage::ChooseMap, -1, true), SubPage::Description);
    EXPECT_EQ(stepCarousel(SubPage::Description, +1, true), SubPage::ChooseMap);
    EXPECT_EQ(stepCarousel(SubPage::FogOfWar, -1, false), SubPage::Description);
    EXPECT_EQ(stepCarousel(SubPage::Description, +1, false), SubPage::FogOfWar);
    EXPECT_EQ(subPageTitle(SubPage::InvitePlayers), "Invite Players");
    // Index 0 is a real choice, so the rule must ask whether a value is present, not whether it is
    // nonzero.
    EXPECT_FALSE(enterEnabled(std::nullopt));
    EXPECT_TRUE(enterEnabled(0));
}

TEST(GameOptions, DefaultsAndTheTitleCapital) {
    EXPECT_TRUE(isDefaultGameName("Game_01"));
    EXPECT_FALSE(isDefaultGameName("game_01"));
    ASSERT_EQ(defaultGameDescriptions().size(), 6);
    int twoParagraphs = 0;
    for (const QString& d : defaultGameDescriptions()) {
        EXPECT_GE(d.size(), 204) << d.toStdString();
        EXPECT_LE(d.size(), 342) << d.toStdString();
        // The bool adds 0 or 1, so the sum counts the descriptions with a paragraph break.
        twoParagraphs += d.contains("\r\r");
    }
    EXPECT_EQ(twoParagraphs, 3);
    const TitleText t = titlePageText("the door creaks");
    EXPECT_EQ(t.letterClass, "Letter_T");
    EXPECT_EQ(t.rest, "he door creaks");
    EXPECT_TRUE(titlePageText("3 doors").letterClass.isEmpty());
    EXPECT_EQ(titlePageText("3 doors").rest, "3 doors");
}

TEST(MapChoice, PagesAndOrder) {
    // At six maps to a page, 13 split into 6, 6 and 1.
    const MapPage last = mapPage(13, 3);
    EXPECT_EQ(last.header, "Page 3 of 3");
    EXPECT_EQ(last.count, 1);
    EXPECT_FALSE(last.forwardActive);
    EXPECT_TRUE(last.backActive);
    EXPECT_EQ(mapPage(13, 1).count, 6);
    EXPECT_EQ(mapPage(13, 5).count, 0) << "beyond the last page: empty";
    EXPECT_EQ(pageOfMap(7), 2) << "the 8th map of the order";

    const auto alpha = sortedMaps({{1, "beta"}, {2, "Alpha"}, {3, "gamma"}}, MapSort::Alpha);
    EXPECT_EQ(alpha[0].name, "Alpha");
    EXPECT_EQ(alpha[1].name, "beta");
    EXPECT_EQ(sortedMaps({{1, "b"}, {5, "a"}}, MapSort::Chrono).front().id, 5);
    EXPECT_EQ(mapSortFrom("alpha"), MapSort::Alpha);
    EXPECT_EQ(mapSortFrom(""), MapSort::Chrono);
}

}  // namespace
}  // namespace vellane::games
