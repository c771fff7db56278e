// The core as its users and the service meet it in the whole application:
// the area laid out for the screen it runs on, the exit question, the error
// reports on the wire, and the lock's passcode recovery, each through the
// real pages over the real service.

#include "core/Layout.h"
#include "platform/stage/UncaughtErrors.h"
#include "storage/AppDatabase.h"
#include "storage/Database.h"
#include "support/AppInUse.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using vellane::core::PageKey;

namespace {

using namespace vellane::testing;
namespace stage = vellane::stage;
namespace storage = vellane::storage;

// Each test starts the application itself through start(), so it can first put settings or stored
// rows in place. The service and the relay belong to the fixture and outlive an application that a
// test replaces, and so do the accounts made and the requests recorded.
class CoreInUse : public AppInUse {
protected:
    void SetUp() override { ASSERT_TRUE(service.ready()) << "vellane-service did not start"; }

    // The application on its own folder; `extra` adds lines to its settings.
    bool start(const QByteArray& extra = {}) {
        // The settings must be written before WholeApp is made on the folder. They name the relay
        // and not the service itself, which is how reports() can read what the application sent.
        pointSettingsAt(home.path(), relay.base(), extra);
        app = std::make_unique<WholeApp>(home.path());
        return app->launch();
    }
    std::int64_t storedReports() {
        const auto rows =
            app->app().services().database.callDB(storage::Db::App, "uncaughtErrors", "count(*) [n]");
        // -1 keeps a query without a result apart from an empty table, as the tests wait for
        // exactly 0 to know that the reports were confirmed.
        return rows.empty() ? -1 : rows.front()["n"].toInt();
    }
    std::vector<QJsonObject> reports() const {
        std::vector<QJsonObject> out;
        // Gathers every report since the fixture was made, over all starts of the application. A
        // test that expects a new one therefore compares the count with an earlier one and reads
        // back().
        for (const auto& r : relay.sentTo("POST", "api/error"))
            out.push_back(QJsonDocument::fromJson(r.body).object());
        return out;
    }

