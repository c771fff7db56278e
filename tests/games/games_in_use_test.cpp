// Games as their host and their players meet them in the whole application,
// on the real service: the game room's slides, the game options page and what
// its Enter sends, unknown invitees, an invitation accepted from the title
// page, leaving a game, and a game that its host deletes under a player.

#include "GameTable.h"
#include "support/AppInUse.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

using vellane::core::PageKey;

namespace {

using vellane::games::testing::Seat;
using namespace vellane::testing;
namespace stage = vellane::stage;
namespace net = vellane::net;

// The keys of a JSON object in the order they stand in its text.
QStringList keysInOrder(const QByteArray& body) {
    // QJsonObject hands its keys back sorted, so the order of the text has to be found in the raw
    // bytes. For {"b":1,"a":2} the object lists a, b, while the text has "b": at 1 and "a": at 7,
    // and sorting by position gives b, a.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    std::vector<std::pair<qsizetype, QString>> at;
    // The search includes the quotes and the colon, so a string value that equals a key is not
    // taken for it. It needs compact JSON: with a space before the colon indexOf gives -1 and the
    // key would sort to the front.
    for (const QString& key : object.keys()) at.emplace_back(body.indexOf("\"" + key.toUtf8() + "\":"), key);
    std::sort(at.begin(), at.end());
    QStringList out;
    for (const auto& [pos, key] : at) out << key;
    return out;
}

// The application under test plays one signed-up user, kMe, while further players are Seats that
// talk to the same service without a window. Tests act through taps, then check three places: the
// stage, the requests that `relay` recorded, and the rows in the user's database.
class GamesInUse : public AppInUse {
protected:
    // The stream is let through before the launch, since later tests wait for news that the player
    // never asks for. An ASSERT in a helper only returns from that helper, hence the wrapper that
    // stops SetUp as well.
    void SetUp() override {
        relay.letStreamThrough(true);
        ASSERT_NO_FATAL_FAILURE(launchAt(relay.base()));
        ASSERT_NO_FATAL_FAILURE(signUp(kMe, "hale@example.org", "1357", 1500));
    }

    // Another player, on a device of their own.
    Seat& other(const QString& name) {
        // Each seat is held by pointer, so the reference returned here stays good when a later
        // call makes the vector grow. Tests keep `ann` while they add `bryn`.
        seats.push_back(std::make_unique<Seat>(service, http, name, 0));
        seats.back()->signUp();
        return *seats.back();
    }
    // A map and a game on it that `host` makes at the service, inviting `invited`.
    std::int64_t hostAt(Seat& host, const QStringList& invited, const QString& description, int fowType = 0) {
        // The map goes first because the game names it by its id, 1. These checks are EXPECT, as a
        // function that returns a value cannot use ASSERT; after a refusal it therefore goes on,
        // and an answer without a gameId yields 0.
        auto made = host.call({.method = net::Post,
                               .page = host.path("maps"),
                               .body = QJsonObject{{"mapId", 1}, {"mapName", "Barrow"}, {"category", 3}}});
        EXPECT_LT(made.status, 300) << made.body.toStdString();
        made = host.call({.method = net::Post,
                          .page = host.path("games"),
                          .body = QJsonObject{{"gameName", "Under the Hill"},
                                              {"mapId", 1},
                                              {"gameDesc", description},
                                              {"invitedPlayers", QJsonArray::fromStringList(invited)},
                                              {"currentBackgroundColor", 2},
                                              {"fowType", fowType},
                                              {"fowRadius", 3},
                                              {"allyView", 1}}});
        EXPECT_EQ(made.status, 201) << made.body.toStdString();
        // The ids are kept on the seat as well as returned: some tests drop the result and go on
        // with the seat alone.
        host.gameId = host.first(made).toObject().value("gameId").toInteger();
        host.mapId = 1;
        return host.gameId;
    }

    // The user's database file is named after the account id, so a file 12.db gives "accounts/12".
    // The same base name is compared with a game's ownerId below.
    QByteArray account() { return "accounts/" + QFileInfo(userDb()).completeBaseName().toUtf8(); }
    std::vector<Row> rows(const QString& sql) { return query(userDb(), sql); }

