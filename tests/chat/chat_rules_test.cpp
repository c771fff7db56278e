/*
 * Checks the chat rules on values built in place, with no service running: grouping records into
 * rooms and merging later ones, accepting or turning down JSON answers, wording names and popup
 * lines, and choosing a badge. The room tests build records with `rec` and compare through
 * `idsOf`, because the order of the ids shows what a load or merge did. The popup test sends whole
 * records through `popupLines` for one fixed viewer, so an expected string covers several wording
 * rules together. Objects are local to their test, so the tests can run in any order.
 */
#include "chat/rules/Badge.h"
#include "chat/rules/ChatRooms.h"
#include "chat/rules/Wording.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace vellane::chat {
namespace {

// A zero `ts` means that `added` is used for the message time as well, so `rec(1, 3, 10)` has both
// times at 10.
ChatRecord rec(std::int64_t id, std::int64_t game, std::int64_t added, std::int64_t ts = 0) {
    return {.id = id,
            .gameId = game,
            .fromId = 5,
            .text = "hi",
            .timestamp = ts ? ts : added,
            .addedToDB = added};
}

std::vector<std::int64_t> idsOf(const std::vector<ChatRecord>& room) {
    std::vector<std::int64_t> out;
    for (const auto& r : room) out.push_back(r.id);
    return out;
}

TEST(ChatRooms, TheFirstLoadHoldsEveryRecordAndFindsTheNewestRoom) {
    ChatRooms rooms;
    // Storage time and message time are tracked apart. Room 0 holds the latest stored record, 12,
    // but its message time of 70 only equals that of record 2 in room 3, which was met first. Room
    // 8 has no records and still gets its key.
    rooms.firstLoad({{3, {rec(1, 3, 10, 50), rec(2, 3, 11, 70)}}, {0, {rec(1, 0, 12, 70)}}, {8, {}}});
    EXPECT_EQ(rooms.keys, (std::vector<RoomKey>{3, 0, 8}));
    EXPECT_EQ(rooms.lastChatToDB, 12);
    EXPECT_EQ(rooms.newestTS, 70);
    EXPECT_EQ(rooms.newestChatRoom, 3) << "among equal times the first met wins";
    EXPECT_EQ(idsOf(rooms.rooms[3]), (std::vector<std::int64_t>{1, 2}));
    EXPECT_TRUE(rooms.rooms[8].empty());
}

TEST(ChatRooms, AMergeAppendsOnlyNewRecordsAndNewRoomsComeLast) {
    ChatRooms rooms;
    rooms.firstLoad({{3, {rec(1, 3, 10), rec(2, 3, 20)}}});
    // A repeat, a new record stored earlier than the newest, and a new room.
    EXPECT_EQ(rooms.merge({{3, {rec(2, 3, 20), rec(3, 3, 15)}}, {9, {rec(1, 9, 25)}}}), 2u);
    // Record 3 was stored at 15, before record 2 at 20, yet it lands last: a merge appends and
    // does not sort by storage time. Id 1 counts as new in room 9 although room 3 has it too, so
    // repeats are judged within a room.
    EXPECT_EQ(idsOf(rooms.rooms[3]), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(rooms.keys, (std::vector<RoomKey>{3, 9}));
    EXPECT_EQ(rooms.lastChatToDB, 25);
    EXPECT_EQ(rooms.merge({{3, {rec(3, 3, 15)}}, {9, {rec(1, 9, 25)}}}), 0u);
    EXPECT_EQ(rooms.lastChatToDB, 25) << "repeats leave the time";
}

TEST(ChatRooms, AResetForgetsRecordsButKeepsTheOrderOfRooms) {
    ChatRooms rooms;
    rooms.firstLoad({{3, {rec(1, 3, 10)}}, {9, {rec(1, 9, 11)}}});
    rooms.emptyRoom(3);
    EXPECT_TRUE(rooms.rooms[3].empty());
    EXPECT_EQ(rooms.lastChatToDB, 11);
    rooms.removeRoom(3);
    EXPECT_EQ(rooms.keys, std::vector<RoomKey>{9});
    // Removing a room also takes back the load: the time falls to 0 and `loaded` is cleared. Key 9
    // keeps its place, so the next load, which lists 3 first, still gives 9 and then 3.
    EXPECT_EQ(rooms.lastChatToDB, 0);
    EXPECT_FALSE(rooms.loaded);
    rooms.firstLoad({{3, {rec(1, 3, 10)}}, {9, {rec(1, 9, 11)}}});
    EXPECT_EQ(rooms.keys, (std::vector<RoomKey>{9, 3}));
}

TEST(ChatAnswer, AnErrorBodyIsNoAnswer) {
    for (const char* body : {"", "not json", R"({"error":"no such game"})", R"([])", R"({"3": 4})"})
        EXPECT_FALSE(readChatAnswer(body).has_value()) << body;
    // Rooms may come wrapped in a one-element array, and the empty room 12 counts as a room, hence
    // the size of 2.
    const auto wrapped = readChatAnswer(R"([{"0": [{"id": 4, "fromId": 2, "addedToDB": 9}], "12": []}])");
    ASSERT_TRUE(wrapped.has_value());
    ASSERT_EQ(wrapped->size(), 2u);
    EXPECT_EQ(wrapped->front().first, 0);
    EXPECT_EQ(wrapped->front().second.front().addedToDB, 9);
    EXPECT_FALSE(readChatters(R"({"error": "x"})").has_value());
}

TEST(Wording, RecipientsSplitOnlyAtACommaWithoutABlank) {
    const std::vector<std::pair<QString, QStringList>> cases{
        {"Ann", {"Ann"}},
        {"Ann,Bob", {"Ann", "Bob"}},
        {"Sir Bors, the Bold,Ann", {"Sir Bors, the Bold", "Ann"}},
        {"Sir Bors, the Bold", {"Sir Bors, the Bold"}},
    };
    for (const auto& [text, names] : cases) EXPECT_EQ(splitRecipients(text), names) << text.toStdString();
    EXPECT_EQ(joinNames({"A"}), "A");
    EXPECT_EQ(joinNames({"A", "B"}), "A and B");
    EXPECT_EQ(joinNames({"A", "B", "C"}), "A, B, and C");
}

TEST(Wording, OnlyWholeWordsAreReplaced) {
    EXPECT_EQ(replaceWholeWord("Young Dragon rolled", "You", "YOU"), "Young Dragon rolled");
    EXPECT_EQ(replaceWholeWord("You rolled", "You", "YOU"), "YOU rolled");
    // The comma and the end of the text both close a word, so both matches are replaced.
    EXPECT_EQ(replaceWholeWord("Thank You, You", "You", "YOU"), "Thank YOU, YOU");
    EXPECT_EQ(replaceWholeWord("told the groupies", "the group", "the Group"), "told the groupies");
}

TEST(Wording, ThePopupWordsMessagesAndRolls) {
    const Viewer me{.account = 2, .userName = "mira"};
    ChatRecord secret{.fromId = 5,
                      .fromTokenName = "Bors<SINGLE-QUOTE> Kin",
                      .toAccount = "mira",
                      .secret = true,
                      .verb = "whispered to",
                      .text = "Fish <AMPERSAND> chips"};
    const auto p = popupLines(secret, me);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->first, "Bors' Kin whispered to YOU(secretly),");
    EXPECT_EQ(p->big, "Fish & chips");

    ChatRecord many{
        .fromId = 5, .fromTokenName = "Ann", .toTokenName = "Sir Bors, the Bold,Cid,Dee", .verb = "said to"};
    EXPECT_EQ(popupLines(many, me)->first, "Ann said to Sir Bors, the Bold, Cid, and Dee,");
    ChatRecord group{.fromId = 5, .fromTokenName = "Ann", .toAccount = "the group", .verb = "said to"};
    EXPECT_EQ(popupLines(group, me)->first, "Ann said to the Group,");

    ChatRecord roll{.fromId = 5,
                    .fromTokenName = "Young Dragon",
                    .verb = "rolled",
                    .text = "15 with 2d6+3. (6, 6)\rThat is the maximum roll!"};
    // A roll's first line gets no closing comma, and `big` keeps only the total that stands before
    // "with".
    const auto r = popupLines(roll, me);
    EXPECT_EQ(r->first, "Young Dragon rolled");
    EXPECT_EQ(r->big, "15");
    EXPECT_TRUE(r->starburst);
    EXPECT_TRUE(r->roll);

    ChatRecord own = roll;
    own.fromId = 2;
    EXPECT_FALSE(popupLines(own, me).has_value());
    ChatRecord placeholder;
    EXPECT_FALSE(popupLines(placeholder, me).has_value());
}

}  // namespace
}  // namespace vellane::chat

namespace vellane::chat {
namespace {

TEST(Badge, ShowsUpToNineAndThenAMark) {
    EXPECT_EQ(badgeFor(0).frame, 1);
    EXPECT_FALSE(badgeFor(0).flashing);
    EXPECT_EQ(badgeFor(3).text, "3");
    EXPECT_EQ(badgeFor(9).text, "9");
    EXPECT_EQ(badgeFor(10).text, "!");
    EXPECT_TRUE(badgeFor(10).flashing);
    EXPECT_EQ(newChatsIn(R"({"newChats": 4})"), 4);
    // The count may be a number or a string, bare or in an array; unreadable text counts as 0.
    EXPECT_EQ(newChatsIn(R"([{"newChats": "2"}])"), 2);
    EXPECT_EQ(newChatsIn("not json"), 0);
}

}  // namespace
}  // namespace vellane::chat