    std::string barMessage() { return AppInUse::barMessage().toStdString(); }
    // The bar's text with its line breaks shown as "|".
    std::string barLines() {
        // The pair has to be replaced first: done after the single characters, one "\r\n" would
        // come out as "||".
        return barText("parchment", false)
            .replace("\r\n", "|")
            .replace('\r', '|')
            .replace('\n', '|')
            .toStdString();
    }
    // A touch device has no wheel: a finger pulls the right bar's column up.
    void scrollRightBarDown() {
        // The result is dropped on purpose of the flow: with no tutor to dismiss, the scroll
        // simply goes on after the wait.
        app->until([&] { return app->dismissTutor(); }, 5000);
        app->run(1000);
        app->openRightBar();
        auto parchment = WholeApp::sub(WholeApp::sub(app->app().layers().rightBar, "bar"), "parchment");
        const QPointF from = app->driver().pressPoint(parchment);
        app->stage().pointerMove(from);
        app->stage().pointerDown(from);
        // Ten moves of 40 units add up to the 400 at which the finger is lifted, so the release
        // adds no jump of its own. The runs in between let the application see a drag that takes
        // time.
        for (int i = 1; i <= 10; ++i) {
            app->run(20);
            app->stage().pointerMove(from - QPointF(0, 40 * i));
        }
        app->stage().pointerUp(from - QPointF(0, 400));
        app->run(1500);
    }
    std::string overlayMessage() { return AppInUse::overlayMessage().toStdString(); }
};

// The layouts that the tests run on: the design, a wide desktop screen and a
// tall phone, each stretched in one direction up to its cap.
struct ScreenCase {
    // The spreads are what the area has beyond the 600 × 1000 design, so width is 600 +
    // widthSpread and height is 1000 + heightSpread. pagesY is half of heightSpread, which centres
    // the pages in a taller area.
    QSize screen;
    unsigned width, height, widthSpread, heightSpread;
    double pagesY;
    bool widescreen;
};
// On 1920 × 1080 the height stays 1000 and the width is 1000 × 1920 / 1080 = 1777.8, cut to 1777.
// On 1080 × 2400 the shape alone would give 600 × 2400 / 1080 = 1333, but the height stops at
// 1140, and half of the extra 140 puts the pages at 70.
constexpr ScreenCase kScreens[] = {
    {{600, 1000}, 600, 1000, 0, 0, 0, false},
    {{1920, 1080}, 1777, 1000, 1177, 0, 0, true},
    {{1080, 2400}, 600, 1140, 0, 140, 70, false},
};

TEST_F(CoreInUse, TheAreaTakesTheScreensShapeAndTheExitQuestionCoversIt) {
    ASSERT_TRUE(start());
    const QSize screen = WholeApp::screenSize();
    const ScreenCase* expected = nullptr;
    for (const auto& c : kScreens)
        if (c.screen == screen) expected = &c;
    // Has to end the test, since expected is dereferenced from here on; running on another screen
    // size needs a new row in kScreens.
    ASSERT_TRUE(expected) << "no expectation for a screen of " << screen.width() << " x " << screen.height();

    const auto& layout = app->app().layout();
    EXPECT_EQ(layout.appWidth, expected->width);
    EXPECT_EQ(layout.appHeight, expected->height);
    EXPECT_EQ(layout.widthSpread, expected->widthSpread);
    EXPECT_EQ(layout.heightSpread, expected->heightSpread);
    EXPECT_EQ(layout.widescreenAspect, expected->widescreen);
    EXPECT_DOUBLE_EQ(app->app().layers().pages->y(), expected->pagesY)
        << "only a capped height moves the pages";

    // The first word to a stranger keeps its line break in portrait; in
    // widescreen the lines join.
    EXPECT_EQ(barLines(), expected->widescreen
                              ? "A world of possibility awaits... But first, we must know your name."
                              : "A world of possibility awaits...| But first, we must know your name.");

    const auto& space = app->app().layers().app;

    // The title page's exit asks first, over the whole area, and a tap beside
    // its button leaves the application running on the title page.
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("exitApp"); }));
    ASSERT_TRUE(app->until([&] { return app->shows(app->dialogButton()); }));
    EXPECT_EQ(overlayMessage(), "If your adventures have truly come to an end for now, so be it.");
    EXPECT_EQ(app->dialogButton()->field("txt")->text().toStdString(), "Exit");
    // Measured in the coordinates of the app layer, the same ones that the area below is given in;
    // bounds taken in the overlay's own coordinates could not be compared with it.
    const QRectF covered = overlay()->bounds(space.get());
    const QRectF area(layout.leftAlign(), layout.topAlign(), layout.appWidth, layout.appHeight);
    // The dialog's bounds are widened by one unit on each side, so a rounding difference at an
    // edge does not fail the test.
    EXPECT_TRUE(covered.adjusted(-1, -1, 1, 1).contains(area))
        << "the dialog covers " << covered.x() << "," << covered.y() << " " << covered.width() << " x "
        << covered.height();
    ASSERT_TRUE(app->closeDialog());
    EXPECT_FALSE(WholeApp::present(overlay()));
    EXPECT_EQ(app->page().toStdString(), "title page");
}

TEST_F(CoreInUse, AStoredReportGoesOutOnceAtTheNextStartAndItsAnswerClearsEveryRow) {
    {
        // An earlier run that could not send its two reports.
        QDir().mkpath(home.path() + "/vellane/cnfg");
        // This database object lives only inside the block, so it is gone before the application
        // starts on the same folder. The cnfg folder must exist before the database is started in
        // it.
        storage::Database db;
        storage::startUpAppDatabase(db, appDb());
        // The order of the two calls matters: the report stored first is the one expected on the
        // wire.
        storage::storeErrorReport(db, {.errorString = "first failure", .stackTrace = "at the first"});
        storage::storeErrorReport(db, {.errorString = "second failure", .stackTrace = "at the second"});
    }
    ASSERT_TRUE(start());
    // Reaching 0 means that the row of the second report went too, although only the first was
    // sent.
    ASSERT_TRUE(app->until([&] { return storedReports() == 0; })) << "the report was never confirmed";
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1u) << "of several stored reports only the first goes out";
    const QJsonObject& report = sent.front();
    EXPECT_EQ(report["errorText"].toString().toStdString(), "first failure");
    // Only the beginning is compared, because the report adds more text after the stored trace.
    EXPECT_TRUE(report["stackTrace"].toString().startsWith("at the first"));
    // The default of -1 tells a missing field from a real 0.
    EXPECT_EQ(report["account"].toInteger(-1), 0) << "nobody is signed in at the start";
    EXPECT_EQ(report["appName"].toString().toStdString(), "FWS theVellane");
    // contains() is needed as well, since an absent key would also read as an empty string.
    EXPECT_TRUE(report.contains("verstionT") && report["verstionT"].toString().isEmpty());
    const auto& layout = app->app().layout();
    EXPECT_EQ(report["appWidth"].toInteger(), layout.appWidth);
    EXPECT_EQ(report["appHeight"].toInteger(), layout.appHeight);
    EXPECT_DOUBLE_EQ(report["appResizer"].toDouble(), 1.25);
    EXPECT_TRUE(report["gwahString"].toString().contains("deviceWidth")) << "the screen's metrics go along";
    EXPECT_EQ(app->page().toStdString(), "title page") << "a stored report does not end the application";
}

