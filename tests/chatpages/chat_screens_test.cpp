// The chat overlay on the stage: opening and closing, the room and its
// bubbles, the composer's public and secret messages, the badge.

#include "chatpages/ChatDiceFixture.h"

#include "chat/pages/BubbleList.h"
#include "chat/pages/ChatRoom.h"
#include "chat/pages/Composer.h"
#include "core/Layers.h"
#include "platform/stage/Stage.h"

#include <cmath>

using vellane::core::PageKey;

namespace chatpagestest {
namespace {

// Plays the chat overlay on a test stage as the user mira, with the host and a third player, odo,
// on the other side. A test stores a game, puts messages into its room with say(), opens the chat,
// lets the stage settle and then reads the bubbles, the bar and the badge back from the display
// tree. Messages written here go the other way: type() fills the composer's field, a tap sends,
// and roomOf() tells what another player got. The game has to be stored first, since the chat
// stays closed without one, and arrivals are waited for with until().
class ChatScreens : public ChatDiceFixture {
protected:
    // Typing into the composer's message field.
    void type(const QString& text) {
        auto field = chat->room()->composer()->maker()->child("descriptionTxt")->field("txt");
        // The field holds the focus while its text is set and Shift is pressed, so the key goes to
        // this field. Shift adds no character, and the text stays exactly as given. Focus is then
        // dropped before the stage settles.
        world.stage.setFocus(field);
        field->setText(text);
        world.driver.key(stage::key::Shift);
        world.stage.setFocus(nullptr);
        settle(600);
    }
};

TEST_F(ChatScreens, WithoutAGameTheButtonExplainsAndTheChatStaysClosed) {
    chat->clickRB_chat();
    settleAll();
    EXPECT_FALSE(chat->chatOn());
    EXPECT_DOUBLE_EQ(rightBarButton->alpha(), 0.5);
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(overlayMessage(), "To message other players, you must be in an active game with them.");
    EXPECT_EQ(world.layers.chatHolder->numChildren(), 0);
}

TEST_F(ChatScreens, AnEmptyRoomShowsItsGreetingOnTheBottomLineAndClosesAsItOpened) {
    storeGame();
    // The bar gets words of its own before the chat opens, so that the end of the test can tell
    // whether closing puts them back.
    shell.setUpBB("Before", "message", "the bar of before");
    settle();
    openChat();
    EXPECT_DOUBLE_EQ(rightBarButton->alpha(), 1);
    EXPECT_EQ(barMessage(), "Click here to send a message to your friends...\ror perhaps your foes.");
    auto header = chatContent()->child("pgID");
    EXPECT_TRUE(header->visible());
    EXPECT_DOUBLE_EQ(header->alpha(), 1);
    const auto list = bubbles();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(msgOf(list[0]), "Herein are the messages associated with the game so named Raid.");
    EXPECT_EQ(infoOf(list[0]), "The Vellane  ");
    // It stands on the bottom line.
    auto* room = chat->room().get();
    // A bubble's y counts from scrollChats, which itself moves, so both are added to place its
    // lower edge within the list's fixed parent.
    const double bottom =
        list[0]->y() + chat::BubbleList::heightOf(*list[0]) + room->list()->scrollChats()->y();
    // The bottom line follows the height of the layout. With a bottomAlign of 1152 it would be
    // 1000 / 1.25 - 225 = 575, and the greeting's lower edge has to meet that number.
    EXPECT_NEAR(bottom, (layout.bottomAlign() - 152) / 1.25 - 225, 1e-6);
    // Opening may block input while it runs, but a depth of 0 shows that no blocker is left over
    // the open chat.
    EXPECT_EQ(shell.blockers().depth(), 0);

    chat->clickRB_chat();
    settleAll();
    EXPECT_FALSE(chat->chatOn());
    EXPECT_EQ(world.layers.chatHolder->numChildren(), 0);
    EXPECT_EQ(barMessage(), "the bar of before");
}

TEST_F(ChatScreens, TheDesktopWordingLeavesTheUsersOwnWordsAlone) {
    // The game is stored by hand to give it a name with the word Tap in it. The host's message has
    // the word too, so a change of wording applied to all text would show up in either of them.
    db.insertDB(storage::Db::User, 1, "games", {"id", "gameName", "ownerId", "ownerName"},
                {sqlite::Value(static_cast<long long>(game)), "The Tap Room",
                 sqlite::Value(static_cast<long long>(host.id)), "host"});
    say(host, "Tap the barrel twice.");
    openChat();
    EXPECT_EQ(chatContent()->child("pgID")->field("idLine")->text(), "The Tap Room");
    // The greeting takes index 0 in a room short enough to show it, so the stored messages are
    // counted from 1.
    EXPECT_EQ(msgOf(bubbles()[0]), "Herein are the messages associated with the game so named The Tap Room.");
    EXPECT_EQ(msgOf(bubbles()[1]), "Tap the barrel twice.");
    EXPECT_EQ(barMessage(), "Click here to send a message to your friends...\ror perhaps your foes.")
        << "the system's own words take the desktop wording";
}

TEST_F(ChatScreens, BubblesNameWhoSaidWhatToWhomAndSecretsAreMarked) {
    storeGame();
    say(host, "Welcome, all");
    // The recipient is written as the account's id, a colon and 0, and the last argument makes the
    // message secret. The message before it names no recipient and is the public one to compare
    // with.
    say(host, "Only for you", QString::number(mira.id) + ":0", true);
    openChat();
    const auto list = bubbles();
    // Two messages and the greeting make three bubbles.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(msgOf(list[1]), "Welcome, all");
    EXPECT_TRUE(infoOf(list[1]).startsWith("host says to ")) << infoOf(list[1]).toStdString();
    EXPECT_FALSE(list[1]->child("lockIcon")->visible());
    EXPECT_EQ(msgOf(list[2]), "Only for you");
    EXPECT_TRUE(infoOf(list[2]).endsWith("(secretly),")) << infoOf(list[2]).toStdString();
    EXPECT_TRUE(list[2]->child("lockIcon")->visible());
    EXPECT_EQ(chatContent()->child("pgID")->field("idLine")->text(), "Raid");
    EXPECT_EQ(chatContent()->child("pgID")->field("ownerLine")->text(), "host");
}

TEST_F(ChatScreens, ALongLineOfNamesTakesASecondLineAboveTheMessage) {
    storeGame();
    const auto token = placeToken("Mira the Bold of the Northern Marches", 1);
    // The message is spoken as the token just placed, so the long name goes into the info line and
    // pushes it past one row.
    say(mira, "Only for you", QString::number(host.id) + ":0", true, token);
    openChat();
    const auto list = bubbles();
    ASSERT_EQ(list.size(), 2u);
    const auto info = list[1]->field("infoLine");
    EXPECT_TRUE(infoOf(list[1]).endsWith("(secretly),")) << infoOf(list[1]).toStdString();
    // The limit is one and a half times the font size: at size 20 the text has to be taller than
    // 30, which one row of ordinary leading does not reach and two rows do.
    EXPECT_GT(info->textHeight(), 1.5 * info->format().size) << "the names need two lines";
    EXPECT_GE(info->height(), info->textHeight()) << "and both are shown";
    // The message has to start below the measured text of the names, wherever that ends, and not
    // at a fixed y that fits one row.
    EXPECT_GE(list[1]->field("msg")->y(), info->y() + info->textHeight());
}

TEST_F(ChatScreens, OpenedOverThePopupOfANewMessageTheBarOffersToWrite) {
    storeGame();
    shell.setUpBB("Wren", "message", "the token list");
    settle();
    // As the popup of a new message stands: an overlay that leaves the bar be.
    shell.overlay().makeCancelOverlay({.btnTxt = "View All", .openbb = false});
    settle();
    // The popup must really be up at this point, or the check after openChat() would pass without
    // the chat having closed anything.
    ASSERT_TRUE(shell.overlay().cancelOverlayOn());
    openChat();
    EXPECT_FALSE(shell.overlay().cancelOverlayOn()) << "the popup stays over the open chat";
    EXPECT_EQ(shell.bottomBar().current().title, "Chat");
    ASSERT_TRUE(shell.bottomBar().current().action) << "the bar offers no way to write";
}

TEST_F(ChatScreens, TheComposerSendsPublicAndSecretMessagesThatOnlyTheirEarsGet) {
    storeGame();
    openChat();
    auto* composer = chat->room()->composer();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->showWhich(), chat::ShowWhich::Accounts) << "no token placed: the account speaks";
    EXPECT_FALSE(composer->canSend());

