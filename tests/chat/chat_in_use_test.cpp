// The chat as a player meets it in the whole application on the real
// service: the right bar's button, the room with its bubbles, the composer
// and what it sends, the back key, the badge, and the clicks beside the
// right bar that close it.

#include "support/PlayerAtTable.h"

#include <QElapsedTimer>
#include <QRegularExpression>

using vellane::core::PageKey;

namespace {

using vellane::testing::WholeApp;
namespace stage = vellane::stage;

// The helpers walk down from chatHolder on each call, so they report the chat as it stands at that
// moment, even after a room has been replaced by another. A test calls enter() first, then
// openChat(), raiseComposer(), typeMessage() and a tap on sendButton(), in that order, since each
// step relies on what the one before has put on the stage.
class ChatInUse : public vellane::testing::PlayerAtTable {
protected:
    // The last child is the page on top. While the arrows change rooms the holder can have more
    // than one child, and an empty holder means that the chat is closed.
    stage::ClipPtr chatPage() {
        auto holder = app->app().layers().chatHolder;
        if (holder->numChildren() == 0) return nullptr;
        return std::dynamic_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1));
    }
    // The content is the page's second child. Null therefore stands both for a closed chat and for
    // a page not yet built up, which lets chatShown() use it while waiting.
    stage::ClipPtr content() {
        auto page = chatPage();
        return page && page->numChildren() > 1 ? std::dynamic_pointer_cast<stage::Clip>(page->childAt(1))
                                               : nullptr;
    }
    // The composer's y tells its state: 50 when raised, more than 50 when lowered.
    stage::ClipPtr maker() { return sub(content(), "chatMaker"); }
    // Bubbles come in the order of the list's children, the topmost first and the newest last.
    // "scrollChats" is the list that moves; "baseChats" is the pile of older bubbles at the top.
    std::vector<stage::ClipPtr> bubbles(const char* part = "scrollChats") {
        std::vector<stage::ClipPtr> out;
        auto list = sub(sub(content(), "chats"), part);
        if (list)
            for (const auto& c : list->children()) out.push_back(std::dynamic_pointer_cast<stage::Clip>(c));
        return out;
    }
    QStringList infoLines() {
        QStringList out;
        for (const auto& b : bubbles()) out << oneLine(textOf(b, "infoLine"));
        return out;
    }
    // A room opens with a bubble of its own that names the game, so even a room where nobody has
    // spoken passes the last condition.
    bool chatShown() { return content() && app->settled() && !bubbles().empty(); }
    // A failed ASSERT in a helper leaves only the helper, and the test goes on; the first failure
    // in the output is then the one to look at. The tutorial is passed before the chat is used, so
    // that it does not stand over it.
    void openChat() {
        ASSERT_TRUE(app->take("RB_chat"));
        ASSERT_TRUE(app->until([&] { return chatShown(); })) << "the chat did not open";
        passTutorial();
        app->run(1500);
    }
    // The composer raised by a tap on the bottom bar, as its message offers.
    void raiseComposer() {
        pressAt(sub(bar(), "parchment"));
        app->run(1500);
        ASSERT_TRUE(app->until([&] { return app->settled(); }));
        ASSERT_NEAR(maker()->y(), 50, 0.5) << "the composer did not rise";
    }
    void typeMessage(const QString& text) {
        // The order matters: the tap gives the field the focus, the key stands for the typing,
        // setText puts in the whole text at once, and dropping the focus ends the edit. The short
        // run lets the composer take notice before a test reads the send button.
        auto field = sub(maker(), "descriptionTxt")->field("txt");
        app->driver().tap(field);
        app->driver().key(vellane::stage::key::Shift);  // a key released on the stage
        field->setText(text);
        app->stage().setFocus(nullptr);
        app->run(100);
    }
    // The right bar dragged open once it has come to rest.
    void openBar() {
        app->run(800);
        ASSERT_TRUE(app->until([&] { return app->settled(); }));
        app->openRightBar();
        app->run(600);
    }
    // The tutorial is dismissed inside the wait, so one that comes up late is also cleared before
    // the tap. The first ASSERT turns a clip that was not found into a plain failure instead of a
    // tap on null. Not suited to taps that raise a dialog to be read; those go straight to the
    // driver.
    void tapAndSettle(const stage::DisplayObjectPtr& object) {
        ASSERT_TRUE(object);
        ASSERT_TRUE(app->until([&] {
            app->dismissTutor();
            return shows(object);
        }));
        app->driver().tap(object);
        app->run(1200);
        ASSERT_TRUE(app->until([&] { return app->settled(); }));
    }
    // Its alpha tells whether the text may be sent: 0.35 while the placeholder stands, 1 once the
    // player has written something.
    stage::ClipPtr sendButton() { return sub(maker(), "send_btn"); }
    // A slot of the recipients' page that shows the name.
    stage::ClipPtr recipient(const QString& name) {
        // The chat must be open, as the page is used without a null check. Its children include
        // clips without a "txt", which are passed over before their text is read, and hidden slots
        // do not count.
        auto page = sub(maker(), "recipients");
        for (const auto& c : page->children()) {
            auto slot = std::dynamic_pointer_cast<stage::Clip>(c);
            if (slot && slot->visible() && slot->find("txt") && textOf(slot) == name) return slot;
        }
        return nullptr;
    }
};

