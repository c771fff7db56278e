/*
 * Drives the game options page as a host would, with taps and typing on the stage, against the
 * real service. Tests reach the page through the room or straight through hostGame, then move
 * along its carousel of map choice, fog, invitations and description. Results are read where they
 * land: texts and alpha on the clips, pages->state for the choices, play for the fog and the open
 * game, and the host's database for rows.
 */
#include "PagesFixture.h"

#include "games/GameRecord.h"
#include "games/rules/FogModes.h"
#include "platform/stage/Render.h"
#include "shell/InputBox.h"

using vellane::core::PageKey;

namespace gamepagestest {
namespace {

using Options = PagesFixture;

// One visit from the room to an entered game. Enter does nothing without a map, then the service
// makes the game but an unknown invitee holds the page, and a second Enter updates that same game
// instead of making another.
TEST_F(Options, CreatingAGameFromTheRoomWithAnUnknownInviteeThenEnteringIt) {
    Seat& host = seat("hostess");
    seat("ann");
    // Eight maps fill one page of six and put two on the next. Map 8 alone has colour 3, which can
    // then be recognised in the name of the game page.
    for (int id = 1; id <= 8; ++id) makeMap(host, id, QString("Map %1").arg(id), id == 8 ? 3 : 2);
    sitAt(host);
    openRoom();
    tapAndSettle(slides().back()->child("enterGame_btn"));
    ASSERT_EQ(shell.pages().currentPg(), PageKey::gameOptionsPage);
    auto page = shell.pages().getTheContent();
    EXPECT_EQ(header(page), "Choose A Map");
    EXPECT_TRUE(games::isDefaultGameName(shell::boxText(page->child("gameName"))));
    EXPECT_DOUBLE_EQ(page->child("enter_btn")->alpha(), 0.35);
    tapAndSettle(page->child("enter_btn"));
    EXPECT_FALSE(overlayShown()) << "no map, no Enter";

    // Newest first, six to a page: map 8 heads page 1 of 2.
    auto maps = sheet();
    EXPECT_EQ(header(maps), "Page 1 of 2");
    auto first = maps->child("mapFiles")->child("msh_0");
    tapAndSettle(first);
    EXPECT_DOUBLE_EQ(page->child("enter_btn")->alpha(), 1);
    // Choosing a card dims its neighbour to 0.35, the alpha Enter had while it was refused.
    EXPECT_DOUBLE_EQ(maps->child("mapFiles")->child("msh_1")->alpha(), 0.35);
    EXPECT_EQ(pages->state.currentGameMap, 8);
    EXPECT_EQ(pages->state.currentGameDesc, "Map 8 lies in ruin.");
    // The colour of the chosen map ends the page name: colour 3 gives _3.
    EXPECT_EQ(shell.pages().pageDict[PageKey::gameActual].page, "Blank_pgNoVignette_3");

    // Fog: back from the map choice shows the description, back again the invitations.
    tapAndSettle(page->child("pgID")->child("pgFwd"));
    EXPECT_EQ(header(page), "Fog of War");
    tapAndSettle(sheet()->child("pgID")->child("pgFwd"));  // the sheet's own carousel of modes
    EXPECT_EQ(sheet()->field("fow_title")->text(), "Encroaching Darkness");
    tapAndSettle(sheet()->child("fogOptions")->child("hit"));
    EXPECT_EQ(play.fog.settings().mode, 1);
    EXPECT_EQ(sheet()->field("whichFOW")->text(), "Encroaching Darkness");
    tapAndSettle(sheet()->child("fogOptions")->child("radiusSelector")->child("up"));
    EXPECT_EQ(play.fog.radius(), 7);
    EXPECT_EQ(
        sheet()->child("fogOptions")->child("radiusSelector")->child("changedVar")->field("txt")->text(),
        "Radius 7");
    EXPECT_EQ(shell.blockers().depth(), 0);

    tapAndSettle(page->child("pgID")->child("pgFwd"));
    EXPECT_EQ(header(page), "Invite Players");
    world.driver.type(sheet()->child("invitedPlayer_0")->field("txt")->path(), "  ann ");
    world.driver.type(sheet()->child("invitedPlayer_1")->field("txt")->path(), "nobody");
    // Taking the focus away leaves the last box as a player would. The names are then read back
    // trimmed, "  ann " as "ann".
    world.stage.setFocus(nullptr);
    settle(300);
    EXPECT_EQ(pages->state.invitedPlayers, (QStringList{"ann", "nobody"}));

    tapAndSettle(page->child("enter_btn"));
    ASSERT_TRUE(until([&] { return page->child("enterBP")->visible(); }));
    EXPECT_EQ(page->child("enterBP")->field("txt")->text(), "Some of your invitees do not exist.");
    EXPECT_EQ(sheet()->child("invitedPlayer_1")->field("txt")->format().colour, QColor(0x99, 0, 0));
    EXPECT_EQ(sheet()->child("invitedPlayer_0")->field("txt")->format().colour, QColor(0, 0, 0));
    // The game has its id despite the unknown invitee, though it is not entered yet. The id is
    // kept to compare with the one entered below.
    const std::int64_t made = pages->setup().gameId();
    EXPECT_GT(made, 0);
    // The answer has released its blocker, so the page can be tapped again to cross out the name.
    EXPECT_EQ(shell.blockers().depth(), 0);

    // Crossed out, and Enter again updates the game just made.
    tapAndSettle(sheet()->child("invitedPlayer_1")->child("removeName_btn"));
    EXPECT_EQ(pages->state.invitedPlayers, QStringList{"ann"});
    EXPECT_FALSE(page->child("enterBP")->visible());
    tapAndSettle(page->child("enter_btn"));
    ASSERT_TRUE(until([&] { return entered.has_value(); }));
    EXPECT_EQ(entered->gameId, made);
    EXPECT_EQ(play.open.gameId(), made);
    EXPECT_FALSE(play.open.gameName().isEmpty()) << "the bars over the map are titled with it";
    EXPECT_EQ(play.open.gameName(), pages->state.currentGameName);
    EXPECT_EQ(play.open.role(), core::Role::Cartographer);
    EXPECT_FALSE(shell.rightBar().ftcRB_game());
    // Entering swaps the coloured page, which ended in _3, for the black one; fog mode 1 is on in
    // this game.
    EXPECT_EQ(shell.pages().pageDict[PageKey::gameActual].page, "Blank_pgNoVignette_Black");
    const auto row = games::LocalGameRow::read(host.db, made);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->currentMap, 8);
    // Only the invitee still in the list is remembered as a friend; the crossed-out "nobody" is
    // not.
    const auto friends = host.db.callDB(Db::User, "commonFriends", "friendName, inviteCount");
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends.front()["friendName"].toText(), "ann");
}