TEST_F(CoreInUse, AnUncaughtErrorIsStoredAndReportedWithTheSignedInStateThenCleared) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(app->createAccount("Edda", "edda@example.org", "1357"));
    // Taken before the error, so that the wait below ends on a new report and not on one sent
    // earlier.
    const auto before = reports().size();
    // Nothing is thrown here: the exception goes straight to the handler for uncaught errors, so
    // the test itself runs on.
    stage::UncaughtErrors::instance().report(std::make_exception_ptr(std::runtime_error("the gears jammed")),
                                             "a test");
    // Checked before until() lets the application run again and take in the service's answer,
    // which deletes the row.
    EXPECT_EQ(storedReports(), 1) << "the error is kept until the service confirms it";
    // Both halves are needed: the first shows that the report went out, the second that its answer
    // was handled.
    ASSERT_TRUE(app->until([&] { return reports().size() > before && storedReports() == 0; }));
    const QJsonObject report = reports().back();
    EXPECT_TRUE(report["errorText"].toString().contains("the gears jammed"))
        << report["errorText"].toString().toStdString();
    EXPECT_EQ(report["account"].toInteger(), app->app().runFacts().account);
    EXPECT_NE(report["account"].toInteger(), 0);
    EXPECT_EQ(report["currentUserName"].toString().toStdString(), "Edda");
    EXPECT_EQ(report["unvalUser"].toString().toStdString(), "Edda");
    EXPECT_EQ(report["currentPg"].toString().toStdString(), "home page");
    EXPECT_EQ(report["currentMapId"].toInteger(-1), 0);
    EXPECT_TRUE(report["iaFeedback"].toString().isEmpty()) << "the console was never on";
    EXPECT_TRUE(report["stackTrace"].toString().endsWith("\r\r")) << "the log follows two carriage returns";
}

