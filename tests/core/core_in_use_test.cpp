// The core as its users and the service meet it in the whole application:
// the area laid out for the screen it runs on, the exit question, the error
// reports on the wire, and the lock's passcode recovery, each through the
// real pages over the real service.

#include "core/Layout.h"
#include "platform/stage/UncaughtErrors.h"
#include "storage/AppDatabase.h"
#include "storage/Database.h"
#include "support/RecordingRelay.h"
#include "support/WholeApp.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using vellane::testing::WholeApp;
namespace stage = vellane::stage;
namespace storage = vellane::storage;

std::string oneLine(QString text) {
    return text.replace('\r', ' ').replace('\n', ' ').simplified().toStdString();
}

class CoreInUse : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.ready()) << "vellane-service did not start"; }

    // The application on its own folder; `extra` adds lines to its settings.
    bool start(const QByteArray& extra = {}) {
        vellane::testing::pointSettingsAt(home.path(), relay.base());
        QFile ini(home.path() + "/vellane/settings.ini");
        if (!ini.open(QIODevice::Append)) return false;
        ini.write(extra);
        ini.close();
        app = std::make_unique<WholeApp>(home.path());
        return app->launch();
    }
    QString appDb() const { return home.path() + "/vellane/cnfg/vlne.db"; }
    std::int64_t storedReports() {
        const auto rows =
            app->app().services().database.callDB(storage::Db::App, "uncaughtErrors", "count(*) [n]");
        return rows.empty() ? -1 : rows.front()["n"].toInt();
    }
    std::vector<QJsonObject> reports() const {
        std::vector<QJsonObject> out;
        for (const auto& r : relay.sent("POST", "api/error"))
            out.push_back(QJsonDocument::fromJson(r.body).object());
        return out;
    }

    stage::ClipPtr bar() { return WholeApp::sub(app->app().layers().bottomBar, "bar"); }
    std::string barMessage() {
        auto parch = WholeApp::sub(bar(), "parchment");
        if (!parch || parch->numChildren() == 0) return "(no strip)";
        auto last = std::dynamic_pointer_cast<stage::Clip>(parch->childAt(parch->numChildren() - 1));
        auto text = last ? std::dynamic_pointer_cast<stage::TextField>(last->find("txt")) : nullptr;
        return text ? oneLine(text->text()) : std::string();
    }
    void tapBar() {
        app->driver().tap(WholeApp::sub(bar(), "parchment"));
        app->run(600);
    }
    // A touch device has no wheel: a finger pulls the right bar's column up.
    void scrollRightBarDown() {
        app->until([&] { return app->dismissTutor(); }, 5000);
        app->run(1000);
        app->openRightBar();
        auto parchment = WholeApp::sub(WholeApp::sub(app->app().layers().rightBar, "bar"), "parchment");
        const QPointF from = app->driver().pressPoint(parchment);
        app->stage().pointerMove(from);
        app->stage().pointerDown(from);
        for (int i = 1; i <= 10; ++i) {
            app->run(20);
            app->stage().pointerMove(from - QPointF(0, 40 * i));
        }
        app->stage().pointerUp(from - QPointF(0, 400));
        app->run(1500);
    }
    stage::ClipPtr overlay() { return WholeApp::sub(app->app().layers().app, "cancelOverlay"); }
    std::string overlayMessage() { return oneLine(WholeApp::sub(overlay(), "msg")->field("txt")->text()); }

    vellane::testing::RealService service;
    vellane::testing::RecordingRelay relay{service};
    QTemporaryDir home;
    std::unique_ptr<WholeApp> app;
};