// Cancel and confirm are tried in turn on the same warning: the first must leave no game behind,
// the second must make one.
TEST_F(Options, NobodyInvitedAsksFirstAndItsButtonSends) {
    Seat& host = seat("hostess");
    makeMap(host, 1, "Keep");
    sitAt(host);
    // hostGame opens the options with map 1 already chosen, so Enter can be tapped at once.
    pages->hostGame(1, 0);
    settle(1000);
    auto page = shell.pages().getTheContent();
    EXPECT_EQ(pages->state.mapBGColor, 1) << "colour 0 reads as 1";
    EXPECT_EQ(pages->state.currentGameMap, 1);
    tapAndSettle(page->child("enter_btn"));
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlayMessage(), "There are no active player invitations for this game.");
    shell.overlay().clickCancelOverlay();
    settle(1000);
    // An empty table after a second's wait shows that the question came before any game was
    // written.
    EXPECT_TRUE(host.db.callDB(Db::User, "games", "id").empty());

    tapAndSettle(page->child("enter_btn"));
    world.driver.tap(shell.overlay().clip()->child("coBtn"));
    ASSERT_TRUE(until([&] { return entered.has_value(); }));
    EXPECT_TRUE(entered->created);
    EXPECT_TRUE(games::LocalGameRow::read(host.db, entered->gameId));
}

// A game that exists has its map, so the page opens on the invitations with Enter lit, and its
// carousel has three stops.
TEST_F(Options, UpdatingOnesOwnGameSkipsTheMapChoice) {
    Seat& host = seat("hostess");
    makeMap(host, 1, "Keep");
    // Neither ann nor bob is signed up in this test, yet the service keeps the names, and bob
    // comes back in the second box.
    hostAt(host, "Raid", {"ann", "bob"});
    sitAt(host);
    openRoom();
    tapAndSettle(slides()[0]->child("enterGame_btn"));
    auto page = shell.pages().getTheContent();
    ASSERT_EQ(header(page), "Invite Players");
    EXPECT_EQ(sheet()->child("invitedPlayer_1")->field("txt")->text(), "bob");
    EXPECT_EQ(shell::boxText(page->child("gameName")), "Raid");
    EXPECT_DOUBLE_EQ(page->child("enter_btn")->alpha(), 1);

    // Forward runs from the invitations to description and fog, then wraps to the invitations; the
    // two steps back wrap the other way. A map choice on the way would show up as a wrong title.
    const std::pair<int, const char*> steps[] = {{1, "Game Description"},
                                                 {1, "Fog of War"},
                                                 {1, "Invite Players"},
                                                 {-1, "Fog of War"},
                                                 {-1, "Game Description"}};
    for (const auto& [step, title] : steps) {
        tapAndSettle(page->child("pgID")->child(step > 0 ? "pgFwd" : "pgBck"));
        EXPECT_EQ(header(page), title);
    }
}