// The tests do not control which of these the composer offers, so they check for membership in the
// list. The wording has to match the application's letter for letter.
const QStringList kPlaceholders{
    "Herein should go something wholly witty, incredibily inspiring, or absolutely alliterative.",
    "Speak your mind or say nothing at all.", "Nothing wise was ever said with a held tongue.",
    "Say or threaten, shout or whisper, insist or ask.",
    "Let your message be a clarion call to your fellows, a dark dirge to your foes."};

// This account is new and has no game, so the test does without enter(). Besides the message it
// checks that nothing was opened: no chat in the holder, no overlay left behind and the same page
// as before.
TEST_F(ChatInUse, WithoutAGameTheButtonIsFaintAndExplainsWhy) {
    ASSERT_TRUE(app->createAccount("Solo", "solo@example.org", "1357"));
    passTutorial();
    ASSERT_TRUE(app->take("RB_chat"));
    EXPECT_EQ(readDialog(), "To message other players, you must be in an active game with them.");
    EXPECT_DOUBLE_EQ(app->rbIcon("RB_chat")->alpha(), 0.5);
    EXPECT_EQ(app->app().layers().chatHolder->numChildren(), 0);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(app->page(), "home page");
}

TEST_F(ChatInUse, TheRoomShowsItsGameAndWhoSaidWhatToWhomAndTheButtonClosesIt) {
    // Both messages are sent before enter(), so the room shows them as earlier talk when it opens.
    // The last argument makes a message secret, and a recipient is written as the id followed by a
    // colon.
    say(host, "Torches lit.", everyone(), false);
    say(odo, "Psst, the door.", QString::number(mira.id) + ":", true);
    enter();
    const QString homeTitle = barTitle();
    openChat();

    EXPECT_EQ(textOf(sub(content(), "pgID"), "idLine"), "Raid");
    EXPECT_EQ(textOf(sub(content(), "pgID"), "ownerLine"), "host");
    EXPECT_FALSE(WholeApp::present(sub(sub(content(), "pgID"), "pgFwd")));  // one room: no arrows
    // Three bubbles: the room's own opening one and the two messages. This has to be an ASSERT,
    // because the lines below index up to 2.
    ASSERT_EQ(infoLines().size(), 3) << infoLines().join(" | ").toStdString();
    EXPECT_EQ(infoLines()[0], "The Vellane");
    EXPECT_EQ(oneLine(textOf(bubbles()[0], "msg")),
              "Herein are the messages associated with the game so named Raid.");
    EXPECT_EQ(infoLines()[1], "host says to the Group,");
    EXPECT_EQ(oneLine(textOf(bubbles()[1], "msg")), "Torches lit.");
    EXPECT_EQ(infoLines()[2], "odo says to YOU (secretly),");
    EXPECT_TRUE(WholeApp::present(sub(bubbles()[2], "lockIcon")));
    EXPECT_FALSE(WholeApp::present(sub(bubbles()[1], "lockIcon")));
    EXPECT_EQ(barTitle(), "Chat");
    EXPECT_EQ(barMessage(), worded("Tap here to send a message to your friends... or perhaps your foes."));
    // In a wide layout the bar stays open and in a narrow one it closes, so the two values must be
    // equal in either case.
    EXPECT_EQ(rightBarOpen(), wide()) << "only a narrow screen closes the right bar as the chat opens";

    // The same button that opened the chat closes it, and the title read before opening must come
    // back.
    ASSERT_TRUE(app->take("RB_chat"));
    app->run(800);
    EXPECT_EQ(app->app().layers().chatHolder->numChildren(), 0);
    EXPECT_EQ(barTitle(), homeTitle);
    EXPECT_EQ(app->page(), "home page");
}