// The layouts that the tests run on: the design, a wide desktop screen and a
// tall phone, each stretched in one direction up to its cap.
struct ScreenCase {
    QSize screen;
    unsigned width, height, widthSpread, heightSpread;
    double pagesY;
    bool widescreen;
};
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
    ASSERT_TRUE(expected) << "no expectation for a screen of " << screen.width() << " x " << screen.height();

    const auto& layout = app->app().layout();
    EXPECT_EQ(layout.appWidth, expected->width);
    EXPECT_EQ(layout.appHeight, expected->height);
    EXPECT_EQ(layout.widthSpread, expected->widthSpread);
    EXPECT_EQ(layout.heightSpread, expected->heightSpread);
    EXPECT_EQ(layout.widescreenAspect, expected->widescreen);
    EXPECT_DOUBLE_EQ(app->app().layers().pages->y(), expected->pagesY)
        << "only a capped height moves the pages";

    const auto& space = app->app().layers().app;

    // The title page's exit asks first, over the whole area, and a tap beside
    // its button leaves the application running on the title page.
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("exitApp"); }));
    ASSERT_TRUE(app->until([&] { return app->shows(app->dialogButton()); }));
    EXPECT_EQ(overlayMessage(), "If your adventures have truly come to an end for now, so be it.");
    EXPECT_EQ(app->dialogButton()->field("txt")->text().toStdString(), "Exit");
    const QRectF covered = overlay()->bounds(space.get());
    const QRectF area(layout.leftAlign(), layout.topAlign(), layout.appWidth, layout.appHeight);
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
        storage::Database db;
        storage::startUpAppDatabase(db, appDb());
        storage::storeErrorReport(db, {.errorString = "first failure", .stackTrace = "at the first"});
        storage::storeErrorReport(db, {.errorString = "second failure", .stackTrace = "at the second"});
    }
    ASSERT_TRUE(start());
    ASSERT_TRUE(app->until([&] { return storedReports() == 0; })) << "the report was never confirmed";
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1u) << "of several stored reports only the first goes out";
    const QJsonObject& report = sent.front();
    EXPECT_EQ(report["errorText"].toString().toStdString(), "first failure");
    EXPECT_TRUE(report["stackTrace"].toString().startsWith("at the first"));
    EXPECT_EQ(report["account"].toInteger(-1), 0) << "nobody is signed in at the start";
    EXPECT_EQ(report["appName"].toString().toStdString(), "FWS theVellane");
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
    const auto before = reports().size();
    stage::UncaughtErrors::instance().report(std::make_exception_ptr(std::runtime_error("the gears jammed")),
                                             "a test");
    EXPECT_EQ(storedReports(), 1) << "the error is kept until the service confirms it";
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
        app.reset();
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        ASSERT_TRUE(start(*c.deviceOS ? QByteArray("deviceOS = ") + c.deviceOS + "\n" : QByteArray()));
        const QString name = c.name;
        ASSERT_TRUE(app->createAccount(name, name.toLower() + "@example.org", "2468"));
        const auto id = app->app().runFacts().account;
        ASSERT_NE(id, 0);
        if (!app->app().isDesktop()) scrollRightBarDown();
        ASSERT_TRUE(app->take("RB_lock"));
        ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
        app->run(1500);
        EXPECT_EQ(barMessage(), c.locked);

        const QByteArray path = "api/accounts/" + QByteArray::number(id) + "/forgot";
        tapBar();
        ASSERT_TRUE(app->until([&] { return !relay.sent("POST", path).empty(); }));
        EXPECT_EQ(relay.sent("POST", path).front().body, "null") << "the request carries no data";
        EXPECT_EQ(barMessage(),
                  QString("You should receive a message with a new passcode shortly. %1 here to "
                          "return to the Title Page... or just wait here.")
                      .arg(c.verb)
                      .toStdString());
        EXPECT_TRUE(app->lockOpen()) << "the application stays locked";

        tapBar();
        ASSERT_TRUE(app->onPage("title page"));
        EXPECT_TRUE(app->until([&] { return !app->lockOpen(); }));
        EXPECT_EQ(app->app().runFacts().account, 0);
    }
}

}  // namespace