// Walks the fog modes round in both directions, tries one that cannot be chosen yet, then works
// the selectors of mode 1 at their ends.
TEST_F(Options, FogSheetWrapsItsModesAndRefusesTheUnbuiltOnes) {
    Seat& host = seat("hostess");
    makeMap(host, 1, "Keep");
    sitAt(host);
    pages->hostGame(1, 2);
    settle(1000);
    auto page = shell.pages().getTheContent();
    tapAndSettle(page->child("pgID")->child("pgFwd"));
    ASSERT_EQ(header(page), "Fog of War");
    auto fog = [&] { return sheet(); };
    EXPECT_EQ(fog()->field("fow_title")->text(), "Total Reveal");
    EXPECT_FALSE(fog()->child("fogOptions")->child("radiusSelector")->visible());
    // Every mode's description shows whole in its box.
    for (int i = 0; i < 4; ++i) {
        // Four taps forward pass four modes and end on the first again, which the check after the
        // loop confirms.
        auto desc = fog()->child("fogOptions")->child("fOW")->field("fow_desc");
        EXPECT_LE(desc->textHeight(), desc->height()) << fog()->field("fow_title")->text().toStdString();
        tapAndSettle(fog()->child("pgID")->child("pgFwd"));
    }
    EXPECT_EQ(fog()->field("fow_title")->text(), "Total Reveal");
    // Back from the first mode wraps to the last, which is the one that gets refused.
    tapAndSettle(fog()->child("pgID")->child("pgBck"));
    EXPECT_EQ(fog()->field("fow_title")->text(), "Diligent Cartography");
    tapAndSettle(fog()->child("fogOptions")->child("hit"));
    ASSERT_TRUE(overlayShown());
    EXPECT_TRUE(overlayMessage().contains("The Diligent Cartography Fog of War is not yet available"))
        << overlayMessage().toStdString();
    EXPECT_EQ(play.fog.settings().mode, 0);
    shell.overlay().clickCancelOverlay();
    settle(600);
    tapAndSettle(fog()->child("pgID")->child("pgFwd"));
    EXPECT_EQ(fog()->field("fow_title")->text(), "Total Reveal");

    // Mode 1 chosen, its radius held at 1, its ally view wrapping; its button turns fog off.
    tapAndSettle(fog()->child("pgID")->child("pgFwd"));
    tapAndSettle(fog()->child("fogOptions")->child("hit"));
    // The radius is set past the sheet, so the steps forward and back bring the sheet up again
    // with 1 in it before its selector is fetched.
    play.fog.setRadius(1);
    tapAndSettle(fog()->child("pgID")->child("pgFwd"));
    tapAndSettle(fog()->child("pgID")->child("pgBck"));
    auto radius = fog()->child("fogOptions")->child("radiusSelector");
    tapAndSettle(radius->child("down"));
    EXPECT_EQ(play.fog.radius(), 1);
    // Down at the lower end neither changes the number nor starts it rolling.
    EXPECT_FALSE(radius->find("rolling"));
    auto ally = fog()->child("fogOptions")->child("allyViewSelector");
    tapAndSettle(ally->child("up"));
    EXPECT_EQ(play.fog.settings().allyView, 0);
    EXPECT_EQ(ally->child("changedVar")->field("txt")->text(), "Self Only");
    tapAndSettle(ally->child("down"));
    EXPECT_EQ(ally->child("changedVar")->field("txt")->text(), "Ally View");
    EXPECT_TRUE(play.open.builtGame().rebuildAsked());
    tapAndSettle(fog()->child("fogOptions")->child("fowOnBtn"));
    EXPECT_EQ(play.fog.settings().mode, 0);
    EXPECT_EQ(fog()->field("whichFOW")->text(), "Total Reveal");
}