// One long conversation in which each step starts from the state that the last one left: the
// recipients, the verb and the number of bubbles carry over, so steps cannot be moved or dropped
// on their own.
TEST_F(ChatInUse, TheComposerRefusesItsPlaceholderAndSendsToTheGroupAndInSecret) {
    enter();
    openChat();
    raiseComposer();
    EXPECT_TRUE(kPlaceholders.contains(textOf(sub(maker(), "descriptionTxt"))));
    EXPECT_DOUBLE_EQ(sendButton()->alpha(), 0.35);
    app->driver().tap(sendButton());
    EXPECT_EQ(readDialog(),
              "While the default chat message is rather well written, you should probably send your own "
              "message to your fellows.");

    typeMessage("Ready when you are.");
    EXPECT_DOUBLE_EQ(sendButton()->alpha(), 1);
    app->driver().tap(sendButton());
    // Two bubbles: the room's opening one and the message just sent.
    ASSERT_TRUE(app->until([&] { return infoLines().size() == 2 && app->settled(); }));
    app->run(1500);
    EXPECT_EQ(infoLines().back(), "mira (YOU) says to the Group,");
    EXPECT_EQ(oneLine(textOf(bubbles().back(), "msg")), "Ready when you are.");
    EXPECT_GT(maker()->y(), 50) << "a sent message lowers the composer";
    EXPECT_TRUE(kPlaceholders.contains(textOf(sub(maker(), "descriptionTxt"))));
    EXPECT_DOUBLE_EQ(sendButton()->alpha(), 0.35);
    // A message to the group must reach both other players, with the same fields for each of them.
    for (auto* who : {&host, &odo}) {
        const QJsonObject said = lastAt(*who);
        EXPECT_EQ(said.value("text").toString(), "Ready when you are.");
        EXPECT_EQ(said.value("verb").toString(), "says to");
        EXPECT_EQ(said.value("fromId").toInteger(), mira.id);
        EXPECT_TRUE(said.value("toAll").toBool());
        EXPECT_FALSE(said.value("private").toBool());
    }

    // Lowered, the composer keeps the text; raised again, it offers a new
    // placeholder and refuses to send it.
    raiseComposer();
    typeMessage("A draft.");
    // Lowering by the back button is not sending: the draft is still in the field here, and only
    // the next raising replaces it.
    tapAndSettle(sub(maker(), "back_btn"));
    EXPECT_EQ(textOf(sub(maker(), "descriptionTxt")), "A draft.");
    raiseComposer();
    EXPECT_TRUE(kPlaceholders.contains(textOf(sub(maker(), "descriptionTxt"))));
    EXPECT_DOUBLE_EQ(sendButton()->alpha(), 0.35);

    // Without a token in the game mira speaks as her account alone: the
    // name arrows are dim, the verbs wrap, and the token mode explains itself.
    EXPECT_EQ(textOf(sub(maker(), "fromWho_chatVar")), "mira");
    EXPECT_DOUBLE_EQ(sub(maker(), "fromWhoUp")->alpha(), 0.35);
    // The verb starts at "says to". Up gives "asks"; the first down returns to "says to" and the
    // second wraps round to "says (ooc) to".
    tapAndSettle(sub(maker(), "verbUp"));
    EXPECT_EQ(textOf(sub(maker(), "verb_chatVar")), "asks");
    tapAndSettle(sub(maker(), "verbDown"));
    tapAndSettle(sub(maker(), "verbDown"));
    EXPECT_EQ(textOf(sub(maker(), "verb_chatVar")), "says (ooc) to");
    // Gives the info line time to follow the verb before it is read.
    app->run(700);
    EXPECT_EQ(oneLine(textOf(sub(maker(), "infoLine"))), "mira says (ooc) to the Group,");
    // Back to "says to", which the secret message further down expects in its info line.
    tapAndSettle(sub(maker(), "verbUp"));
    EXPECT_DOUBLE_EQ(sub(maker(), "showTokens_btn")->alpha(), 0.35);
    app->driver().tap(sub(maker(), "showTokens_btn"));
    EXPECT_EQ(readDialog(),
              "To be able to chat using a token name, you must place a character token in the game.");

    // A secret needs someone to whisper to.
    app->driver().tap(sub(maker(), "secretMsg"));
    EXPECT_EQ(readDialog(),
              "Sending a secret message to the whole group sort of defeats the purpose, doesn't it? Select "
              "one or more individuals to whisper to.");
    ASSERT_TRUE(recipient("host")) << "the recipients offer the host";
    app->driver().tap(recipient("host"));
    app->run(400);
    app->driver().tap(sub(maker(), "secretMsg"));
    app->run(1200);
    EXPECT_EQ(oneLine(textOf(sub(maker(), "secretMsg"), "secretMsg")), "Secret Message");
    EXPECT_EQ(oneLine(textOf(sub(maker(), "infoLine"))), "mira says to host (secretly),");
    typeMessage("Only you.");
    app->driver().tap(sendButton());
    // The third bubble is the secret; the sender sees it in the room as well.
    ASSERT_TRUE(app->until([&] { return infoLines().size() == 3 && app->settled(); }));
    app->run(1500);
    EXPECT_EQ(infoLines().back(), "mira (YOU) says to host (secretly),");
    EXPECT_TRUE(lastAt(host).value("private").toBool());
    EXPECT_EQ(lastAt(host).value("text").toString(), "Only you.");
    // The last message that odo received is still the one to the group, which shows that the
    // secret went to the host alone.
    EXPECT_EQ(lastAt(odo).value("text").toString(), "Ready when you are.") << "odo never gets the secret";

    // The back key lowers the composer first, then closes the chat.
    raiseComposer();
    // The first back only lowers the composer, and the chat must survive it; the second one closes
    // the chat and leaves the player on the home page.
    back();
    app->run(1200);
    EXPECT_GT(maker()->y(), 50);
    EXPECT_TRUE(content()) << "the chat stays open";
    back();
    app->run(800);
    EXPECT_EQ(app->app().layers().chatHolder->numChildren(), 0);
    EXPECT_EQ(app->page(), "home page");
}