    // The slide in the game room's holder n (1 to 4), or null.
    stage::ClipPtr slide(int n) {
        // Null covers a missing holder, an empty one and one whose first child is no game slide,
        // so a null slide(n) can be read as "no slide there". What kind of slide it is shows in
        // its children: "inviter" on an invitation, "label" on the one that hosts a new game.
        auto holder = WholeApp::sub(content(), "grSlider" + std::to_string(n));
        if (!holder || holder->numChildren() == 0) return nullptr;
        auto first = std::dynamic_pointer_cast<stage::Clip>(holder->childAt(0));
        return first && first->find("enterGame_btn") ? first : nullptr;
    }
    // Waits for the page, then for slide number `slides`, then for the stage to come to rest. It
    // proves only that there are at least that many slides; a test that needs the exact number
    // also checks that the next one is null.
    bool gameRoomIn(int slides) {
        return app->onPage(PageKey::gameRoom) &&
               app->until([&] { return slide(slides) != nullptr; }, 15'000) &&
               app->until([&] { return app->settled(); });
    }
    // Empty both when no dialog button exists and when one exists but is not present, so tests can
    // wait on this text alone to learn that a dialog has come up.
    QString dialogButtonText() {
        auto b = app->dialogButton();
        return b && WholeApp::present(b) ? b->field("txt")->text() : QString();
    }
    // Takes a function and not an object, because a page may be rebuilt between writing the call
    // and making the tap. A failed tap is recorded but ends only this helper, and the test itself
    // runs on. The 600 ms afterwards let the effects of the tap play out.
    void tapOn(const std::function<stage::DisplayObjectPtr()>& target) {
        ASSERT_TRUE(app->tapWhenShown(target));
        app->run(600);
    }
    // The options page's own carousel, not a sheet's inside it.
    stage::ClipPtr optionsPage() { return clipHolding("gameName", "enter_btn"); }
    // Gives the page's content only if it holds both names, so optionsPage() is null on other
    // pages. Callers use the result unchecked and must first have seen the options page arrive.
    stage::ClipPtr clipHolding(std::string_view a, std::string_view b) {
        auto c = content();
        return c && c->find(a) && c->find(b) ? c : nullptr;
    }
    QString carouselTitle() { return optionsPage()->child("pgID")->child("idLine")->field("txt")->text(); }
    // Going forward, the sheets of a new game run Choose A Map, Fog of War, Invite Players, Game
    // Description and round again. Waiting until all is settled matters because subPage() reads
    // whatever sheet is in the holder at that moment.
    void carousel(const char* arrow) {
        tapOn([&] { return optionsPage()->child("pgID")->find(arrow); });
        app->until([&] { return app->settled(); });
    }
    // Takes the last child, the one added on top, should the holder have more than one sheet. The
    // holder must not be empty: the index would then be -1.
    stage::ClipPtr subPage() {
        auto holder = optionsPage()->child("subPage");
        return std::dynamic_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1));
    }
    // `box` is the clip around the field, not the field itself. The text is set directly instead
    // of key by key, and dropping the focus then ends the edit as leaving the field would.
    void typeInto(const stage::ClipPtr& box, const QString& text) {
        auto field = box->field("txt");
        app->driver().tap(field);
        field->setText(text);
        app->stage().setFocus(nullptr);
        app->run(300);
    }
    // From the game room's create slide to the options page, with the map chosen.
    void newGameOnMyMap(const QString& name) {
        // Call this inside ASSERT_NO_FATAL_FAILURE, or a failure here lets the test go on from the
        // wrong page. It makes a new map on each call and can start from inside a game, as the
        // test with two games does.
        ASSERT_TRUE(app->makeMap("Fenwick"));
        // One press of the icon need not end in the game room, so it is pressed until the page
        // says so, at most three times. If that is not enough, the check after the loop fails.
        for (int tries = 0; tries < 3 && app->page() != "game room"; ++tries)
            ASSERT_TRUE(app->take("RB_gameRoom"));
        ASSERT_TRUE(gameRoomIn(1));
        app->dismissTutor();
        // The slide that hosts a new game comes after the games.
        auto create = [&]() -> stage::DisplayObjectPtr {
            // Searching from the last holder down meets the hosting slide first. With one game in
            // the room, holders 4 and 3 are empty and slide 2 is the one with the label.
            for (int n = 4; n >= 1; --n)
                if (slide(n) && slide(n)->find("label")) return slide(n)->find("enterGame_btn");
            return nullptr;
        };
        // gameRoomIn(1) is content with the first slide, which may be a game, so the hosting slide
        // needs a wait of its own.
        ASSERT_TRUE(app->until([&] { return create() != nullptr; }, 10'000));
        tapOn(create);
        ASSERT_TRUE(app->onPage(PageKey::gameOptionsPage));
        app->run(800);
        app->dismissTutor();
        typeInto(optionsPage()->child("gameName"), name);
        // A new game opens on the map sheet, so subPage() holds the list of maps here; the first
        // one in it is chosen.
        tapOn([&] { return subPage()->child("mapFiles")->find("msh_0"); });
    }
    // The talk with the service, as text for failure messages. File transfers are left out and
    // bodies are cut at 160 bytes to keep it readable. GoogleTest evaluates a streamed message
    // only when the check fails, so a passing test does not pay for it.
    QString wire() {
        QStringList lines;
        for (const auto& r : relay.received())
            if (!r.target.contains("/files/"))
                lines << QString(r.method + " " + r.target + " " + r.body.left(160));
        QStringList answers;
        for (const auto& a : relay.answers()) answers << QString(a);
        return lines.join("\n") + "\nanswers: " + answers.join(", ");
    }

    // Used both to sign up and in the hosts' invitation lists; the two have to match for an
    // invitation to reach this player.
    const QString kMe = "Hale";
    vellane::io::HttpClient http;
    // Declared after `http`, which each seat is built with, so the seats are destroyed before it.
    std::vector<std::unique_ptr<Seat>> seats;
};

// Follows a new game from the options page to the map and back, comparing what was sent with what
// was then stored. Closing the dialog and confirming it are tried in turn, so the single POST
// counted at the end must come from the confirmed one.
TEST_F(GamesInUse, ANewGameAsksAboutAnEmptyInviteListAndEntersItsHostOnTheMap) {
    ASSERT_NO_FATAL_FAILURE(newGameOnMyMap("Night Watch"));
    EXPECT_EQ(barTitle(), "Game Options");
    EXPECT_EQ(carouselTitle(), "Choose A Map");
    // Full opacity and a hidden "enterDim" mean that Enter is usable. Without a map the same
    // button stands at 0.35 with "enterDim" present.
    EXPECT_DOUBLE_EQ(optionsPage()->child("enter_btn")->alpha(), 1);
    EXPECT_FALSE(optionsPage()->child("enterDim")->visible());

    // The carousel wraps through all four sheets.
    carousel("pgBck");
    EXPECT_EQ(carouselTitle(), "Game Description");
    carousel("pgFwd");
    EXPECT_EQ(carouselTitle(), "Choose A Map");

    // Nobody invited: asked first; a tap beside the button sends nothing.
    relay.clear();
    tapOn([&] { return optionsPage()->child("enter_btn"); });
    ASSERT_TRUE(app->until([&] { return !dialogButtonText().isEmpty(); }, 5000));
    EXPECT_EQ(overlayMessage(), "There are no active player invitations for this game.");
    EXPECT_EQ(dialogButtonText(), "Enter Game");
    ASSERT_TRUE(app->closeDialog());
    EXPECT_TRUE(relay.sent("POST", account() + "/games").empty());

    tapOn([&] { return optionsPage()->child("enter_btn"); });
    ASSERT_TRUE(app->confirm());
    // The wait is long because entering takes in creating the game, downloading its data and
    // building the map.
    ASSERT_TRUE(app->onPage(PageKey::gameActual, 60'000)) << wire().toStdString();
    const auto posts = relay.sent("POST", account() + "/games");
    ASSERT_EQ(posts.size(), 1u);
    // Compared as text order, since a parsed object would no longer show it. Updating an existing
    // game is held to the same eight keys in the same order.
    EXPECT_EQ(keysInOrder(posts.front().body),
              (QStringList{"gameName", "mapId", "gameDesc", "invitedPlayers", "currentBackgroundColor",
                           "fowType", "fowRadius", "allyView"}));
    const QJsonObject body = QJsonDocument::fromJson(posts.front().body).object();
    EXPECT_EQ(body.value("gameName").toString(), "Night Watch");
    EXPECT_EQ(body.value("fowType").toInt(), 0);
    // The radius is sent even though fog mode 0 is chosen; 6 is also where the radius selector on
    // the fog sheet starts.
    EXPECT_EQ(body.value("fowRadius").toInt(), 6);
    EXPECT_EQ(body.value("allyView").toInt(), 1);
    EXPECT_TRUE(body.value("invitedPlayers").toArray().isEmpty());

    // The game's row is the host's, and the host's map toolbar is up without recentring.
    const auto games = rows("SELECT * FROM games");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games.front().at("ownerId"), QFileInfo(userDb()).completeBaseName());
    EXPECT_EQ(games.front().at("ownerName"), kMe);
    EXPECT_EQ(games.front().at("gameName"), "Night Watch");
    // The map's id was given by the application, so the stored one is compared with the id that
    // was sent, not with a fixed number.
    EXPECT_EQ(games.front().at("currentMap"), QString::number(body.value("mapId").toInteger()));
    EXPECT_EQ(barTitle(), "Night Watch");
    app->run(1500);
    app->dismissTutor();
    EXPECT_TRUE(app->shows("tb_erasetile"));
    EXPECT_FALSE(WholeApp::present(app->driver().find("tb_changecenter")));
    // Downloaded whole, its tokens' designs too.
    EXPECT_FALSE(relay.sent("GET", "/gameData").empty());
    EXPECT_FALSE(relay.sent("GET", "/Tokens").empty());

    // Back in the room it is one's own game.
    ASSERT_TRUE(app->take("RB_gameRoom"));
    for (int tries = 0; tries < 2 && app->page() != "game room"; ++tries)
        ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(gameRoomIn(2));
    EXPECT_EQ(slide(1)->field("hostedBy")->text(), "hosted by YOU");
    EXPECT_EQ(slide(1)->field("gameName")->text(), "Night Watch");
    // gameRoomIn(2) would also pass with three slides; this shows that there are just the game and
    // the slide for hosting another.
    EXPECT_FALSE(slide(3));
}

// Goes through Enter three times with the same list of invitees: the first creates the game and is
// stopped by unknown names, the second updates it and is stopped again, and the third gets in once
// those names are gone.
TEST_F(GamesInUse, UnknownInviteesAreMarkedAndEachAddressIsMailedOnce) {
    // ann has to be signed up before the list is sent, as that is what makes her the one known
    // name in it.
    Seat& ann = other("ann");
    ASSERT_NO_FATAL_FAILURE(newGameOnMyMap("Raid"));
    carousel("pgFwd");
    carousel("pgFwd");
    ASSERT_EQ(carouselTitle(), "Invite Players");
    EXPECT_EQ(subPage()->child("pgID")->child("idLine")->field("txt")->text(), "Page 1 of 1");
    // Three kinds of invitee: a known name, an unknown name and an unknown address. Both unknown
    // ones are marked, but only the address can be mailed.
    typeInto(subPage()->child("invitedPlayer_0"), ann.name);
    typeInto(subPage()->child("invitedPlayer_1"), "nobody");
    typeInto(subPage()->child("invitedPlayer_2"), "zed@example.net");

    // On a slow line: the loading overlay comes up while the answer is on its way.
    relay.clear();
    relay.holdAnswers(true);
    app->driver().tap(optionsPage()->child("enter_btn"));
    // Waits until the request has reached the relay before letting time pass, so that the whole of
    // the next four seconds is spent with an answer outstanding.
    ASSERT_TRUE(app->until([&] { return relay.sent("POST", account() + "/games").size() == 1; }, 10'000));
    app->run(4000);
    EXPECT_FALSE(app->settled());
    // Letting the answer go is what ends the wait; the dialog below depends on its content and
    // cannot come up earlier.
    relay.holdAnswers(false);
    ASSERT_TRUE(app->until([&] { return dialogButtonText() == "Invite Them"; }, 10'000))
        << wire().toStdString();
    // The answer keeps the user on the page: nothing of the wait is left over it.
    ASSERT_TRUE(app->until([&] { return app->settled(); }, 10'000));
    app->run(600);
    EXPECT_EQ(overlayMessage(), "Some of the emails in your invite list are not ones we are familiar with.");
    EXPECT_EQ(barTitle(), "Game Options");
    EXPECT_TRUE(WholeApp::present(optionsPage()->child("enterBP")));
    EXPECT_EQ(optionsPage()->child("enterBP")->field("txt")->text(), "Some of your invitees do not exist.");
    // The sheet is looked up on each call. Black marks a name that the service knows, dark red one
    // that it does not: ann stays black, while "nobody" and the address turn red.
    auto colour = [&](int slot) {
        return subPage()->child("invitedPlayer_" + std::to_string(slot))->field("txt")->format().colour;
    };
    EXPECT_EQ(colour(0), QColor(0, 0, 0));
    EXPECT_EQ(colour(1), QColor(0x99, 0, 0));
    EXPECT_EQ(colour(2), QColor(0x99, 0, 0));

    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->until([&] { return !relay.sent("POST", account() + "/invite").empty(); }, 5000));
    const auto invites = relay.sent("POST", account() + "/invite");
    // Exactly one mail for two unknown invitees: "nobody" holds no address to write to.
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(invites.front().body).object(),
              (QJsonObject{{"emailAddress", "zed@example.net"}}));
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(app->page(), "game options page");

    // The game exists now: Enter updates it, and the address is not mailed again.
    relay.clear();
    tapOn([&] { return optionsPage()->child("enter_btn"); });
    ASSERT_TRUE(app->until([&] { return overlayUp() && !overlayMessage().isEmpty(); }, 10'000));
    EXPECT_EQ(overlayMessage(),
              "You have already sent invitations to all the unknown addresses. Remove them for now to enter "
              "the game.");
    // With nobody left to mail, this dialog only informs. Having no button, it is closed and not
    // confirmed.
    EXPECT_TRUE(dialogButtonText().isEmpty());
    EXPECT_TRUE(relay.sent("POST", account() + "/games").empty()) << wire().toStdString();
    // The trailing slash picks out requests for one game by its id, as opposed to the POST that
    // creates one.
    const auto puts = relay.sent("PUT", account() + "/games/");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(puts.front().body).object().value("gameName").toString(), "Raid");
    EXPECT_TRUE(relay.sent("POST", account() + "/invite").empty());
    ASSERT_TRUE(app->closeDialog());

    // The unknown ones crossed out, the game is entered; the name invited is a friend now.
    tapOn([&] { return subPage()->child("invitedPlayer_2")->find("removeName_btn"); });
    tapOn([&] { return subPage()->child("invitedPlayer_1")->find("removeName_btn"); });
    tapOn([&] { return optionsPage()->child("enter_btn"); });
    ASSERT_TRUE(app->onPage(PageKey::gameActual, 60'000)) << wire().toStdString();
    // The count is 1 although Enter was pressed three times with ann in the list, so it does not
    // grow with each attempt at the same game.
    EXPECT_EQ(rows("SELECT friendName || '/' || inviteCount AS f FROM commonFriends").front().at("f"),
              "ann/1");
}

// Takes an invitation through all its stages: a slide with an inviter, its title page, an accepted
// game with a host, and a game left again. After each step the requests show when the service is
// told.
TEST_F(GamesInUse, AnInvitationIsReadOnItsTitlePageThenAcceptedAndLeft) {
    Seat& ann = other("ann");
    const std::int64_t gameId = hostAt(ann, {kMe}, "Under the hill the barrow wights wait.");
    ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(gameRoomIn(2));
    app->dismissTutor();
    EXPECT_EQ(barTitle(), "Game Room");
    EXPECT_EQ(barMessage(),
              "Ah, the game room. Here's where you can extend or receive invitations to join games.");
    ASSERT_TRUE(slide(1)->find("inviter")) << "the first slide is no invitation";
    EXPECT_EQ(slide(1)->field("inviter")->text(), "ann");
    EXPECT_EQ(slide(1)->field("gameName")->text(), "Under the Hill");
    EXPECT_TRUE(slide(2)->find("label"));  // then the slide that hosts a new game

    // The title page: the description after its illuminated first letter.
    relay.clear();
    tapOn([&] { return slide(1)->find("enterGame_btn"); });
    ASSERT_TRUE(app->onPage(PageKey::gameTitlePage));
    // Opening the title page only reads the invitation. No PUT to a game goes out until Enter is
    // tapped there.
    EXPECT_TRUE(relay.received().empty() || relay.sent("PUT", "/games/").empty());
    EXPECT_EQ(barTitle(), "Under the Hill");
    // The "U" of "Under" is missing from the text because it is drawn as a picture in the
    // "illumination" clip, checked next.
    EXPECT_EQ(content()->field("txt")->text(), "nder the hill the barrow wights wait.");
    auto capital = WholeApp::sub(content(), "illumination");
    ASSERT_TRUE(capital && capital->numChildren() > 0);
    // The inviter is already among the friends at this point, before the invitation is accepted.
    EXPECT_EQ(rows("SELECT friendName FROM commonFriends").front().at("friendName"), "ann");

    // Taken just before Enter, so that a lastModified at or after it must come from accepting the
    // game.
    const std::int64_t before = QDateTime::currentMSecsSinceEpoch();
    tapOn([&] { return content()->find("enter_btn"); });
    ASSERT_TRUE(app->onPage(PageKey::gameActual, 60'000)) << wire().toStdString();
    std::vector<ReceivedRequest> accepts;
    // Other PUTs to the same game are allowed, so only those that mention "accept" are counted,
    // and there must be one.
    for (const auto& put : relay.sent("PUT", account() + "/games/" + QByteArray::number(gameId)))
        if (put.body.contains("accept")) accepts.push_back(put);
    ASSERT_EQ(accepts.size(), 1u) << wire().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(accepts.front().body).object(), (QJsonObject{{"accept", true}}));
    const auto games = rows("SELECT * FROM games");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games.front().at("id"), QString::number(gameId));
    EXPECT_EQ(games.front().at("ownerName"), "ann");
    // The value 2 is the one that hostAt() gave the game; rows come back as text, hence the
    // string.
    EXPECT_EQ(games.front().at("currentBackgroundColor"), "2");
    EXPECT_GE(games.front().at("lastModified").toLongLong(), before);
    // A player has no toolbar.
    app->run(1500);
    app->dismissTutor();
    EXPECT_FALSE(WholeApp::present(app->driver().find("tb_erasetile")));
    EXPECT_EQ(barTitle(), "Under the Hill");

    // In the room it is now an open game of another host; leaving it asks first.
    ASSERT_TRUE(app->take("RB_gameRoom"));
    for (int tries = 0; tries < 2 && app->page() != "game room"; ++tries)
        ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(gameRoomIn(2));
    EXPECT_EQ(slide(1)->field("hostedBy")->text(), "hosted by ann");
    relay.clear();
    tapOn([&] { return slide(1)->find("deleteGame_btn"); });
    ASSERT_TRUE(app->until([&] { return dialogButtonText() == "Leave Game"; }, 5000));
    EXPECT_EQ(overlayMessage(),
              "You would like to leave this game? Your token will be removed from the field of battle, your "
              "presence left only in the memory of your fellows.");
    ASSERT_TRUE(app->confirm());
    // The local row goes only after the confirmation, so its absence is the sign to wait for
    // before counting the DELETE and looking at the room.
    ASSERT_TRUE(app->until([&] { return rows("SELECT * FROM games").empty(); }, 10'000))
        << wire().toStdString();
    EXPECT_EQ(relay.sent("DELETE", account() + "/games/" + QByteArray::number(gameId)).size(), 1u);
    ASSERT_TRUE(gameRoomIn(1));
    // A slide with a label in first place and none after it: the game's slide is gone and only
    // hosting is left.
    EXPECT_TRUE(slide(1)->find("label"));
    EXPECT_FALSE(slide(2));
}

// The player does nothing between entering and the dialog. The host deletes the game at the
// service, so the news has to reach the open map from there.
TEST_F(GamesInUse, APlayerInsideAGameThatItsHostDeletesIsToldOnceAndLedOut) {
    Seat& ann = other("ann");
    const std::int64_t gameId = hostAt(ann, {kMe}, "Quick raid.");
    ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(gameRoomIn(2));
    app->dismissTutor();
    tapOn([&] { return slide(1)->find("enterGame_btn"); });
    ASSERT_TRUE(app->onPage(PageKey::gameTitlePage));
    tapOn([&] { return content()->find("enter_btn"); });
    ASSERT_TRUE(app->onPage(PageKey::gameActual, 60'000));
    app->run(1500);
    app->dismissTutor();

    const auto gone = ann.call({.method = net::Delete, .page = ann.path(QString("games/%1").arg(gameId))});
    // Stops here if the service refused the deletion, as the wait that follows would then have
    // nothing to wait for.
    ASSERT_LT(gone.status, 300) << gone.body.toStdString();
    ASSERT_TRUE(app->until([&] { return dialogButtonText() == "Leave Game"; }, 20'000))
        << wire().toStdString();
    // The button text is the same as when a player leaves from the game room; the message is what
    // tells the two dialogs apart.
    EXPECT_EQ(
        overlayMessage(),
        "Apparently, this game no longer exists. Were you to remain, your character would be relegated to an "
        "eternal oblivion.");
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::gameRoom));
}

// The sheet keeps two things apart: the mode being browsed, in "fow_title", and the mode chosen
// for the game, in "whichFOW". The arrows change the first only, and a tap on "hit" carries it
// over to the second if that mode is on offer.
TEST_F(GamesInUse, TheFogSheetBrowsesEveryModeButOffersOnlyTheFirstTwo) {
    ASSERT_NO_FATAL_FAILURE(newGameOnMyMap("Fog Test"));
    carousel("pgFwd");
    ASSERT_EQ(carouselTitle(), "Fog of War");
    auto sheet = [&] { return subPage(); };
    auto shown = [&] { return sheet()->field("fow_title")->text(); };
    EXPECT_EQ(shown(), "Total Reveal");
    EXPECT_EQ(sheet()->field("whichFOW")->text(), "Total Reveal");
    auto arrow = [&](const char* name) { tapOn([&] { return sheet()->child("pgID")->find(name); }); };
    // The modes go round: one step back from the first, Total Reveal, is the last, Diligent
    // Cartography. Forward from Total Reveal come Encroaching Darkness and then Sneaky Foes.
    arrow("pgBck");
    EXPECT_EQ(shown(), "Diligent Cartography");
    arrow("pgFwd");
    EXPECT_EQ(shown(), "Total Reveal");
    arrow("pgFwd");
    arrow("pgFwd");
    EXPECT_EQ(shown(), "Sneaky Foes");
    tapOn([&] { return sheet()->child("fogOptions")->find("hit"); });
    ASSERT_TRUE(app->until([&] { return overlayUp(); }, 5000));
    // The bar's message goes into the dialog that is up.
    EXPECT_EQ(overlayMessage(), "The Sneaky Foes Fog of War is not yet available. Check back soon!");
    ASSERT_TRUE(app->closeDialog());
    EXPECT_FALSE(overlayUp());
    // The refused tap leaves the earlier choice standing, although the sheet still shows Sneaky
    // Foes.
    EXPECT_EQ(sheet()->field("whichFOW")->text(), "Total Reveal");

    arrow("pgBck");
    EXPECT_EQ(shown(), "Encroaching Darkness");
    tapOn([&] { return sheet()->child("fogOptions")->find("hit"); });
    EXPECT_EQ(sheet()->field("whichFOW")->text(), "Encroaching Darkness");
    auto radius = [&] { return sheet()->child("fogOptions")->child("radiusSelector"); };
    EXPECT_EQ(radius()->child("changedVar")->field("txt")->text(), "Radius 6");
    tapOn([&] { return radius()->find("up"); });
    app->run(600);
    EXPECT_EQ(radius()->child("changedVar")->field("txt")->text(), "Radius 7");

    // Sent with the game: fog mode 1, radius 7.
    relay.clear();
    tapOn([&] { return optionsPage()->child("enter_btn"); });
    // Nobody is invited to this game, so Enter asks first and the dialog has to be confirmed
    // before anything is sent.
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::gameActual, 60'000)) << wire().toStdString();
    const auto posts = relay.sent("POST", account() + "/games");
    ASSERT_EQ(posts.size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(posts.front().body).object();
    EXPECT_EQ(body.value("fowType").toInt(), 1);
    EXPECT_EQ(body.value("fowRadius").toInt(), 7);
}

// Hosts a game with fog, then opens it again from the room to show that its settings come back and
// that Enter sends a PUT for the same game instead of a second POST.
TEST_F(GamesInUse, OnesOwnGameReopensOnItsInvitationsAndEnterUpdatesIt) {
    ASSERT_NO_FATAL_FAILURE(newGameOnMyMap("Ember"));
    carousel("pgFwd");
    tapOn([&] { return subPage()->child("fogOptions")->find("fowOnBtn"); });  // browse to mode 1 first
    tapOn([&] { return subPage()->child("pgID")->find("pgFwd"); });
    tapOn([&] { return subPage()->child("fogOptions")->find("hit"); });
    ASSERT_EQ(subPage()->field("whichFOW")->text(), "Encroaching Darkness");
    tapOn([&] { return optionsPage()->child("enter_btn"); });
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::gameActual, 60'000)) << wire().toStdString();
    // A fogged game lies on the black ground.
    auto maps = app->app().layers().maps;
    auto page = std::dynamic_pointer_cast<stage::Clip>(maps->childAt(maps->numChildren() - 1));
    // The last child of the layer is the page on top. Its name is checked to make sure that this
    // is the game's map before the ground is read from it.
    ASSERT_TRUE(page && page->name().starts_with("GAME-MAP-"));
    auto ground = page->child("ground");
    ASSERT_FALSE(ground->graphics().items().empty());
    EXPECT_EQ(ground->graphics().items().front().shape.fill.colour, QColor(0, 0, 0));

    ASSERT_TRUE(app->take("RB_gameRoom"));
    for (int tries = 0; tries < 2 && app->page() != "game room"; ++tries)
        ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(gameRoomIn(2));
    relay.clear();
    tapOn([&] { return slide(1)->find("enterGame_btn"); });
    // The same button leads to the options page for one's own game, whereas an invitation opens
    // its title page.
    ASSERT_TRUE(app->onPage(PageKey::gameOptionsPage));
    EXPECT_TRUE(relay.sent("PUT", "/games/").empty()) << wire().toStdString();
    EXPECT_EQ(carouselTitle(), "Invite Players");
    EXPECT_EQ(optionsPage()->child("gameName")->field("txt")->text(), "Ember");
    // Its map is fixed: the carousel goes round the other three.
    carousel("pgBck");
    EXPECT_EQ(carouselTitle(), "Fog of War");
    EXPECT_EQ(subPage()->field("whichFOW")->text(), "Encroaching Darkness");
    carousel("pgBck");
    // In a new game, going back from Fog of War would lead to Choose A Map; here that sheet is
    // passed over.
    EXPECT_EQ(carouselTitle(), "Game Description");
    carousel("pgFwd");
    EXPECT_EQ(carouselTitle(), "Fog of War");

    relay.clear();
    tapOn([&] { return optionsPage()->child("enter_btn"); });
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::gameActual, 60'000)) << wire().toStdString();
    EXPECT_TRUE(relay.sent("POST", account() + "/games").empty());
    std::vector<ReceivedRequest> updates;
    // Only the PUTs that carry the game's settings count as updates; others may go to the same
    // path.
    for (const auto& put : relay.sent("PUT", account() + "/games/"))
        if (put.body.contains("gameName")) updates.push_back(put);
    ASSERT_EQ(updates.size(), 1u) << wire().toStdString();
    EXPECT_EQ(keysInOrder(updates.front().body),
              (QStringList{"gameName", "mapId", "gameDesc", "invitedPlayers", "currentBackgroundColor",
                           "fowType", "fowRadius", "allyView"}));
    EXPECT_EQ(QJsonDocument::fromJson(updates.front().body).object().value("fowType").toInt(), 1);
    // The update reused the stored game: a second row would mean that it had been taken for a new
    // one.
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM games").front().at("n"), "1");

    // Leaving one's own game says what it does to the others.
    ASSERT_TRUE(app->take("RB_gameRoom"));
    for (int tries = 0; tries < 2 && app->page() != "game room"; ++tries)
        ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(gameRoomIn(2));
    tapOn([&] { return slide(1)->find("deleteGame_btn"); });
    ASSERT_TRUE(app->until([&] { return dialogButtonText() == "Leave Game"; }, 5000));
    EXPECT_EQ(overlayMessage(),
              "You are the creator of this game. If you leave it, all players will be removed as well.");
    ASSERT_TRUE(app->closeDialog());
    // Closing the dialog is not consent, so the game is still stored.
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM games").front().at("n"), "1");
}

// Comes to the options page by hand, because newGameOnMyMap() would make the very map that has to
// be absent.
TEST_F(GamesInUse, WithoutMapsTheChoiceLeadsToTheMapRoomAndNothingCanBeEntered) {
    ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(gameRoomIn(1));
    app->dismissTutor();
    tapOn([&] { return slide(1)->find("enterGame_btn"); });
    ASSERT_TRUE(app->onPage(PageKey::gameOptionsPage));
    app->run(800);
    app->dismissTutor();
    // A default name, shown dimmed.
    auto name = optionsPage()->child("gameName")->field("txt");
    EXPECT_TRUE(QStringList({"A Marvelous Adventure", "The Game to End All Others", "Insert Poetic Name Here",
                             "Name Yer Game", "Enter Epic Game Name", "Game_01"})
                    .contains(name->text()))
        << name->text().toStdString();
    auto link = optionsPage()->field("mapChosen_txt");
    ASSERT_TRUE(app->until([&] { return WholeApp::present(link); }, 3000));
    // The text breaks its line with a carriage return; it is turned into a space so that the check
    // reads as one sentence.
    EXPECT_EQ(QString(link->text()).replace('\r', ' '), "No maps created. Click here to make one.");
    EXPECT_DOUBLE_EQ(optionsPage()->child("enter_btn")->alpha(), 0.35);
    EXPECT_TRUE(WholeApp::present(optionsPage()->child("enterDim")));
    relay.clear();
    // The tap is meant to have no effect: neither the question about missing invitees nor a
    // request may follow.
    app->driver().tap(optionsPage()->child("enter_btn"));
    app->run(600);
    EXPECT_FALSE(overlayUp());
    EXPECT_TRUE(relay.sent("POST", "/games").empty());
    // The carousel cannot move.
    EXPECT_FALSE(app->shows(optionsPage()->child("pgID")->find("pgFwd")));
    EXPECT_FALSE(app->shows(optionsPage()->child("pgID")->find("pgBck")));
    tapOn([&] { return optionsPage()->find("mapChosen_txt"); });
    EXPECT_TRUE(app->onPage(PageKey::mapRoom));
}

// The host changes the map at the service while the player only watches. Each change is checked
// twice, on the stage and in the player's database, since either could lag behind the other.
TEST_F(GamesInUse, AHostsChangesReachAPlayerOnTheMapAsTheyHappen) {
    Seat& ann = other("ann");
    ann.role = vellane::games::Role::Cartographer;
    hostAt(ann, {kMe}, "");
    ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(gameRoomIn(2));
    app->dismissTutor();
    tapOn([&] { return slide(1)->find("enterGame_btn"); });
    ASSERT_TRUE(app->onPage(PageKey::gameTitlePage));
    // No description: a default one, begun by its capital.
    const QString text = content()->field("txt")->text();
    // The wording of the default is left open; the length alone shows that a text was put in place
    // of the empty description.
    EXPECT_GT(text.size(), 150);
    tapOn([&] { return content()->find("enter_btn"); });
    ASSERT_TRUE(app->onPage(PageKey::gameActual, 60'000));
    app->run(1500);
    app->dismissTutor();

    // Finds the map by what it holds, "indiv", "blob" and "tokens", wherever it lies in the layer.
    // Children are searched from the last to the first, so the topmost match wins. It is called
    // afresh for each look, as the map may have been rebuilt in between.
    auto mapContent = [&]() -> stage::ClipPtr {
        // A std::function, since the lambda has to name itself to go down into the children.
        std::function<stage::ClipPtr(const stage::ClipPtr&)> search =
            [&](const stage::ClipPtr& c) -> stage::ClipPtr {
            if (!c) return nullptr;
            if (c->find("indiv") && c->find("blob") && c->find("tokens")) return c;
            for (auto it = c->children().rbegin(); it != c->children().rend(); ++it)
                if (auto found = search(std::dynamic_pointer_cast<stage::Clip>(*it))) return found;
            return nullptr;
        };
        return search(app->app().layers().maps);
    };
    // The tile's clip is named after the tile and its place, here 100 and 0. It counts as shown
    // only at nearly full opacity, so a fade in must be over; in turn, "not shown" is true as soon
    // as a fade out begins.
    auto barrelShown = [&] {
        auto c = mapContent();
        auto barrel = c ? deep(c->child("indiv"), "barrel<--&&-->100-0") : nullptr;
        return barrel && barrel->alpha() > 0.99;
    };
    ann.change(vellane::games::testing::tile(1, 100, 0, "barrel"));
    ASSERT_TRUE(app->until([&] { return barrelShown(); }, 20'000)) << wire().toStdString();
    const auto stored = rows("SELECT * FROM gameData WHERE tileName = 'barrel'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().at("XX") + "," + stored.front().at("YY"), "100,0");
    EXPECT_EQ(stored.front().at("tokenOwner"), QString::number(ann.id));

    // The same tile with the added `true` is taken off the map again. The row is waited for
    // separately, because the picture may start to fade before the row is gone.
    ann.change(vellane::games::testing::tile(1, 100, 0, "barrel"), true);
    ASSERT_TRUE(app->until([&] { return !barrelShown(); }, 20'000));
    EXPECT_TRUE(
        app->until([&] { return rows("SELECT * FROM gameData WHERE tileName = 'barrel'").empty(); }, 5000));

    // Her character comes onto the map as another player's, its design with it.
    const std::int64_t design = ann.design("pc");
    const auto tokensShown = [&] {
        auto c = mapContent();
        return c ? c->child("tokens")->numChildren() : 0;
    };
    const int before = tokensShown();
    ann.change(vellane::games::testing::token(2, 0, -100, design));
    ASSERT_TRUE(app->until([&] { return tokensShown() == before + 1; }, 20'000)) << wire().toStdString();
    const auto placed = rows("SELECT * FROM gameData WHERE blob = 999");
    ASSERT_EQ(placed.size(), 1u);
    // What is "pc" to its owner is stored as "opc" for everyone else at this table: both the
    // placed token and the downloaded design carry the changed type.
    EXPECT_EQ(placed.front().at("mapObjectType"), "opc");
    EXPECT_EQ(placed.front().at("tokenId"), QString::number(design));
    EXPECT_EQ(rows(QString("SELECT typeId FROM Tokens WHERE id = %1").arg(design)).front().at("typeId"),
              "opc");
}

// The same kind of news is tried in two places: on the home page it changes the icon, and in the
// game room it adds a slide without the player leaving or coming back.
TEST_F(GamesInUse, InvitationsLightTheGameRoomIconAndRefillTheRoomAsTheyCome) {
    Seat& ann = other("ann");
    Seat& bryn = other("bryn");
    auto icon = [&] { return app->rbIcon("RB_gameRoom"); };
    auto badge = [&] { return icon() ? icon()->find("numberOf") : nullptr; };
    ASSERT_TRUE(icon());
    // Frame 1 is the icon at rest and frame 2 the lit one, which also has the "numberOf" badge.
    EXPECT_EQ(icon()->currentFrame(), 1);

    // Told by the stream, on the home page.
    hostAt(ann, {kMe}, "First.");
    ASSERT_TRUE(app->until([&] { return icon()->currentFrame() == 2; }, 20'000)) << wire().toStdString();
    ASSERT_TRUE(badge());
    EXPECT_TRUE(badge()->visible());

    ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(gameRoomIn(2));
    app->dismissTutor();
    // A second invitation while the room is shown brings the room back with it.
    hostAt(bryn, {kMe}, "Second.");
    // Slide 3 can only come from the second invitation: before it there were one invitation and
    // the hosting slide.
    ASSERT_TRUE(app->until([&] { return slide(3) != nullptr; }, 20'000)) << wire().toStdString();
    EXPECT_EQ(app->page(), "game room");
    EXPECT_TRUE(slide(1)->find("inviter") && slide(2)->find("inviter"));
    EXPECT_TRUE(slide(3)->find("label"));
}

TEST_F(GamesInUse, AFriendCalledUponBeforeIsOneTapAwayAndALongPressForgetsThem) {
    Seat& ann = other("ann");
    ASSERT_NO_FATAL_FAILURE(newGameOnMyMap("First Night"));
    carousel("pgFwd");
    carousel("pgFwd");
    typeInto(subPage()->child("invitedPlayer_0"), ann.name);
    tapOn([&] { return optionsPage()->child("enter_btn"); });
    // No dialog to confirm this time: the list is not empty and its only name is known.
    ASSERT_TRUE(app->onPage(PageKey::gameActual, 60'000)) << wire().toStdString();

    ASSERT_NO_FATAL_FAILURE(newGameOnMyMap("Second Night"));
    carousel("pgFwd");
    carousel("pgFwd");
    ASSERT_EQ(carouselTitle(), "Invite Players");
    // Looks through both rows of friends for a clip with this text. The clip is found anew on each
    // call, and null means that the name is not offered.
    auto friendNamed = [&](const QString& name) -> stage::ClipPtr {
        for (const char* row : {"cNL_1", "cNL_2"})
            for (const auto& c : subPage()->child(row)->children()) {
                auto clip = std::dynamic_pointer_cast<stage::Clip>(c);
                if (clip && clip->find("txt") && clip->field("txt")->text() == name) return clip;
            }
        return nullptr;
    };
    ASSERT_TRUE(friendNamed("ann"));
    // A new game starts with an empty list; friends are offered beside it but not filled in.
    EXPECT_TRUE(subPage()->child("invitedPlayer_0")->field("txt")->text().isEmpty());
    tapOn([&] { return friendNamed("ann")->find("hit"); });
    tapOn([&] { return friendNamed("ann")->find("hit"); });  // once in the list, however often tapped
    EXPECT_EQ(subPage()->child("invitedPlayer_0")->field("txt")->text(), "ann");
    EXPECT_TRUE(subPage()->child("invitedPlayer_1")->field("txt")->text().isEmpty());

    // A press shorter than a second opens nothing; a full second asks.
    auto press = [&](double ms) {
        const QPointF at = app->driver().pressPoint(friendNamed("ann")->find("hit"));
        app->stage().pointerMove(at);
        app->stage().pointerDown(at);
        app->run(ms);
        app->stage().pointerUp(at);
        app->run(600);
    };
    press(500);
    EXPECT_FALSE(overlayUp());
    relay.clear();
    press(1100);
    ASSERT_TRUE(app->until([&] { return dialogButtonText() == "Delete Name"; }, 5000));
    EXPECT_EQ(overlayMessage(),
              "You would like to delete this name from the annals of adventurers you commonly call upon?");
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->until([&] { return rows("SELECT * FROM commonFriends").empty(); }, 10'000))
        << wire().toStdString();
    EXPECT_EQ(relay.sent("DELETE", account() + "/friends/ann").size(), 1u);
    EXPECT_FALSE(friendNamed("ann"));
    // Forgetting a friend does not touch the invitations being written: the name stays in its
    // slot.
    EXPECT_EQ(subPage()->child("invitedPlayer_0")->field("txt")->text(), "ann");
}

// Every holder is taken by an invitation, so the hosting slide has no place left.
TEST_F(GamesInUse, FourGamesFillTheRoomAndLeaveNoSlideToHostAFifth) {
    for (const char* name : {"ann", "bryn", "cai", "dora"}) hostAt(other(name), {kMe}, "Come.");
    ASSERT_TRUE(app->take("RB_gameRoom"));
    ASSERT_TRUE(gameRoomIn(4));
    app->dismissTutor();
    QStringList inviters;
    for (int n = 1; n <= 4; ++n) {
        // An inviter on all four slides means that none of them is the one for hosting.
        ASSERT_TRUE(slide(n)->find("inviter")) << n;
        inviters << slide(n)->field("inviter")->text();
    }
    // The slides stand in the order in which the games were made.
    EXPECT_EQ(inviters, (QStringList{"ann", "bryn", "cai", "dora"}));
    // Nothing was accepted in this test, so an invitation is stored as a game as soon as it is
    // known.
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM games").front().at("n"), "4");
}

}  // namespace