TEST_F(Options, InviteListPagesAndCommonFriends) {
    Seat& host = seat("hostess");
    makeMap(host, 1, "Keep");
    // zed is put in first, so ann at the head of the list cannot come from the order of the rows.
    for (const auto& [name, count] : {std::pair{"zed", 1}, std::pair{"ann", 3}})
        host.db.insertDB(Db::User, host.now(), "commonFriends", {"friendName", "inviteCount", "lastModified"},
                         {QString(name), count, host.now()});
    sitAt(host);
    pages->hostGame(1, 2);
    settle(1000);
    // The names are put straight into the state while the map choice is on show, so the invitation
    // sheet finds them when it opens.
    pages->state.invitedPlayers = {"a", "b", "c", "d", "e", "f", "g", "h"};
    auto page = shell.pages().getTheContent();
    tapAndSettle(page->child("pgID")->child("pgBck"));
    tapAndSettle(page->child("pgID")->child("pgBck"));
    ASSERT_EQ(header(page), "Invite Players");
    EXPECT_EQ(header(sheet()), "Page 1 of 2");
    tapAndSettle(sheet()->child("pgID")->child("pgFwd"));
    // Four names fit a page, so eight fill two. Once the full second page is on show, a third is
    // offered; invitedPlayer_3 there is index 4 + 3 = 7, "h".
    EXPECT_EQ(header(sheet()), "Page 2 of 3");
    EXPECT_EQ(sheet()->child("invitedPlayer_3")->field("txt")->text(), "h");

    // Friends by count: ann first. A tap adds once; a short press opens nothing.
    auto friends = sheet()->child("cNL_1");
    ASSERT_EQ(friends->numChildren(), 2);
    auto ann = std::dynamic_pointer_cast<stage::Clip>(friends->childAt(0));
    EXPECT_EQ(ann->field("txt")->text(), "ann");
    tapAndSettle(ann->child("hit"));
    // The list is fetched again in case the first tap rebuilt it; a second tap must not add the
    // name twice.
    tapAndSettle(std::dynamic_pointer_cast<stage::Clip>(sheet()->child("cNL_1")->childAt(0))->child("hit"));
    EXPECT_EQ(pages->state.invitedPlayers.count("ann"), 1);
    EXPECT_FALSE(overlayShown());

    // A long press forgets the friend at the service and here.
    auto zed = std::dynamic_pointer_cast<stage::Clip>(sheet()->child("cNL_1")->childAt(1))->child("hit");
    // The press point is taken beforehand so that down and up land on the same spot, 1100 ms
    // apart. A quick tap would add the name instead.
    const QPointF at = world.driver.pressPoint(zed);
    world.stage.pointerDown(at);
    settle(1100);
    world.stage.pointerUp(at);
    ASSERT_TRUE(overlayShown());
    EXPECT_TRUE(overlayMessage().contains("annals of adventurers"));
    world.driver.tap(shell.overlay().clip()->child("coBtn"));
    ASSERT_TRUE(until([&] { return host.db.callDB(Db::User, "commonFriends", "friendName").size() == 1; }));
    // The long press must not count as a tap as well, which would have invited zed.
    EXPECT_EQ(pages->state.invitedPlayers.count("zed"), 0);
}

TEST_F(Options, NoMapsLeadsToTheMapRoomAndHoldsTheCarousel) {
    Seat& host = seat("hostess");
    sitAt(host);
    openRoom();
    tapAndSettle(slides().back()->child("enterGame_btn"));
    auto page = shell.pages().getTheContent();
    auto link = page->field("mapChosen_txt");
    ASSERT_TRUE(link->visible());
    EXPECT_EQ(link->text(), "No maps created. Click here to make one.");
    EXPECT_TRUE(page->child("arrowsBlock")->visible());
    // The driver throws when its target cannot be reached, so the throw shows that arrowsBlock
    // really holds the arrows.
    EXPECT_ANY_THROW(world.driver.tap(page->child("pgID")->child("pgFwd"))) << "covered";
    EXPECT_DOUBLE_EQ(page->child("enter_btn")->alpha(), 0.35);
    // The map room is another page's; here it only has to open.
    shell.pages().pageDict[PageKey::mapRoom].page = "GameRoom_pg";
    shell.pages().pageDict[PageKey::mapRoom].content = "GameRoom_pgCNT";
    tapAndSettle(link);
    EXPECT_EQ(shell.pages().currentPg(), PageKey::mapRoom);
}