TEST_F(ChatInUse, WithTwoRoomsTheChatOpensOnTheNewestAndItsArrowsWrap) {
    // The order of the requests is fixed by what they refer to: the map must exist before the game
    // that names it by its id, and mira has to accept before the game counts as one of her rooms.
    ASSERT_LT(host.call({.method = vellane::net::Post,
                         .page = host.path("maps"),
                         .body = QJsonObject{{"mapId", "2"}, {"mapName", "Crypt"}, {"category", 3}}})
                  .status,
              300);
    // An answer without a gameId would read as 0, which the check below stops before the id goes
    // into a path.
    const std::int64_t keep = host.answer({.method = vellane::net::Post,
                                           .page = host.path("games"),
                                           .body = QJsonObject{{"gameName", "Keep"},
                                                               {"mapId", 2},
                                                               {"gameDesc", "d"},
                                                               {"invitedPlayers", QJsonArray{"mira"}}}})
                                  .value("gameId")
                                  .toInteger();
    ASSERT_GT(keep, 0);
    ASSERT_LT(mira.call({.method = vellane::net::Put,
                         .page = mira.path("games/" + QString::number(keep)),
                         .body = QJsonObject{{"accept", true}}})
                  .status,
              300);
    say(host, "In the Raid.", everyone(), false);
    // Written out in full because this message belongs to the Keep, while say() speaks in the
    // Raid. The recipients are ids with colons, parted by commas: ids 7 and 9 give "7:,9:". The
    // clock is moved on for the time stamp, so this is the newer of the two messages and decides
    // which room opens first.
    ASSERT_LT(host.call({.method = vellane::net::Post,
                         .page = host.path("chat"),
                         .body = QJsonObject{{"fromId", static_cast<qint64>(host.id)},
                                             {"fromTokenId", 0},
                                             {"to", QString("%1:,%2:").arg(host.id).arg(mira.id)},
                                             {"toAll", true},
                                             {"gameId", QString::number(keep)},
                                             {"private", false},
                                             {"verb", "says to"},
                                             {"text", "In the Keep."},
                                             {"ts", static_cast<qint64>(++clock)}}})
                  .status,
              300);
    enter();
    openChat();
    auto room = [&] { return textOf(sub(content(), "pgID"), "idLine"); };
    EXPECT_EQ(room(), "Keep") << "the newest record's room";
    EXPECT_EQ(oneLine(textOf(bubbles().back(), "msg")), "In the Keep.");
    auto header = sub(content(), "pgID");
    ASSERT_TRUE(WholeApp::present(sub(header, "pgFwd")));
    // With two rooms each step leads to the other one: forward from Keep to Raid, forward again
    // wraps to Keep, and back wraps to Raid.
    QStringList seen{room()};
    for (const char* arrow : {"pgFwd", "pgFwd", "pgBck"}) {
        tapAndSettle(sub(sub(content(), "pgID"), arrow));
        // Waits until the old room's page has left the holder, so that content() speaks of the new
        // one. The result is not checked here; a room that failed to change shows in the list of
        // names.
        app->until([&] { return chatShown() && app->app().layers().chatHolder->numChildren() == 1; });
        app->run(1500);
        seen << room();
    }
    EXPECT_EQ(seen, (QStringList{"Keep", "Raid", "Keep", "Raid"}));
    EXPECT_EQ(oneLine(textOf(bubbles().back(), "msg")), "In the Raid.");
}