    // The action is taken from the bar as it stands after opening, so this also shows that the
    // room has put its own action there.
    shell.bottomBar().current().action();  // a tap on the bar opens the composer
    settleAll();
    ASSERT_TRUE(chat->chatMakerOn());
    // The list of messages gives way while the composer is open.
    EXPECT_FALSE(chatContent()->child("chats")->visible());
    type("Hello, everyone");
    ASSERT_TRUE(composer->canSend());
    // No recipient has been picked yet, and an empty choice is addressed to the Group.
    EXPECT_EQ(composer->maker()->child("infoLine")->field("txt")->text(), "mira says to the Group,");
    world.driver.tap(composer->maker()->child("send_btn"));
    settleAll();
    EXPECT_FALSE(chat->chatMakerOn());
    EXPECT_FALSE(composer->canSend()) << "a new placeholder after the send";
    // The bubble is waited for, since the send does not have to be in the room when the composer
    // has closed. Two is the greeting and the new message.
    ASSERT_TRUE(until([&] { return bubbles().size() == 2; }));
    EXPECT_EQ(msgOf(bubbles().back()), "Hello, everyone");
    EXPECT_TRUE(infoOf(bubbles().back()).startsWith("mira (YOU) says to"))
        << infoOf(bubbles().back()).toStdString();

