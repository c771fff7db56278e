// A new message's popup and a first-visit tutorial on the map of a game.
// Whichever stands on top takes the tap and closes, and then the other does,
// whatever moment of the other's fade the popup arrives at; records that
// reach the popup only after the chat has opened pop nothing up over it.

#include "chatpages/ChatDiceFixture.h"

#include "core/Layers.h"
#include "shell/tutorials/Tutorials.h"

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace chatpagestest {
namespace {

class PopupOverTutorial : public ChatDiceFixture {
protected:
    void SetUp() override {
        ChatDiceFixture::SetUp();
        if (HasFatalFailure()) return;
        chat->services().tutorials = &tutorials;
        storeGame();
        play.open.selectGame(game);
        // The game's map page, built at once.
        shell.pages().registerSetUp(PageSetUp::setUpMapActual, [this] { shell.pages().killPrevPage(); });
        shell.setUpPage(PageKey::gameActual);
        settleAll();
        ASSERT_TRUE(shell.pages().onMap());
        say(odo, "The door is open.");
    }

    // Lets the service answer while the clock stands still, so that every
    // fade stays where it is.
    bool answered(const std::function<bool()>& condition) { return vellane::testing::waitUntil(condition); }
    // The popup of the newest message, as the stream's word for new chat brings it.
    void popupArrives() {
        chat->checkChat();
        ASSERT_TRUE(answered([&] { return shell.overlay().cancelOverlayOn(); })) << "no popup";
    }

    stage::DisplayObjectPtr tutor() { return world.layers.app->find("tutor"); }
    stage::DisplayObjectPtr popup() { return world.layers.app->find("cancelOverlay"); }
    bool takesTheTap(const stage::DisplayObjectPtr& object) {
        try {
            return object && (world.driver.pressPoint(object), true);
        } catch (const stage::testing::DriverError&) {
            return false;
        }
    }
    // Taps what stands on top, then what it uncovered: each must close on its tap.
    void tapBothAway() {
        ASSERT_TRUE(popup() && tutor());
        EXPECT_TRUE(takesTheTap(popup())) << "the popup does not take the tap";
        EXPECT_FALSE(takesTheTap(tutor())) << "the tutorial shows through the popup";
        world.driver.tap(popup());
        settle(400);
        EXPECT_FALSE(popup()) << "the popup stays up after its tap";
        ASSERT_TRUE(takesTheTap(tutor())) << "the tutorial under the popup takes no tap";
        world.driver.tap(tutor());
        settle(400);
        EXPECT_FALSE(tutor()) << "the tutorial stays up after its tap";
        EXPECT_EQ(shell.blockers().depth(), 0);
        EXPECT_TRUE(world.layers.bottomBar->mouseChildren()) << "the bars take no input";
        EXPECT_TRUE(world.layers.rightBar->mouseChildren()) << "the bars take no input";
    }

    shell::Tutorials tutorials{shell,
                               {.database = db,
                                .rest = *mira.rest,
                                .currentUser = [this] { return mira.id; },
                                .now = [this] { return ++clock; }}};
};

TEST_F(PopupOverTutorial, WhateverMomentThePopupComesAtItClosesFirstAndThenTheTutorial) {
    struct Moment {
        const char* name;
        bool tutorFirst;
        double gapMs;  // from the first one's arrival to the second one's
    };
    for (const Moment& m : {Moment{"popup as the tutorial starts to fade in", true, 0},
                            Moment{"popup halfway through the tutorial's fade-in", true, 100},
                            Moment{"popup over the tutorial shown", true, 1000},
                            Moment{"tutorial as the popup starts to fade in", false, 0},
                            Moment{"tutorial halfway through the popup's fade-in", false, 80},
                            Moment{"tutorial under the popup shown", false, 1000}}) {
        SCOPED_TRACE(m.name);
        if (m.tutorFirst) {
            tutorials.show("game actual");
            settle(m.gapMs);
            popupArrives();
        } else {
            popupArrives();
            settle(m.gapMs);
            tutorials.show("game actual");
        }
        settle(400);
        tapBothAway();
        ASSERT_FALSE(HasFailure());
    }
}

TEST_F(PopupOverTutorial, ATutorialThatComesAsThePopupFadesOutIsLeftToTakeTheTap) {
    popupArrives();
    settle(400);
    world.driver.tap(popup());
    settle(60);
    tutorials.show("game actual");
    settle(400);
    EXPECT_FALSE(popup());
    ASSERT_TRUE(takesTheTap(tutor()));
    world.driver.tap(tutor());
    settle(400);
    EXPECT_FALSE(tutor());
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(PopupOverTutorial, RecordsThatArriveAfterTheChatOpenedPopNothingUpOverItsFirstTutorial) {
    chat->checkChat();
    // The count is in, so the popup's records are on their way, as the chat opens.
    ASSERT_TRUE(answered([&] { return rightBarButton->currentFrame() == 2; }));
    chat->clickRB_chat();
    settleAll();
    ASSERT_TRUE(chat->chatOn());
    EXPECT_FALSE(shell.overlay().cancelOverlayOn()) << "a popup stands over the open chat";
    ASSERT_TRUE(tutor()) << "the chat's first tutorial did not come";
    ASSERT_TRUE(takesTheTap(tutor()));
    world.driver.tap(tutor());
    settle(400);
    EXPECT_FALSE(tutor());
    EXPECT_EQ(shell.blockers().depth(), 0);
}

}  // namespace
}  // namespace chatpagestest
