// The shell as a user meets it in the whole application, on the real
// service: the home page with its greeting, panel and visit count, the
// tutorials and what a seen one leaves stored, the back key, the right bar's
// dialogs and the About page.

#include "platform/stage/KeyCodes.h"
#include "support/AppInUse.h"
#include "support/BrowserCatcher.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using vellane::core::PageKey;

namespace {

using namespace vellane::testing;
namespace stage = vellane::stage;

class ShellInUse : public AppInUse {
protected:
    void SetUp() override {
        for (const char* scheme : {"https", "http", "mailto"})
            QDesktopServices::setUrlHandler(scheme, &browser, "open");
        ASSERT_NO_FATAL_FAILURE(launchAt(service.base(), "termsURL = https://example.org/terms\n"));
    }
    void TearDown() override {
        for (const char* scheme : {"https", "http", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
    }

    // A tutorial takes taps once it has faded in.
    bool waitForTutorial() {
        const bool in = app->until([&] { return app->shows(tutor()) && tutor()->alpha() > 0.999; });
        app->run(100);
        return in;
    }
    // The tutorial that a first visit shows, once it has come, tapped away.
    void dismissTutorial() {
        waitForTutorial();
        app->dismissTutor();
        app->until([&] { return !WholeApp::present(tutor()); }, 5000);
    }
    // A press and release where the object is, whatever lies above it.
    void pressAt(const stage::DisplayObjectPtr& object) {
        const QPointF at = object->bounds(nullptr).center();
        app->stage().pointerMove(at);
        app->stage().pointerDown(at);
        app->stage().pointerUp(at);
        app->run(100);
    }
    stage::ClipPtr tutor() { return WholeApp::sub(app->app().layers().app, "tutor"); }
    void back() {
        app->driver().key(vellane::stage::key::F1);
        app->run(600);
    }

    BrowserCatcher browser;
};

TEST_F(ShellInUse, ANewAccountsHomePageGreetsCountsAndRecordsItsTutorialOnceSeen) {
    ASSERT_TRUE(app->createAccount("Ulla", "ulla@example.org", "1357"));
    ASSERT_TRUE(waitForTutorial());

    EXPECT_EQ(barTitle(), "The Vellane");
    EXPECT_TRUE(barMessage().startsWith("Welcome to the Vellane, Ulla. Get started by"))
        << barMessage().toStdString();
    EXPECT_EQ(column(userDb(), "SELECT cnt || '/' || clicked FROM logins"), QStringList{"1/0"});
    EXPECT_TRUE(column(userDb(), "SELECT page FROM tutors").isEmpty());

    // The tutorial keeps the panel closed on this visit, and a tap takes it away.
    const double closedX = content()->child("annc")->x();
    ASSERT_TRUE(app->dismissTutor());
    app->run(2000);
    EXPECT_FALSE(WholeApp::present(tutor()));
    EXPECT_DOUBLE_EQ(content()->child("annc")->x(), closedX);
    ASSERT_TRUE(app->until([&] { return !column(userDb(), "SELECT page FROM tutors").isEmpty(); }));
    EXPECT_EQ(column(userDb(), "SELECT page FROM tutors"), QStringList{"home page"});

    // The history is empty on the home page: the back key leaves it alone.
    back();
    EXPECT_EQ(app->page(), "home page");

    // The next visit counts, shows no tutorial and opens the panel.
    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->onPage(PageKey::about));
    back();
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    app->run(2000);
    EXPECT_FALSE(WholeApp::present(tutor()));
    EXPECT_EQ(column(userDb(), "SELECT cnt FROM logins"), QStringList{"2"});
    EXPECT_GT(content()->child("annc")->x(), closedX);
}

TEST_F(ShellInUse, HelpShowsAPagesTutorialWithoutRecordingIt) {
    ASSERT_TRUE(app->createAccount("Vera", "vera@example.org", "2468"));
    dismissTutorial();
    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->onPage(PageKey::about));
    EXPECT_FALSE(WholeApp::present(tutor()));  // the About page has no first-visit tutorial
    ASSERT_TRUE(app->take("RB_help"));
    ASSERT_TRUE(waitForTutorial());
    // A tap on the bottom bar goes to the tutorial, not to the bar.
    pressAt(WholeApp::sub(bar(), "parchment"));
    app->run(1500);
    EXPECT_FALSE(WholeApp::present(tutor()));
    EXPECT_EQ(app->page(), "about");
    EXPECT_EQ(column(userDb(), "SELECT page FROM tutors WHERE page <> 'home page'"), QStringList{});
}

TEST_F(ShellInUse, AFirstVisitShowsThePagesTutorialOnceAndStoresItsRecordKey) {
    ASSERT_TRUE(app->createAccount("Tove", "tove@example.org", "1357"));
    dismissTutorial();
    struct Case {
        const char* icon;
        PageKey page;
        const char* recordKey;  // none: the page has no first-visit tutorial
    };
    QStringList recorded{"home page"};
    for (const Case& c :
         {Case{"RB_pc", PageKey::pcTokenPage, "token page"}, Case{"RB_npc", PageKey::npcTokenPage, nullptr},
          Case{"RB_config", PageKey::config, nullptr}, Case{"RB_about", PageKey::about, nullptr},
          Case{"RB_gameRoom", PageKey::gameRoom, "game room"},
          Case{"RB_diceSets", PageKey::dicesets, "diceSets"},
          Case{"RB_storyTools", PageKey::storytools, "storytools"}}) {
        SCOPED_TRACE(c.icon);
        ASSERT_TRUE(app->take(c.icon));
        ASSERT_TRUE(app->onPage(c.page));
        if (!c.recordKey) {
            app->run(3000);
            EXPECT_FALSE(WholeApp::present(tutor()));
            continue;
        }
        dismissTutorial();
        recorded << c.recordKey;
        recorded.sort();
        EXPECT_TRUE(app->until([&] {
            return column(userDb(), "SELECT page FROM tutors ORDER BY page") == recorded;
        })) << column(userDb(), "SELECT page FROM tutors ORDER BY page").join(", ").toStdString();
    }
}

TEST_F(ShellInUse, BackWalksThePagesShownAndTheBarFollows) {
    ASSERT_TRUE(app->createAccount("Wim", "wim@example.org", "1357"));
    dismissTutorial();
    ASSERT_TRUE(app->openMapRoom());
    dismissTutorial();
    EXPECT_EQ(barTitle(), "The Map Room");
    ASSERT_TRUE(app->tapWhenShown([&] {
        auto button = std::dynamic_pointer_cast<stage::Clip>(app->driver().find("createNewMap_btn"));
        return WholeApp::sub(WholeApp::sub(button, "hit"), "hit");
    }));
    ASSERT_TRUE(app->onPage(PageKey::mapRoom2));
    dismissTutorial();
    EXPECT_EQ(barMessage(),
              "Name your map and choose a category and background color. You can even write a "
              "description if you're feeling so inclined.");
    back();
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    EXPECT_EQ(barMessage(),
              "Choose a map and very soon you shall see paths, walls, and foliage spring up from "
              "beneath your fingertips.");
    back();
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    EXPECT_EQ(barTitle(), "The Vellane");
    back();
    EXPECT_EQ(app->page(), "home page");
}

TEST_F(ShellInUse, OnAMapBackFirstWalksTheBarsModesThenLeavesTheMap) {
    ASSERT_TRUE(app->createAccount("Ivo", "ivo@example.org", "1357"));
    dismissTutorial();
    ASSERT_TRUE(app->makeMap("Harbour"));
    ASSERT_TRUE(app->openMap(0));
    dismissTutorial();
    ASSERT_TRUE(app->onPage(PageKey::mapActual));
    EXPECT_EQ(barTitle(), "Harbour");

    // The token icon only switches the bar over the open map.
    ASSERT_TRUE(app->take("RB_pc"));
    app->run(600);
    EXPECT_EQ(app->page(), "map actual");
    EXPECT_TRUE(WholeApp::present(app->app().layers().maps));
    EXPECT_EQ(barTitle(), "Harbour");
    back();
    EXPECT_EQ(app->page(), "map actual");
    EXPECT_EQ(barTitle(), "Harbour");
    back();
    ASSERT_TRUE(app->onPage(PageKey::mapRoom));
    EXPECT_EQ(barTitle(), "The Map Room");
}

TEST_F(ShellInUse, TheRightBarsLeavingDialogsSayWhatTheyDoAndTheBarClosesThem) {
    ASSERT_TRUE(app->createAccount("Xan", "xan@example.org", "1357"));
    dismissTutorial();
    struct Case {
        const char* icon;
        QString button, message;  // an empty message: any text of the list
    };
    for (const Case& c :
         {Case{"RB_exit", "Exit", ""},
          Case{"RB_cap", "Visit FWS",
               "Leave the Vellane to visit the site of Fenwhistle Studios, industrious innovators of "
               "intricate inventions?"}}) {
        SCOPED_TRACE(c.icon);
        const QString titleBefore = barTitle();
        ASSERT_TRUE(app->take(c.icon));
        ASSERT_TRUE(app->until([&] { return app->shows(app->dialogButton()); }));
        EXPECT_EQ(app->dialogButton()->field("txt")->text(), c.button);
        if (c.message.isEmpty())
            EXPECT_FALSE(overlayMessage().isEmpty());
        else
            EXPECT_EQ(overlayMessage(), c.message);
        // The message went into the dialog: the bar keeps its title and text.
        EXPECT_EQ(barTitle(), titleBefore);
        // A tap on the bar's shaded parchment closes the dialog and nothing else.
        auto shade = WholeApp::sub(bar(), "bbParchCO");
        ASSERT_TRUE(app->shows(shade));
        app->driver().tap(shade);
        app->run(800);
        EXPECT_FALSE(overlayUp());
        EXPECT_TRUE(browser.opened.isEmpty());
        EXPECT_EQ(app->page(), "home page");
    }
}

TEST_F(ShellInUse, TheAboutPageCarriesThisYearAndItsCreditsSpringBack) {
    ASSERT_TRUE(app->createAccount("Yves", "yves@example.org", "1357"));
    dismissTutorial();
    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->onPage(PageKey::about));
    EXPECT_EQ(barTitle(), "About the Vellane");
    const QString rights = content()->field("copyright")->text();
    EXPECT_TRUE(rights.contains(QString::number(QDate::currentDate().year()))) << rights.toStdString();