    // A secret for the host alone: the group cannot be whispered to.
    composer->clickSecretMsg();
    settle(600);
    EXPECT_FALSE(composer->secret());
    EXPECT_TRUE(overlayShown());
    shell.overlay().clickCancelOverlay();
    settle();
    const auto offered = composer->recipients();
    // The host is looked up by name, so the test does not rest on the order of the offers. Its
    // distance from the start is the index that clickRecipient() takes.
    const auto hostSlot =
        std::find_if(offered.begin(), offered.end(), [](const auto& o) { return o.name == "host"; });
    ASSERT_NE(hostSlot, offered.end());
    composer->clickRecipient(static_cast<int>(hostSlot - offered.begin()));
    // The same click as before is accepted now, because a single recipient has been picked.
    composer->clickSecretMsg();
    settle(600);
    ASSERT_TRUE(composer->secret());
    EXPECT_EQ(composer->maker()->child("infoLine")->field("txt")->text(), "mira says to host (secretly),");
    // Recipient and secrecy were set while the composer was closed. They have to last through its
    // opening, or the text typed next would go to the whole group.
    chat->openChatMaker();
    settleAll();
    type("The key is under the mat");
    world.driver.tap(composer->maker()->child("send_btn"));
    settleAll();
    // The greeting, the public message and the secret make three.
    ASSERT_TRUE(until([&] { return bubbles().size() == 3; }));

