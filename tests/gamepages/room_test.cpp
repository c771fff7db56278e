/*
 * Opens the game room against the real service and checks its slides, up to four, and what a visit
 * does to the games kept on the device. The service's list decides: a game it names gets a local
 * row, and a local game it does not name is deleted once the last slide is in. Several tests plant
 * such a stale game or cut the visit short, by an unusable answer, a dead connection or leaving
 * early, then look at what is left. The depth of the blockers has to come back to 0, or the page
 * would stay covered.
 */
#include "PagesFixture.h"

#include "games/GameRecord.h"
#include "platform/stage/TextField.h"
#include "shell/tutorials/Tutorials.h"

using vellane::core::PageKey;

namespace gamepagestest {
namespace {

class Room : public PagesFixture {
protected:
    // Ann's room with her one game on the map "Marsh": its card and the
    // card that hosts a new one.
    Seat& annsRoomWithOneGame() {
        // Slide 0 is then the game and slide 1 the create card.
        Seat& ann = seat("ann");
        makeMap(ann, 7, "Marsh");
        hostAt(ann, "One", {}, 7);
        sitAt(ann);
        openRoom();
        return ann;
    }
};

// A local game that the service no longer lists, with a row of its own.
void staleGame(Seat& s, std::int64_t id) {
    // The service is not told, so its list cannot name this game. The second row shows whether a
    // clean-up reaches gameData as well.
    games::writeLocalGame(s.db, s.now(),
                          {.id = id, .ownerId = s.id, .gameName = "Gone", .lastModified = s.now()});
    s.db.insertDB(Db::User, s.now(), "gameData", {"id", "mapId", "gameId", "tileName", "tokenOwner"},
                  {1, 1, id, "cairn", s.id});
}

TEST_F(Room, SlidesKeepTheServicesOrderThenTheLocalGamesFollowTheList) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    makeMap(host, 1, "Keep");
    makeMap(ann, 7, "Marsh");
    // Ann gets an invitation and a game of her own, made in the order in which the slides are
    // expected.
    const auto raid = hostAt(host, "Tom's Raid", {"ann"});
    const auto own = hostAt(ann, "Ann & Co", {}, 7);
    staleGame(ann, 999);

    sitAt(ann);
    openRoom();
    const auto shown = slides();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(kindOf(shown[0]), "join");
    EXPECT_EQ(shown[0]->field("gameName")->text(), "Tom's Raid");
    EXPECT_EQ(shown[0]->field("inviter")->text(), "hostess");
    EXPECT_EQ(kindOf(shown[1]), "open");
    EXPECT_EQ(shown[1]->field("gameName")->text(), "Ann & Co");
    EXPECT_EQ(shown[1]->field("hostedBy")->text(), "hosted by YOU");
    EXPECT_EQ(kindOf(shown[2]), "create");
    // Each slider has come to rest at the same x; one still on its way in would be elsewhere.
    for (const auto& s : shown) EXPECT_DOUBLE_EQ(s->parentPtr()->x(), -75);
    EXPECT_EQ(pages->currentGIds(), (std::vector<std::int64_t>{raid, own}));
    EXPECT_EQ(shell.blockers().depth(), 0);

    // Once every slide is in, the stale game and its rows go; the listed stay.
    EXPECT_FALSE(games::LocalGameRow::read(ann.db, 999));
    EXPECT_TRUE(ann.db.callDB(Db::User, "gameData", "id", {"WHERE gameId = 999", {}}).empty());
    EXPECT_TRUE(games::LocalGameRow::read(ann.db, raid));
    EXPECT_EQ(chatKept, (std::vector<std::int64_t>{raid, own}));