    auto list = content()->child("betaTesterList");
    ASSERT_TRUE(list);
    const double top = list->y();
    const QPointF at = app->driver().pressPoint(list);
    auto drag = [&](double dy) {
        app->stage().pointerMove(at);
        app->stage().pointerDown(at);
        for (int i = 1; i <= 8; ++i) {
            app->stage().pointerMove(at + QPointF(0, dy * i / 8));
            app->run(20);
        }
    };
    // Pulled 40 down past its top rest: 25 beyond at most, back in 0.25 s.
    drag(40 * 1.25);
    EXPECT_NEAR(list->y(), top + 25, 0.5);
    app->stage().pointerUp(at + QPointF(0, 50));
    app->run(300);
    EXPECT_NEAR(list->y(), top, 0.5);
    EXPECT_EQ(app->blockersUp(), 0);
    // Let go between its rests, it stays.
    drag(-30);
    app->stage().pointerUp(at + QPointF(0, -30));
    const double letGo = list->y();
    app->run(400);
    EXPECT_LT(letGo, top);
    EXPECT_DOUBLE_EQ(list->y(), letGo);

    // The links open the addresses of the settings.
    app->driver().tap(content()->find("tosBtn"));
    app->run(200);
    EXPECT_EQ(browser.opened, QStringList{"https://example.org/terms"});
}