    auto hostRoom = roomOf(host);
    auto odoRoom = roomOf(odo);
    // The rooms are searched by text alone, so the answer does not depend on the order in which a
    // player gets the messages.
    auto holds = [](const std::vector<chat::ChatRecord>& room, const QString& text) {
        return std::any_of(room.begin(), room.end(), [&](const auto& r) { return r.text == text; });
    };
    EXPECT_TRUE(holds(hostRoom, "Hello, everyone"));
    EXPECT_TRUE(holds(odoRoom, "Hello, everyone"));
    EXPECT_TRUE(holds(hostRoom, "The key is under the mat"));
    EXPECT_FALSE(holds(odoRoom, "The key is under the mat")) << "a secret never reaches a third player";
}

// The message field shows a longer message whole as far as the panel has
// room, the send button riding below it and never under the bottom bar.
TEST_F(ChatScreens, TheMessageFieldGrowsWithItsTextDownToTheBottomBar) {
    // The height is changed before the chat opens, so the room and its composer are laid out with
    // it from the start.
    layout.appHeight = 1170;  // a tall phone: room below the panel's drawn bottom
    storeGame();
    openChat();
    auto* composer = chat->room()->composer();
    ASSERT_NE(composer, nullptr);
    shell.bottomBar().current().action();
    settleAll();
    auto maker = composer->maker();
    auto box = maker->child("descriptionTxt");
    auto field = box->field("txt");
    auto well = box->child("well");
    auto send = maker->child("send_btn");
    // Checked after each text, since the button has a limit on both sides. The well's y counts
    // from its box, so the box's own y is added before the lower edge is compared with the button,
    // which is a sibling of the box.
    auto clear = [&] {
        EXPECT_LE(box->y() + well->y() + well->height(), send->y()) << "the well stays above the button";
        EXPECT_LE(send->y(), composer->lowestSendY()) << "the button stays above the bar";
    };
    type("A word.");
    // The height with a short text is the measure for the growth below.
    const double resting = field->height();
    clear();

    // Fifty characters six times over make 300, enough to need more rows than the resting field
    // has and still few enough to be shown whole.
    type(QString("We go down at dusk, and the lantern goes with us. ").repeated(6));
    EXPECT_GT(field->height(), resting);
    EXPECT_GE(field->height(), field->textHeight()) << "the whole message shows";
    clear();

    type(QString("Bring rope, bring oil. ").repeated(21));  // the longest a message may be
    clear();
    // The height of one row is taken from the field itself, as the text's height divided by its
    // number of lines, so the check holds for whatever font is in use.
    const double line = field->textHeight() / field->numLines();
    // Once 4 is taken off, the height has to be a multiple of one row. With rows of 20, a field of
    // 104 leaves 0, while one of 110 leaves 6 and would cut a row in two.
    EXPECT_NEAR(std::fmod(field->height() - 4, line), 0, 0.01) << "it scrolls by whole lines";
}

TEST_F(ChatScreens, APageChangeClosesTheChatAndSignOutLeavesNothingOnScreen) {
    storeGame();
    // The message is secret, so that what is cleared from the screen afterwards is something
    // others must not read.
    say(host, "A secret for mira", QString::number(mira.id) + ":0", true);
    openChat();
    shell.setUpPage(PageKey::homePage);
    settleAll();
    EXPECT_FALSE(chat->chatOn());
    EXPECT_EQ(world.layers.chatHolder->numChildren(), 0);

    openChat();
    // Nothing settles between signOut() and the checks. The holder, the stored rooms and the
    // flashing have to be cleared within the call, not at the end of a closing animation.
    chat->signOut();  // from the lock page, with the chat open under it
    EXPECT_FALSE(chat->chatOn());
    EXPECT_EQ(world.layers.chatHolder->numChildren(), 0) << "no secret stays on screen";
    EXPECT_TRUE(chat->store().rooms().keys.empty());
    EXPECT_FALSE(chat->rbFlashing());
}

TEST_F(ChatScreens, TheBadgeCountsNewRecordsAndTheButtonClearsIt) {
    storeGame();
    say(host, "one");
    say(host, "two");
    // The chat is closed while it looks for news, so the two messages are counted on the button
    // instead of being shown.
    chat->checkChat();
    settleAll();
    EXPECT_EQ(rightBarButton->currentFrame(), 2);
    EXPECT_EQ(rightBarButton->child("numberOf")->field("txt")->text(), "2");
    EXPECT_TRUE(chat->rbFlashing());
    // A count of 12 is given directly, without storing as many messages, and is shown as a mark in
    // place of digits.
    chat->newChatsShowOnBtn(12);
    EXPECT_EQ(rightBarButton->child("numberOf")->field("txt")->text(), "!");
    openChat();
    EXPECT_EQ(rightBarButton->currentFrame(), 1);
    EXPECT_FALSE(chat->rbFlashing());
}

TEST_F(ChatScreens, ALongRoomPilesItsOlderBubblesAndATallNewOneCanBeReachedWhole) {
    storeGame();
    // With the greeting these make 15 entries, more than the list shows at once, so older ones go
    // onto the pile.
    for (int i = 1; i <= 14; ++i) say(host, QString("Message number %1 of a long evening").arg(i));
    openChat();
    auto* list = chat->room()->list();
    const auto pile = bubbles("baseChats");
    ASSERT_EQ(pile.size(), 4u);
    // The pile is ordered from back to front: index 3 is the front sheet at full alpha, and each
    // of the next two behind it is fainter by 0.25.
    EXPECT_DOUBLE_EQ(pile[3]->alpha(), 1);
    EXPECT_DOUBLE_EQ(pile[2]->alpha(), 0.75);
    EXPECT_DOUBLE_EQ(pile[1]->alpha(), 0.5);
    EXPECT_EQ(msgOf(bubbles().back()), "Message number 14 of a long evening");

    // Scrolled back, a tall message arrives: the end moves by its own height.
    for (int i = 0; i < 6; ++i) list->wheel(20);
    settle();
    const double before = list->scrollChatsMinY();
    QString tall;
    for (int i = 0; i < 20; ++i) tall += "A long tale line after line. ";
    say(host, tall);
    chat->streamSaidChat();
    // The greeting, the 14 messages and the tall one make 16 entries.
    ASSERT_TRUE(until([&] { return list->chatMsgsTopEnd() == 16; }));
    // The end of the scroll is a minimum y, which falls as content is added below. Going from -100
    // to -400, for example, means that 300 units were added.
    const double lowered = before - list->scrollChatsMinY();
    EXPECT_GT(lowered, 150) << "the tall bubble's own height, not the one above it";
    // Down at the end, the tall bubble is whole above the bottom line.
    for (int i = 0; i < 60; ++i) {
        // The stage settles after each turn, so bubbles can be swapped in and out on the way down.
        // Sixty turns are more than enough, as the scroll stops at its end.
        list->wheel(-20);
        settle(300);
    }
    settleAll();
    auto last = bubbles().back();
    ASSERT_EQ(msgOf(last), tall);
    // The distance by which the end moved must equal the bubble's real height. If it were smaller,
    // the last lines could not be scrolled up to the bottom line.
    EXPECT_NEAR(chat::BubbleList::heightOf(*last), lowered, 1e-6);
    const double top = last->y() + list->scrollChats()->y();
    EXPECT_GE(top, 0) << "its top is in view";
}

// A message taller than the list is read by scrolling through it: its end
// on the bottom line as the newest, its top in view further back, both again
// when newer messages have come below it, whichever way the user scrolls.
TEST_F(ChatScreens, AMessageTallerThanTheListScrollsThroughToItsEnd) {
    storeGame();
    for (int i = 1; i <= 3; ++i) say(host, QString("Short word %1").arg(i));
    QString tall;
    for (int i = 0; i < 80; ++i) tall += "A long tale line after line. ";
    say(host, tall);
    openChat();
    auto* list = chat->room()->list();
    const double bottomLine = (layout.bottomAlign() - 152) / 1.25 - 225;
    // Gives null while the tall message has no bubble in the list, which happens when it has gone
    // onto the pile or has not been brought in.
    const auto tallShown = [&]() -> stage::ClipPtr {
        for (const auto& b : bubbles())
            if (msgOf(b) == tall) return b;
        return nullptr;
    };
    // Where the tall bubble is in view while the wheel turns, step by step.
    struct Seen {
        bool top = false, end = false;
    };
    // Turns the wheel and notes whether the bubble's top and its end were each in view at some
    // step. They need not be so at the same step, and for a message taller than the list they
    // cannot be.
    const auto sweep = [&](int lines, int steps) {
        Seen seen;
        for (int i = 0; i < steps; ++i) {
            list->wheel(lines);
            settle(300);
            auto b = tallShown();
            if (!b) continue;
            const double top = b->y() + list->scrollChats()->y();
            const double bottom = top + chat::BubbleList::heightOf(*b);
            // Half a unit of slack absorbs rounding. With a bottom line of 575 and a bubble 900
            // tall, a top at -325 puts the end on the line with the top out of view; scrolled back
            // by 325, the top stands at 0 and the end is at 900, out of view.
            seen.top = seen.top || (top >= -0.5 && top < bottomLine);
            seen.end = seen.end || (bottom > 0 && bottom <= bottomLine + 0.5);
        }
        return seen;
    };

    auto newest = tallShown();
    ASSERT_TRUE(newest) << "the tall newest message went onto the pile";
    // If the message fitted, its top and end would be in view together and the sweeps would prove
    // nothing.
    ASSERT_GT(chat::BubbleList::heightOf(*newest), bottomLine + 100) << "the message fits the list";
    EXPECT_NEAR(newest->y() + chat::BubbleList::heightOf(*newest) + list->scrollChats()->y(), bottomLine,
                1e-6)
        << "its end stands on the bottom line";
    EXPECT_TRUE(sweep(4, 150).top) << "its first lines never came into view";

    // Back down to the end, so the three short messages arrive below a reader who is at the newest
    // one.
    for (int i = 0; i < 150; ++i) {
        list->wheel(-4);
        settle(300);
    }
    for (int i = 4; i <= 6; ++i) say(host, QString("Short word %1").arg(i));
    chat->streamSaidChat();
    // The greeting, three short messages, the tall one and three more make eight.
    ASSERT_TRUE(until([&] { return list->chatMsgsTopEnd() == 8; }));
    settleAll();
    // Going back, the tall bubble has to return from beyond the bottom line, so its end comes into
    // view before its top. The sweep forward meets them in the reverse order.
    const Seen back = sweep(4, 200);
    EXPECT_TRUE(back.end) << "scrolling back, its last lines never came into view";
    EXPECT_TRUE(back.top) << "scrolling back, its first lines never came into view";
    const Seen forward = sweep(-4, 200);
    EXPECT_TRUE(forward.top) << "scrolling on, its first lines never came into view";
    EXPECT_TRUE(forward.end) << "scrolling on, its last lines never came into view";
    EXPECT_EQ(msgOf(bubbles().back()), "Short word 6");
}

// Seen on the screen: a tall message's last lines stand on its paper, and
// scrolled through, it never covers the room's header above the list.
TEST_F(ChatScreens, ATallMessageKeepsToItsPaperAndUnderTheRoomHeader) {
    storeGame();
    say(host, "Short word");
    QString tall;
    for (int i = 0; i < 80; ++i) tall += "A long tale line after line. ";
    say(host, tall);
    openChat();
    auto* list = chat->room()->list();
    settleAll();
    const auto light = [](QRgb p) { return qGray(p) > 128; };
    // Maps a point of a display object onto the snapshot. The result is clamped to the image,
    // since QImage has no valid pixel outside its bounds.
    const auto pixel = [&](const QImage& shot, const stage::DisplayObject& in, QPointF at) {
        const QPoint p = in.localToGlobal(at).toPoint();
        return shot.pixel(std::clamp(p.x(), 0, shot.width() - 1), std::clamp(p.y(), 0, shot.height() - 1));
    };
    const QImage first = world.stage.snapshot();
    auto newest = bubbles().back();
    ASSERT_EQ(msgOf(newest), tall);
    auto msg = newest->field("msg");
    // Right of the text, level with its last line: the sheet, not the ground.
    const QPointF besideLastLine(msg->x() + msg->width() + 4, msg->y() + msg->textHeight() - 8);
    EXPECT_TRUE(light(pixel(first, *newest, besideLastLine))) << "the last lines stand past the paper's edge";

    // Above the list, 20 units clear of a paper's tear: the header's own pixels.
    auto chats = list->scrollChats()->parent();
    const QPoint top = chats->localToGlobal(QPointF(0, -20)).toPoint();
    // The strip runs from the top of the window down to that point and is at least one pixel high,
    // so there is an image to compare in any layout.
    const QRect above(0, 0, first.width(), std::max(1, top.y()));
    const QImage header = first.copy(above);
    for (int i = 0; i < 60; ++i) {
        list->wheel(4);
        settle(300);
        // A snapshot is compared at every sixth turn, at steps 5, 11 and so on up to 59. That
        // makes ten comparisons over the whole scroll.
        if (i % 6 != 5) continue;
        ASSERT_EQ(world.stage.snapshot().copy(above), header)
            << "the tall bubble covers the header, step " << i;
    }
}

}  // namespace
}  // namespace chatpagestest