    // Entering: another's game goes to its title page, one's own to the options.
    tapAndSettle(shown[0]->child("enterGame_btn"));
    // The fixture's listener on gameChosen set both values, so the tap was passed on as a signal
    // with the invitation flag.
    EXPECT_EQ(joined, raid);
    EXPECT_TRUE(joinedInvitation);
    shell.setUpPage(PageKey::gameRoom);
    ASSERT_TRUE(until([&] { return slides().size() == 3; }));
    settle(1500);
    tapAndSettle(slides()[1]->child("enterGame_btn"));
    EXPECT_EQ(shell.pages().currentPg(), PageKey::gameOptionsPage);
    EXPECT_EQ(header(shell.pages().getTheContent()), "Invite Players");
    EXPECT_EQ(play.open.gameId(), own);
}

TEST_F(Room, TheLongestNamesOfAHostAndAGameShowWholeOnTheirCards) {
    const QString longest = "WilhelminaFeatherstonehaw";  // 25 characters, the most a name may have
    Seat& host = seat(longest);
    Seat& ann = seat("ann");
    makeMap(host, 1, "Keep");
    hostAt(host, "The Siege of Blackwater", {"ann"});
    sitAt(ann);
    openRoom();
    const auto shown = slides();
    ASSERT_EQ(shown.size(), 2u);
    for (const char* field : {"inviter", "gameName"}) {
        auto text = shown[0]->field(field);
        SCOPED_TRACE(text->text().toStdString());
        EXPECT_LE(text->textWidth(), text->boxWidth()) << field << " is cut off";
    }
    EXPECT_EQ(shown[0]->field("inviter")->text(), longest);
}

TEST_F(Room, AnswerThatIsNoListDeletesNothingAndSaysSo) {
    Seat& ann = seat("ann");
    staleGame(ann, 999);
    sitAt(ann);
    // A token the service does not accept brings an answer that is no list. Read as an empty list,
    // it would make every local game look stale and delete it.
    ann.rest.setAuthToken("expired");
    shell.setUpPage(PageKey::gameRoom);
    ASSERT_TRUE(until([&] { return barMessage().contains("could not hear"); }));
    // Leaves time for a wrong clean-up to run before the rows are checked.
    settle(2000);
    EXPECT_TRUE(slides().empty());
    EXPECT_EQ(shell.blockers().depth(), 0);
    EXPECT_TRUE(games::LocalGameRow::read(ann.db, 999));
    EXPECT_FALSE(ann.db.callDB(Db::User, "gameData", "id", {"WHERE gameId = 999", {}}).empty());
}

TEST_F(Room, AListRequestGivenUpLeavesNoBlockerOverItsOfferToTryAgain) {
    Seat& ann = seat("ann");
    sitAt(ann);
    bool givenUp = false;
    // The hook is handed a function that is not called here, so the request stays given up.
    ann.rest.hooks().weakConnection = [&](std::function<void()>) {
        shell.blockers().releaseHolds();  // as the application wires it
        givenUp = true;
    };
    // No service answers there, so the request fails until it is given up; the wait below is
    // stretched to 20 seconds for that.
    ann.rest.setApiBase("http://127.0.0.1:1/api/");
    shell.setUpPage(PageKey::gameRoom);
    ASSERT_TRUE(until([&] { return givenUp; }, 20'000));
    settle(1000);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(Room, LeavingThePageWhileSlidesComeInStopsThemAndDeletesNothing) {
    Seat& ann = seat("ann");
    makeMap(ann, 7, "Marsh");
    hostAt(ann, "One", {}, 7);
    hostAt(ann, "Two", {}, 7);
    staleGame(ann, 999);
    sitAt(ann);
    shell.setUpPage(PageKey::gameRoom);
    // Leaves as soon as a first slide exists, with others still to come: two games and the create
    // card make three.
    ASSERT_TRUE(until([&] { return !slides().empty(); }));
    shell.setUpPage(PageKey::homePage);
    settle(3000);
    EXPECT_TRUE(games::LocalGameRow::read(ann.db, 999)) << "the clean-up waits for every slide";
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(Room, FourGamesShowNoCreateSlideAndTheMapRoomIsRefusedAFifth) {
    Seat& ann = seat("ann");
    makeMap(ann, 7, "Marsh");
    for (const char* name : {"One", "Two", "Three", "Four", "Five"}) hostAt(ann, name, {}, 7);
    sitAt(ann);
    openRoom();
    const auto shown = slides();
    ASSERT_EQ(shown.size(), 4u);
    for (const auto& s : shown) EXPECT_EQ(kindOf(s), "open");
    // Slides stand in the order the games were made, so the fourth slot holds "Four" and "Five"
    // finds none free.
    EXPECT_EQ(shown[3]->field("gameName")->text(), "Four");
    EXPECT_EQ(ann.db.callDB(Db::User, "games", "id").size(), 5u) << "the fifth is refreshed, shown nowhere";

    // With five games open, hostGame answers with a message and stays on the room page instead of
    // opening the options.
    pages->hostGame(7, 2);
    ASSERT_TRUE(until([&] { return overlayShown(); }));
    EXPECT_EQ(shell.pages().currentPg(), PageKey::gameRoom);
    EXPECT_TRUE(overlayMessage().contains("maximum number of open games")) << overlayMessage().toStdString();
}

// The room's tutorial, over the cards a first visit meets (a game of one's
// own and the card that hosts a new one), lays none of its words on a card.
TEST_F(Room, TheTutorialsWordsStayOffTheCards) {
    Seat& ann = annsRoomWithOneGame();
    ASSERT_EQ(slides().size(), 2u);
    shell::Tutorials tutorials{
        shell, shell::TutorialServices{.database = ann.db,
                                       .rest = ann.rest,
                                       .currentUser = [&] { return ann.id; },
                                       .now = [] { return QDateTime::currentMSecsSinceEpoch(); }}};
    tutorials.clickHelp();
    ASSERT_TRUE(until([&] { return tutorials.currentTutor() && !tutorials.tutorOn(); }));
    std::vector<stage::TextFieldPtr> words;
    // A std::function, since the lambda has to call itself for nested clips. A hidden child is
    // skipped with all it holds, so words not on show do not count.
    std::function<void(const stage::Clip&)> gather = [&](const stage::Clip& c) {
        for (const auto& child : c.children()) {
            if (!child->visible()) continue;
            if (auto text = std::dynamic_pointer_cast<stage::TextField>(child))
                words.push_back(text);
            else if (auto clip = std::dynamic_pointer_cast<stage::Clip>(child))
                gather(*clip);
        }
    };
    gather(*tutorials.currentTutor());
    // With no words found, the loops below would pass without checking anything.
    ASSERT_FALSE(words.empty());
    for (const auto& word : words)
        for (const auto& card : slides())
            EXPECT_FALSE(word->bounds(nullptr).intersects(card->bounds(nullptr)))
                << word->name() << " \"" << word->text().toStdString() << "\" lies on a card";
}

TEST_F(Room, LeavingAGameAsksFirstAndThenItsRowsGo) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    makeMap(host, 1, "Keep");
    const auto raid = hostAt(host, "Raid", {"ann"});
    sitAt(ann);
    openRoom();
    // A token row of the host on ann's device; it has to go with the game, whoever owns the token.
    ann.db.insertDB(Db::User, ann.now(), "gameData", {"id", "mapId", "gameId", "tileName", "tokenOwner"},
                    {1, 1, raid, "cairn", host.id});
    // Set by hand so that its fall to 0 on the first tap can be seen.
    pages->invitationCheck().counts().newInviteAmt = 1;

    // A tap beside the button: nothing sent, but the chat entry and the count are gone.
    tapAndSettle(slides()[0]->child("deleteGame_btn"));
    ASSERT_TRUE(overlayShown());
    EXPECT_TRUE(overlayMessage().contains("Your token will be removed"));
    EXPECT_EQ(chatForgotten, std::vector<std::int64_t>{raid});
    EXPECT_EQ(pages->invitationCheck().counts().newInviteAmt, 0);
    shell.overlay().clickCancelOverlay();
    settle(1000);
    EXPECT_TRUE(games::LocalGameRow::read(ann.db, raid));

    tapAndSettle(slides()[0]->child("deleteGame_btn"));
    world.driver.tap(shell.overlay().clip()->child("coBtn"));
    // The row's going and the room's refilling are awaited apart. With no game left, the create
    // card comes back alone.
    ASSERT_TRUE(until([&] { return !games::LocalGameRow::read(ann.db, raid); }));
    ASSERT_TRUE(until([&] { return slides().size() == 1; }));
    settle(1500);
    EXPECT_EQ(kindOf(slides()[0]), "create");
    EXPECT_TRUE(ann.db.callDB(Db::User, "gameData", "id", {"WHERE gameId = ?", {raid}}).empty());
    EXPECT_EQ(play.open.gameId(), 0);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(Room, OpenedAgainBeforeItsListCameTheRoomLeavesNoBlocker) {
    Seat& ann = seat("ann");
    makeMap(ann, 1, "Keep");
    hostAt(ann, "One", {}, 1);
    sitAt(ann);
    // The first visit's list is still on its way when the room opens again.
    shell.setUpPage(PageKey::gameRoom);
    openRoom();
    // Two, not four: the overtaken first list adds no slides of its own.
    EXPECT_EQ(slides().size(), 2u);
    // Polled, since the first visit's request may still be out when the second has finished.
    EXPECT_TRUE(until([&] { return shell.blockers().depth() == 0; }, 3000));
}

TEST_F(Room, ShineSweepsEachSlideOnlyWithMasking) {
    annsRoomWithOneGame();
    settle(2000);
    auto shine = slides()[0]->child("enterShine");
    EXPECT_TRUE(shine->visible());
    // The shine is cut to shape by the slide's own gr_mask.
    EXPECT_EQ(shine->mask(), slides()[0]->find("gr_mask"));
    EXPECT_DOUBLE_EQ(slides()[1]->child("gr_mask")->x(), 533) << "the chain reached the last slide";

    // The pages ask for masking through a callback to this field, so the change holds from the
    // next opening without building new pages.
    masking = false;
    shell.setUpPage(PageKey::gameRoom);
    // The size is checked first, so slides()[1] is read only when it is there.
    ASSERT_TRUE(until([&] { return slides().size() == 2 && !slides()[1]->child("enterShine")->visible(); }));
    settle(1500);
    EXPECT_FALSE(slides()[0]->child("catMask")->visible());
    EXPECT_FALSE(slides()[0]->child("gr_mask")->visible());
}

}  // namespace
}  // namespace gamepagestest