TEST_F(ChatInUse, NewsWhileTheChatIsClosedRaisesTheBadgeAndWhileOpenSlidesIn) {
    enter();
    app->run(2000);
    // The first requests are let finish before the host speaks, so that the message arrives as
    // news and not as part of what was there at the start.
    app->until([&] { return !app->requestsOut(); }, 10'000);
    say(host, "Roll for initiative.", everyone(), false);
    // The number counts only while the icon is on frame 2; on another frame the badge reads as
    // empty, whatever text the clip may hold.
    auto badge = [&] {
        auto button = app->rbIcon("RB_chat");
        return button && button->currentFrame() == 2 ? textOf(sub(button, "numberOf")) : QString();
    };
    ASSERT_TRUE(app->until([&] { return badge() == "1"; }, 15'000)) << badge().toStdString();
    // A check asked before the sign-in had finished tries again every 100 ms
    // of real time, which this clock outruns: its answer is let in first.
    vellane::testing::spin(std::chrono::milliseconds{400});
    app->until([&] { return !app->requestsOut(); }, 10'000);

    openChat();
    EXPECT_EQ(badge(), "") << "opening the chat clears the badge";
    EXPECT_EQ(infoLines().back(), "host says to the Group,");

    say(odo, "Here.", everyone(), false);
    // The opening bubble, the host's message and this one. It arrives while the room is open, so
    // it has to appear without the chat being opened again.
    ASSERT_TRUE(app->until([&] { return infoLines().size() == 3 && app->settled(); }, 15'000))
        << infoLines().join(" | ").toStdString();
    app->run(1000);
    EXPECT_EQ(infoLines().back(), "odo says to the Group,");
    // A message that the player can already see in the open room must not raise the badge.
    EXPECT_EQ(badge(), "");
}

TEST_F(ChatInUse, OnTheGamesMapTheNewestMessagePopsUpAndViewAllOpensItsRoomOverTheHiddenMap) {
    enter();
    enterGame();
    // Sent only after the game has been entered, since the popup is for news that arrives while
    // the map is on the stage.
    say(host, "Look behind you.", QString::number(mira.id) + ":", true);
    ASSERT_TRUE(app->until([&] { return shows(app->dialogButton()); }, 15'000)) << "no popup";
    app->run(600);
    EXPECT_EQ(textOf(app->dialogButton()), "View All");
    // The popup writes its line without a space before the bracket, unlike the bubble in the room,
    // and both are compared exactly.
    EXPECT_EQ(oneLine(textOf(overlay(), "smTxt1")), "host says to YOU(secretly),");
    EXPECT_EQ(oneLine(textOf(overlay(), "bigTxt")), "Look behind you.");

    app->driver().tap(app->dialogButton());
    ASSERT_TRUE(app->until([&] { return chatShown(); })) << "View All opened no chat";
    passTutorial();
    app->run(1500);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(textOf(sub(content(), "pgID"), "idLine"), "Raid");
    EXPECT_EQ(infoLines().back(), "host says to YOU (secretly),");
    EXPECT_EQ(barTitle(), "Chat");
    // The map is hidden, not left: the page is still the game's, so closing the chat only has to
    // show it again.
    EXPECT_FALSE(app->app().layers().maps->visible()) << "the map hides under the open chat";

    // Over the game's own map the game-room icon closes only the chat.
    ASSERT_TRUE(app->take("RB_gameRoom"));
    app->run(800);
    EXPECT_EQ(app->app().layers().chatHolder->numChildren(), 0);
    EXPECT_EQ(app->page(), "game actual");
    EXPECT_TRUE(app->app().layers().maps->visible());
}

// The player looks at the map for a few seconds before the host speaks: what
// comes then still pops up, since those seconds are no idle hour.
TEST_F(ChatInUse, AMessageAfterAFewSecondsOnTheMapStillPopsUp) {
    enter();
    enterGame();
    // This timer runs on real time and not on the application's clock. Waiting through until()
    // keeps the application running meanwhile, as it would for a player who only looks on.
    QElapsedTimer looking;
    looking.start();
    ASSERT_TRUE(app->until([&] { return looking.elapsed() > 4000; }, 10'000));
    say(host, "Still there?", QString::number(mira.id) + ":", true);
    ASSERT_TRUE(app->until([&] { return shows(app->dialogButton()); }, 15'000))
        << "no popup; the dialog says: " << overlayMessage().toStdString();
    app->run(600);
    EXPECT_EQ(textOf(app->dialogButton()), "View All");
    EXPECT_EQ(oneLine(textOf(overlay(), "bigTxt")), "Still there?");
}

TEST_F(ChatInUse, ClosedByTheGameRoomIconOverItsGameTheChatGivesTheGamesBarBack) {
    enter();
    enterGame();
    // Read before the chat opens, because the chat puts its own title and message on the bar; both
    // must be back after it closes.
    const QString gameTitle = barTitle();
    const QString gameMessage = barMessage();
    openChat();
    ASSERT_EQ(barTitle(), "Chat");

    ASSERT_TRUE(app->take("RB_gameRoom"));
    app->run(800);
    EXPECT_EQ(app->app().layers().chatHolder->numChildren(), 0);
    EXPECT_EQ(app->page(), "game actual");
    EXPECT_EQ(barTitle(), gameTitle);
    EXPECT_EQ(barMessage(), gameMessage);
}

TEST_F(ChatInUse, ALongRoomStandsOnTheBottomLineAndPilesFourOlderBubblesAtTheTop) {
    // Enough messages that they do not all fit, so that the older ones have to go to the pile.
    for (int i = 1; i <= 14; ++i) say(host, QString("Line %1 of the tale.").arg(i), everyone(), false);
    enter();
    openChat();
    const auto shown = bubbles();
    const auto pile = bubbles("baseChats");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(oneLine(textOf(shown.back(), "msg")), "Line 14 of the tale.");
    ASSERT_EQ(pile.size(), 4u);
    // The pile fades downwards by a quarter per bubble: index 3, the newest of the four, is full,
    // then 0.75 and 0.5.
    EXPECT_DOUBLE_EQ(pile[3]->alpha(), 1);
    EXPECT_DOUBLE_EQ(pile[2]->alpha(), 0.75);
    EXPECT_DOUBLE_EQ(pile[1]->alpha(), 0.5);
    // The pile holds the records just older than the top bubble, the oldest at its bottom.
    const int top = textOf(shown.front(), "msg").section(' ', 1, 1).toInt();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(oneLine(textOf(pile[k], "msg")), QString("Line %1 of the tale.").arg(top - 4 + k));

    // The newest stands on the line 152 above the area's bottom edge.
    auto list = sub(sub(content(), "chats"), "scrollChats");
    // A bubble's height is taken as the lower edge of its message text, not from the clip as a
    // whole.
    auto height = [](const stage::ClipPtr& b) {
        auto msg = b->find("msg");
        return msg->y() + msg->height();
    };
    // Turns the stage's height into the coordinates in which the list lies, by the scale 1.25 and
    // the offset 225. A bottomAlign of 1000 gives 848 / 1.25 - 225 = 453.4.
    const double runningY = (app->app().layout().bottomAlign() - 152) / 1.25 - 225;
    EXPECT_NEAR(shown.back()->y() + list->y() + height(shown.back()), runningY, 1.0);

    // Pulled up past the newest: 15 beyond at most, back in a quarter second.
    const double rest = list->y();
    // The pointer's start is fixed before the drag, because the bubble moves along with the list.
    const QPointF at = app->driver().pressPoint(shown.back());
    app->stage().pointerMove(at);
    app->stage().pointerDown(at);
    // Ten steps of 20 pull 200 upwards in all, far more than the 15 that the list gives way. The
    // run after each step lets the application follow the pointer as in a real drag.
    for (int i = 1; i <= 10; ++i) {
        app->stage().pointerMove(at - QPointF(0, 20 * i));
        app->run(20);
    }
    EXPECT_NEAR(list->y(), rest - 15, 0.5);
    // Released at the point of the last step, so that letting go adds no movement of its own.
    app->stage().pointerUp(at - QPointF(0, 200));
    app->run(400);
    EXPECT_NEAR(list->y(), rest, 0.5);
    EXPECT_TRUE(app->settled());
}

TEST_F(ChatInUse, WithMaskingTurnedOffTheBarsNewsSweepsNoBrightBand) {
    // The message is taken as the last child of the parchment, and the bright band is a child of
    // it named "shine".
    auto shines = [&] {
        auto parch = sub(bar(), "parchment");
        auto message = std::dynamic_pointer_cast<stage::Clip>(parch->childAt(parch->numChildren() - 1));
        return message && message->find("shine") != nullptr;
    };
    // The option is changed before enter(), so that the application already finds it in the
    // account when the player comes in.
    ASSERT_LT(mira.call({.method = vellane::net::Put,
                         .page = mira.path(),
                         .body = QJsonObject{{"useMasking", false}}})
                  .status,
              300);
    enter();
    openChat();
    // Proves that the bar did take the chat's news; otherwise a missing band would say nothing
    // about the option.
    EXPECT_EQ(barTitle(), "Chat");
    EXPECT_FALSE(shines()) << "the account's option says no masks";
}

TEST_F(ChatInUse, HelpOverTheOpenChatExplainsTheChat) {
    enter();
    openChat();
    // openChat() has passed the chat's own tutorial by now, so one that shows after this comes
    // from Help. The clip "cycleChat" tells the chat's tutorial from the page's.
    ASSERT_TRUE(app->take("RB_help"));
    ASSERT_TRUE(app->until([&] { return WholeApp::present(tutor()); }, 5000)) << "Help showed nothing";
    EXPECT_TRUE(tutor()->find("cycleChat")) << "the page's tutorial showed instead of the chat's";
}

TEST_F(ChatInUse, AClickBesideTheRightBarClosesItExceptOnTheHomePageAndInWidescreen) {
    enter();
    // The home page keeps it open.
    openBar();
    ASSERT_TRUE(rightBarOpen());
    // A point near the left edge, a third of the way down, which lies beside the right bar and not
    // on it.
    pressAt(QPointF(40, app->stage().size().height() / 3.0));
    app->run(600);
    EXPECT_TRUE(rightBarOpen());

    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->onPage(PageKey::about));
    openBar();
    ASSERT_TRUE(rightBarOpen());
    pressAt(QPointF(40, app->stage().size().height() / 3.0));
    app->run(600);
    // Equal to wide() because the click closes the bar only in a narrow layout; in widescreen it
    // must stay open.
    EXPECT_EQ(rightBarOpen(), wide()) << "a click on another page";

    // The chat has to come first: on a narrow screen opening it closes the right bar, which is
    // then dragged open again for the click.
    openChat();
    openBar();
    ASSERT_TRUE(rightBarOpen());
    pressAt(sub(content(), "chats"));
    app->run(600);
    EXPECT_EQ(rightBarOpen(), wide()) << "a click on the chat";
}

}  // namespace