TEST_F(ShellInUse, AnAnnouncementFromTheServiceFillsThePanelAndItsLockSendsEveryTapToItsLink) {
    ASSERT_TRUE(app->createAccount("Zora", "zora@example.org", "1357"));
    dismissTutorial();
    ASSERT_TRUE(signOut());
    QFile annc(service.dataDir() + "/announcements.json");
    ASSERT_TRUE(annc.open(QIODevice::WriteOnly));
    annc.write(R"([{"id": 4, "headline": "Storm Season", "title": "Batten down", )"
               R"("bodyCopy": "Line one<return>Line two", "moreURL": "https://example.org/storm", )"
               R"("lockApp": true, "more": false, "sticky": true, "urgent": true, "seen": false}])");
    annc.close();
    ASSERT_TRUE(app->signIn("Zora", "1357"));
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    app->run(2500);

    auto panel = content()->child("annc");
    EXPECT_EQ(panel->field("anncTitle")->text(), "Storm Season");
    EXPECT_EQ(panel->field("anncSubhead")->text(), "Batten down");
    EXPECT_EQ(panel->field("anncLabel")->text(), "VELLANE TIP");
    EXPECT_EQ(panel->child("anncMainText")->field("txt")->text().count('\n') +
                  panel->child("anncMainText")->field("txt")->text().count('\r'),
              1);
    EXPECT_EQ(panel->field("anncTitle")->format().colour, QColor(0xFF, 0xFF, 0xFF));
    ASSERT_TRUE(panel->child("urgent"));
    EXPECT_FALSE(WholeApp::present(panel->child("nextPG")));  // no older announcement

    browser.opened.clear();
    pressAt(WholeApp::sub(bar(), "parchment"));
    app->run(200);
    EXPECT_EQ(browser.opened, QStringList{"https://example.org/storm"});
}

}  // namespace