TEST_F(Options, EachCardIsTheMapRoomsCardWithItsCategorysArt) {
    Seat& host = seat("hostess");
    // Categories 2 and 4 bring the castle and the wilds. Newest first puts map 2 at msh_0, so the
    // pairs below read wilds, then castle.
    makeMap(host, 1, "Keep", 2, 2);
    makeMap(host, 2, "Marsh", 2, 4);
    sitAt(host);
    pages->hostGame(1, 2);
    settle(1000);
    auto files = sheet()->child("mapFiles");
    auto cardOf = [&](int k) { return files->child("msh_" + std::to_string(k))->child("card"); };
    auto picture = [](const stage::ClipPtr& clip) { return stage::drawToImage(*clip); };
    for (const auto& [k, word] : {std::pair{0, "wilds"}, std::pair{1, "castle"}}) {  // newest first
        SCOPED_TRACE(word);
        auto card = cardOf(k);
        ASSERT_TRUE(card);
        auto art = std::dynamic_pointer_cast<stage::Clip>(card->childAt(0));
        ASSERT_TRUE(art);
        EXPECT_EQ(picture(art), picture(stage::ClipLibrary::make(std::string("MSF_") + word)))
            << "the category's art at the card's bottom";
        // The card comes with the map room's buttons; here they stay hidden, as a tap on the card
        // chooses the map.
        for (const char* action : {"optionsMap", "deleteMap", "downloadMapVisual", "hostGameMapVisual"})
            EXPECT_FALSE(card->child(action)->visible()) << action;
    }
    // Backs up the comparison in the loop: two blank drawings would match there as well as two
    // right ones.
    EXPECT_NE(picture(std::dynamic_pointer_cast<stage::Clip>(cardOf(0)->childAt(0))),
              picture(std::dynamic_pointer_cast<stage::Clip>(cardOf(1)->childAt(0))));
    EXPECT_FALSE(cardOf(0)->bounds(nullptr).intersects(cardOf(1)->bounds(nullptr))) << "each in its place";
    tapAndSettle(files->child("msh_1"));
    EXPECT_EQ(pages->state.currentGameMap, 1);
}

TEST_F(Options, ACardShowsItsMapsNameWholeUpToTheLongestThatCanBeTyped) {
    Seat& host = seat("hostess");
    // The last name has 40 characters; the middle one carries an apostrophe and an ampersand.
    const QStringList names{"Keep", "Elowen's Keep & Crypt", "The Drowned Chapel of the Salt Marsh Kin"};
    for (int i = 0; i < names.size(); ++i) makeMap(host, i + 1, names[i]);
    sitAt(host);
    pages->hostGame(1, 2);
    settle(1000);
    auto files = sheet()->child("mapFiles");
    for (int k = 0; k < names.size(); ++k) {
        auto name = files->child("msh_" + std::to_string(k))->child("card")->field("txt");
        SCOPED_TRACE(name->text().toStdString());
        EXPECT_LE(name->textHeight(), name->boxHeight()) << "the name is cut off at the bottom";
        EXPECT_LE(name->textWidth(), name->boxWidth());
    }
}

TEST_F(Options, TheMapOrderSwitchesAtTheServiceAndHere) {
    Seat& host = seat("hostess");
    // Made in this order, the names come out differently newest first, oldest first and by the
    // alphabet, so a wrong order cannot pass.
    makeMap(host, 1, "beta");
    makeMap(host, 2, "Alpha");
    makeMap(host, 3, "gamma");
    sitAt(host);
    pages->hostGame(1, 2);
    settle(1000);
    auto names = [&] {
        QStringList shown;
        for (int k = 0; k < 3; ++k)
            shown << sheet()
                         ->child("mapFiles")
                         ->child("msh_" + std::to_string(k))
                         ->child("card")
                         ->field("txt")
                         ->text();
        return shown;
    };
    EXPECT_EQ(names(), (QStringList{"gamma", "Alpha", "beta"})) << "newest first";
    EXPECT_DOUBLE_EQ(sheet()->child("mapFiles")->child("msh_2")->alpha(), 1) << "the preselected map";
    EXPECT_DOUBLE_EQ(sheet()->child("mapFiles")->child("msh_0")->alpha(), 0.35);

    tapAndSettle(sheet()->child("mapFiles")->child("sort_alpha"));
    ASSERT_TRUE(until([&] {
        const auto rows = host.db.callDB(Db::User, "userData", "mapSort");
        return !rows.empty() && rows.front()["mapSort"].toText() == "alpha";
    }));
    settle(600);
    EXPECT_EQ(names(), (QStringList{"Alpha", "beta", "gamma"}));
    EXPECT_DOUBLE_EQ(sheet()->child("mapFiles")->child("sort_chrono")->alpha(), 0.35);
    // The account's options come with its passcode.
    const auto account = host.call({.method = net::Post,
                                    .page = net::RestPath("accounts") / host.name,
                                    .body = QJsonObject{{"password", "1234"}}});
    EXPECT_EQ(host.first(account).toObject().value("mapSort").toString(), "alpha");
}

}  // namespace
}  // namespace gamepagestest
