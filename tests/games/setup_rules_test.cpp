/*
 * Checks the rules that decide who is invited and what the game room shows, without a service or a
 * database. Invitations are a plain list of names that is paged and edited by slot; the service's
 * answer becomes game records, which become slides. The invitation check then combines its counts,
 * the current page and the ids of the listed games into an icon and one action. An absent list and
 * an empty list mean different things throughout.
 */
#include <gtest/gtest.h>

#include "games/GameRoom.h"
#include "games/InvitationCheck.h"
#include "games/rules/InviteList.h"

namespace vellane::games {
namespace {

TEST(InviteList, PagesOfFour) {
    // low and high bound the names shown on a page as a half-open range, so 4 and 4 is a page
    // without names.
    struct Case {
        int count, index;
        const char* header;
        bool back, forward;
        int low, high;
    };
    // A last page that is full offers one more, empty page for further names. With 8 names, page 1
    // is full but not last and says 1 of 2; page 2 is full and last and says 2 of 3.
    for (const Case c :
         {Case{0, 1, "Page 1 of 1", false, false, 0, 0}, Case{4, 1, "Page 1 of 2", false, true, 0, 4},
          Case{8, 1, "Page 1 of 2", false, true, 0, 4}, Case{8, 2, "Page 2 of 3", true, true, 4, 8},
          Case{4, 2, "Page 2 of 2", true, false, 4, 4}, Case{3, 1, "Page 1 of 1", false, false, 0, 3}}) {
        const InvitePage p = invitePage(c.count, c.index);
        EXPECT_EQ(p.header(), c.header) << c.count << " on page " << c.index;
        EXPECT_EQ(p.backActive, c.back) << c.count << " on page " << c.index;
        EXPECT_EQ(p.forwardActive, c.forward) << c.count << " on page " << c.index;
        EXPECT_EQ(p.lowInv, c.low);
        EXPECT_EQ(p.highInv, c.high);
    }
}

TEST(InviteList, EditsOfSlots) {
    QStringList list{"ann"};
    // The page is computed from the list's size before the edit. Slot 2 lies past the single name,
    // so the trimmed text lands at index 1 and leaves no gap.
    editInviteSlot(list, invitePage(1, 1), 2, "  bob ");
    EXPECT_EQ(list, (QStringList{"ann", "bob"})) << "typed into an empty slot: appended";
    editInviteSlot(list, invitePage(2, 1), 0, "");
    EXPECT_EQ(list, (QStringList{"bob"})) << "cleared: removed, later names move up";
    editInviteSlot(list, invitePage(1, 1), 0, "Bob");
    EXPECT_EQ(list, (QStringList{"Bob"}));
    addFriendToInvites(list, "carl");
    addFriendToInvites(list, "carl");
    addFriendToInvites(list, "bob");
    EXPECT_EQ(list, (QStringList{"Bob", "carl", "bob"})) << "once each; case makes another name";
    removeInviteSlot(list, invitePage(3, 1), 1);
    EXPECT_EQ(list, (QStringList{"Bob", "bob"}));
    // Bad names match whatever their case, unlike the exact comparison that let both "Bob" and
    // "bob" into the list above.
    EXPECT_TRUE(isBadName("bob", {"Bob"}));
}

TEST(InviteList, WhatCountsAsAnAddress) {
    // The part after the @ needs no dot but at least three characters: "ann@abc" passes and
    // "ann@ab" does not.
    for (const char* yes : {"ann@example.net", "a.b+c@mail-1.org", "ann@abc", "x@ab_c"})
        EXPECT_TRUE(isEmailAddress(yes)) << yes;
    for (const char* no : {"ann", "ann@ab", "@example.net", "ann@@example.net", "ann smith@example.net"})
        EXPECT_FALSE(isEmailAddress(no)) << no;
}

TEST(InviteList, FriendsFillTwoCentredRows) {
    // A text width of 185 takes up 200 once laid out, so the second name starts 200 after the
    // first. The fifth name finds no place in the two rows and is dropped.
    const auto placed = layOutFriends({"a", "b", "c", "d", "e"}, [](const QString&) { return 185.0; });
    ASSERT_EQ(placed.size(), 4u) << "two of 200 to a row, two rows";
    EXPECT_EQ(placed[0].row, 0);
    EXPECT_EQ(placed[2].row, 1);
    EXPECT_DOUBLE_EQ(placed[0].x, 40);
    EXPECT_DOUBLE_EQ(placed[1].x, 240);
}

GameRecord record(std::int64_t id, bool invite = false, bool named = true) {
    GameRecord r;
    r.id = id;
    r.pendingInvite = invite;
    r.named = named;
    if (named) r.gameName = "Raid";
    return r;
}

TEST(GameRoom, SlidesKeepTheServicesOrder) {
    // Turns the slides into one letter each, j for an invitation, o for an open game and c for the
    // remaining kind, so that order and number are compared in one string.
    auto kinds = [](const std::vector<GameRecord>& records) {
        std::string out;
        for (const Slide& s : gameRoomSlides(records))
            out += s.kind == SlideKind::JoinGame ? 'j' : s.kind == SlideKind::OpenGame ? 'o' : 'c';
        return out;
    };
    EXPECT_EQ(kinds({}), "c");
    EXPECT_EQ(kinds({record(1), record(2, true), record(3)}), "ojoc");
    // Four slides are the limit: with five records the fifth is left out, and so is the closing c
    // slide that shorter lists get.
    EXPECT_EQ(kinds({record(1), record(2), record(3), record(4), record(5)}), "oooo");
    EXPECT_EQ(kinds({record(1, false, false), record(2)}), "oc") << "a record without a name is no game";
    EXPECT_EQ(gamePageBackground(false, 0, 3), "Blank_pgNoVignette_3");
    EXPECT_EQ(gamePageBackground(true, 2, 3), "Blank_wsNoVignette_Black");
    GameRecord own = record(1);
    own.ownerId = 7;
    own.ownerName = "hostess";
    EXPECT_EQ(hostedByText(own, 7), "hosted by YOU");
    EXPECT_EQ(hostedByText(own, 8), "hosted by hostess");
}

TEST(GameRoom, OnlyAListOfGamesCountsAsAnAnswer) {
    EXPECT_FALSE(gameListFrom(200, "not json"));
    // The status counts as well as the body: "[]" is a valid list, yet with status 500 it is no
    // answer.
    EXPECT_FALSE(gameListFrom(500, "[]"));
    EXPECT_FALSE(gameListFrom(200, R"({"error":"down"})"));
    ASSERT_TRUE(gameListFrom(200, "[]"));
    EXPECT_TRUE(gameListFrom(200, "[]")->empty());
    EXPECT_EQ(gameListFrom(200, R"([{"Id":4,"gameName":"Raid"}])")->front().id, 4);
}

TEST(InvitationCheck, TheIconAndWhatTheCheckDoes) {
    {
        // A pending invitation sets the icon's flag; open games alone give the same look without
        // it, and zero counts give look 1.
        CheckCounts counts{.pI = 1, .oG = 2};
        EXPECT_EQ(decideInvites(counts, {}, std::vector<std::int64_t>{1, 2, 3}).icon, (IconLook{2, true}));
        counts = {.pI = 0, .oG = 1};
        EXPECT_EQ(decideInvites(counts, {}, std::vector<std::int64_t>{1}).icon, (IconLook{2, false}));
        counts = {};
        EXPECT_EQ(decideInvites(counts, {}, std::vector<std::int64_t>{}).icon, (IconLook{1, false}));
    }
    // A new invitation while the game room shows reopens it.
    CheckCounts counts{.pI = 2, .newInviteAmt = 1};
    EXPECT_EQ(decideInvites(counts, {.currentPage = vellane::core::PageKey::gameRoom},
                            std::vector<std::int64_t>{1, 2})
                  .action,
              CheckAction::ReopenGameRoom);
    // Inside a game that is gone: once, and only on a fresh list.
    CheckView inGame{.currentPage = vellane::core::PageKey::gameActual, .currentGameId = 9, .prevGameId = 9};
    counts = {.oG = 1};
    // Game 9 is open but the fresh list holds only game 1, so it is gone.
    EXPECT_EQ(decideInvites(counts, inGame, std::vector<std::int64_t>{1}).action, CheckAction::GameGone);
    EXPECT_EQ(decideInvites(counts, inGame, std::nullopt).action, CheckAction::None)
        << "without an answer nothing is gone";
    // While the notice shows, even an empty list must not raise it a second time.
    inGame.gameGoneShowing = true;
    EXPECT_EQ(decideInvites(counts, inGame, std::vector<std::int64_t>{}).action, CheckAction::None);
    // A game on a slide that the list lost: reopen, and build it afresh.
    counts = {.oG = 1};
    // The slides hold 5 and 6 but the list only 5. The lost game 6 is also prevGameId, the one
    // built last, so it has to be forgotten too.
    const auto gone = decideInvites(
        counts, {.currentPage = vellane::core::PageKey::gameRoom, .gamesOnSlides = {5, 6}, .prevGameId = 6},
        std::vector<std::int64_t>{5});
    EXPECT_EQ(gone.action, CheckAction::ReopenGameRoom);
    EXPECT_TRUE(gone.forgetBuiltGame);
}

}  // namespace
}  // namespace vellane::games