// The lock's bar asks the service for a new passcode, says so in the
// device's wording, and then leads back to the title page.
TEST_F(CoreInUse, TheLocksRecoveryAsksForANewPasscodeAndItsBarSignsOut) {
    // The two cases differ in the device and so in the verb of the bar's texts. Each has a name of
    // its own because both accounts are made on the same service.
    struct Case {
        const char* deviceOS;  // empty: the machine's own, a desktop
        const char* name;
        const char* verb;
        const char* locked;  // the bar as the lock opens
    };
    const Case cases[] = {
        {"", "Ilse", "Click",
         "The Vellane has been locked by Ilse. Can't recall your passcode? Click this bar."},
        {"Android 14", "Ilka", "Tap",
         "The Vellane has been locked by Ilka. Can't recall your passcode? Tap this bar."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old application must be gone before its folder is deleted under it. The emptied
        // folder makes the next start that of a stranger, with no account left from the case
        // before.
        app.reset();
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        // An empty deviceOS writes no line at all, so the application goes by the machine it runs
        // on.
        ASSERT_TRUE(start(*c.deviceOS ? QByteArray("deviceOS = ") + c.deviceOS + "\n" : QByteArray()));
        const QString name = c.name;
        ASSERT_TRUE(app->createAccount(name, name.toLower() + "@example.org", "2468"));
        // Kept now for the request's path, because the account in the run facts is 0 once the bar
        // has signed out.
        const auto id = app->app().runFacts().account;
        ASSERT_NE(id, 0);
        // Done before RB_lock is taken, as on a touch device the icon has to be brought into reach
        // by a finger.
        if (!app->app().isDesktop()) scrollRightBarDown();
        ASSERT_TRUE(app->take("RB_lock"));
        ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
        app->run(1500);
        EXPECT_EQ(barMessage(), c.locked);

        const QByteArray path = "api/accounts/" + QByteArray::number(id) + "/forgot";
        // The first tap on the bar asks for the passcode and leaves the lock open; the second,
        // further down, signs out. The wait for the request comes between them, so that the bar
        // already has its new meaning.
        tapBar();
        ASSERT_TRUE(app->until([&] { return !relay.sentTo("POST", path).empty(); }));
        EXPECT_EQ(relay.sentTo("POST", path).front().body, "null") << "the request carries no data";
        EXPECT_EQ(barMessage(),
                  QString("You should receive a message with a new passcode shortly. %1 here to "
                          "return to the Title Page... or just wait here.")
                      .arg(c.verb)
                      .toStdString());
        // In widescreen the second sentence starts a line of its own.
        EXPECT_EQ(barLines().find(std::string("|") + c.verb + " here") != std::string::npos,
                  app->app().layout().widescreenAspect)
            << barLines();
        EXPECT_TRUE(app->lockOpen()) << "the application stays locked";

        tapBar();
        ASSERT_TRUE(app->onPage(PageKey::titlePage));
        EXPECT_TRUE(app->until([&] { return !app->lockOpen(); }));
        EXPECT_EQ(app->app().runFacts().account, 0);
    }
}

// iOS, however the device spells it, offers no exit and, where the
// application would end, blocks all input instead.
TEST_F(CoreInUse, OnIOSNothingOffersAnExitAndAnErrorsEndLeavesTheScreenInert) {
    struct Case {
        const char* deviceOS;
        bool iOS;
    };
    // Three spellings must count as iOS; Android is the counterexample, a touch device that keeps
    // its exits.
    for (const Case& c : {Case{"iPhone OS 17.2", true}, Case{"iPadOS 17.1", true}, Case{"iOS 16", true},
                          Case{"Android 14", false}}) {
        SCOPED_TRACE(c.deviceOS);
        app.reset();
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        ASSERT_TRUE(start(QByteArray("deviceOS = ") + c.deviceOS + "\n"));
        EXPECT_EQ(app->app().isIOS(), c.iOS);
        EXPECT_EQ(WholeApp::present(app->driver().find("exitApp")), !c.iOS) << "the title page's exit";
        // The number, from 0 to 999, comes from the device's text and serves to keep the accounts
        // of the cases apart on the one service.
        const QString name = QString("Uta%1").arg(QString::number(qHash(QByteArray(c.deviceOS)) % 1000));
        ASSERT_TRUE(app->createAccount(name, name.toLower() + "@example.org", "1357"));
        EXPECT_EQ(app->rbIcon("RB_exit") != nullptr, !c.iOS) << "the right bar's exit";
        // The error's end is tried on iOS only; elsewhere it would end the application instead of
        // blocking the input.
        if (!c.iOS) continue;
        // The relay still holds the reports of the earlier cases, so only growth beyond this count
        // shows a new one.
        const auto before = reports().size();
        stage::UncaughtErrors::instance().report(std::make_exception_ptr(std::runtime_error("a cog slipped")),
                                                 "a test");
        // The answer has to be in before the block is looked for, as it is the answer that brings
        // it.
        ASSERT_TRUE(app->until([&] { return reports().size() > before && storedReports() == 0; }));
        EXPECT_TRUE(app->until([&] { return app->app().layers().invisilock->visible(); }))
            << "the report's answer leaves the screen blocked";
        EXPECT_EQ(app->page().toStdString(), "home page");
    }
}

TEST_F(CoreInUse, EveryStartMakesTheStorageFoldersThatAreMissing) {
    ASSERT_TRUE(start());
    const QStringList folders{"db",      "cnfg",    "bbicons", "x1icons",
                              "x2icons", "x3icons", "x4icons", "tilesets"};
    const QString root = home.path() + "/vellane/";
    for (const QString& folder : folders) EXPECT_TRUE(QDir(root + folder).exists()) << folder.toStdString();
    EXPECT_FALSE(app->app().layers().currentEnv->visible()) << "a released build shows no environment label";

    // A folder deleted between two runs is there again after the next start.
    app.reset();
    // Asserted, because a folder that survived the removal would let the check after the second
    // start pass without being made again.
    ASSERT_TRUE(QDir(root + "x3icons").removeRecursively());
    // Made directly and not through start(), so the second run uses the settings that the first
    // one left.
    app = std::make_unique<WholeApp>(home.path());
    ASSERT_TRUE(app->launch());
    EXPECT_TRUE(QDir(root + "x3icons").exists());
    EXPECT_FALSE(app->app().intro().onStage());
}

TEST_F(CoreInUse, OnWindowsTheLayoutIsTheDesignsWhateverTheScreen) {
    // With this setting a 1920 × 1080 screen gives 600 × 1000 and not 1777 × 1000; without extra
    // height the pages stay at 0.
    ASSERT_TRUE(start("deviceOS = Windows 11\n"));
    const auto& layout = app->app().layout();
    EXPECT_EQ(layout.appWidth, 600u);
    EXPECT_EQ(layout.appHeight, 1000u);
    EXPECT_FALSE(layout.widescreenAspect);
    EXPECT_DOUBLE_EQ(app->app().layers().pages->y(), 0);
}

}  // namespace
