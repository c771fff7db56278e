#pragma once

// The whole application of the player "mira" on a screen of the test's
// size, against the real service, where the host "host" runs the game
// "Raid" that mira and "odo" have joined. The host and odo act straight at
// the service; mira only through her pages.

#include "dice/ServiceAccounts.h"
#include "platform/stage/KeyCodes.h"
#include "support/QtPrinting.h"
#include "support/RealService.h"
#include "support/WholeApp.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using vellane::core::PageKey;

namespace vellane::testing {

class PlayerAtTable : public ::testing::Test, protected ThreeAtTheTable {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.ready()) << "vellane-service did not start";
        host.signUp("host");
        mira.signUp("mira");
        odo.signUp("odo");
        game = hostRaid(host, {&mira, &odo});
        ASSERT_GT(game, 0) << "the service did not set up the game";
        pointSettingsAt(home.path(), service.base());
        app = std::make_unique<WholeApp>(home.path(), WholeApp::screenSize());
        ASSERT_TRUE(app->launch());
    }

    // Mira's sign-in on this device: the name on the title page, the runes.
    void enter() {
        ASSERT_TRUE(app->signIn("mira", "1234"));
        ASSERT_TRUE(app->onPage(PageKey::homePage));
        passTutorial();
    }
    void passTutorial() {
        app->until([&] { return shows(tutor()) && tutor()->alpha() > 0.999; }, 4000);
        app->run(100);
        app->dismissTutor();
        app->until([&] { return !WholeApp::present(tutor()); }, 5000);
    }

    // From the game room onto the game's map, as a player enters it.
    void enterGame() {
        ASSERT_TRUE(app->take("RB_gameRoom"));
        ASSERT_TRUE(app->onPage(PageKey::gameRoom));
        passTutorial();
        ASSERT_TRUE(app->enterGame("Raid"))
            << app->page().toStdString() << " " << barTitle().toStdString() << " / "
            << barMessage().toStdString() << " / " << overlayMessage().toStdString();
        passTutorial();
        app->until([&] { return !app->requestsOut() && app->settled(); }, 10'000);
        app->run(1000);
    }

    // The clip of the name nearest a text field that shows the text.
    stage::DisplayObjectPtr besideText(const QString& text, std::string_view name) {
        return app->besideText(text, name);
    }

    bool wide() const { return WholeApp::screenSize().width() > WholeApp::screenSize().height(); }
    bool shows(const stage::DisplayObjectPtr& o) { return app->shows(o); }
    stage::ClipPtr tutor() { return WholeApp::sub(app->app().layers().app, "tutor"); }
    // The first clip of the name at any depth below `c`, nearest first.
    static stage::ClipPtr sub(const stage::ClipPtr& c, std::string_view name) {
        return WholeApp::deep(c, name);
    }
    static QString oneLine(QString text) { return text.replace('\r', ' ').replace('\n', ' ').simplified(); }
    static QString textOf(const stage::ClipPtr& clip, std::string_view field = "txt") {
        if (!clip) return "(none)";
        if (auto f = std::dynamic_pointer_cast<stage::TextField>(clip->find(field))) return f->text();
        for (const auto& child : clip->children()) {
            auto inner = std::dynamic_pointer_cast<stage::Clip>(child);
            if (inner && inner->find(field)) return textOf(inner, field);
        }
        return "(none)";
    }

    stage::ClipPtr bar() { return sub(app->app().layers().bottomBar, "bar"); }
    QString barTitle() {
        auto titles = sub(bar(), "bbTitle");
        if (!titles || titles->numChildren() == 0) return "(no title)";
        return textOf(std::dynamic_pointer_cast<stage::Clip>(titles->childAt(titles->numChildren() - 1)));
    }
    QString barMessage() {
        auto parch = sub(bar(), "parchment");
        if (!parch || parch->numChildren() == 0) return "(no strip)";
        return oneLine(
            textOf(std::dynamic_pointer_cast<stage::Clip>(parch->childAt(parch->numChildren() - 1))));
    }
    stage::ClipPtr overlay() { return sub(app->app().layers().app, "cancelOverlay"); }
    bool overlayUp() { return WholeApp::present(overlay()); }
    QString overlayMessage() { return oneLine(textOf(sub(overlay(), "msg"))); }
    // Waits for the dialog's message and taps it away; its text.
    QString readDialog() {
        EXPECT_TRUE(app->until([&] { return shows(sub(overlay(), "msg")); }, 10'000)) << "no dialog";
        app->run(400);
        const QString text = overlayMessage();
        app->closeDialog();
        return text;
    }
    void back() {
        app->driver().key(stage::key::F1);
        app->run(600);
    }
    // A press and release at the middle of what the object covers.
    void pressAt(const stage::DisplayObjectPtr& object) { pressAt(object->bounds(nullptr).center()); }
    void pressAt(QPointF at) {
        app->stage().pointerMove(at);
        app->stage().pointerDown(at);
        app->run(40);
        app->stage().pointerUp(at);
        app->run(100);
    }

    // The right bar is open when its icons stand inside the window; closed,
    // only their edge peeps in at the side.
    bool rightBarOpen() {
        auto icon = app->rbIcon("RB_map");
        if (!WholeApp::present(icon)) return false;
        const QRectF box = icon->bounds(nullptr);
        return box.center().x() < app->stage().size().width() - box.width() / 4;
    }
    // The texts as the device words them (click where a touch screen says tap).
    QString worded(QString text) const {
        if (app->app().isDesktop()) text.replace("Tap ", "Click ").replace("tap ", "click ");
        return text;
    }

    // What the service holds of the game's room for an account.
    QJsonArray roomAt(ServiceAccount& who) {
        const QJsonObject rooms = who.answer(
            {.method = net::Get, .page = who.path("chat"), .conditional = {{"If-Modified-Since", "0"}}});
        return rooms.value(QString::number(game)).toArray();
    }
    QJsonObject lastAt(ServiceAccount& who) {
        const QJsonArray room = roomAt(who);
        return room.isEmpty() ? QJsonObject{} : room.last().toObject();
    }
    void say(ServiceAccount& from, const QString& text, const QString& to, bool secret) {
        ASSERT_LT(vellane::testing::sayInGame(from, game, text, to, secret, 0, ++clock), 300);
    }
    // A design of mira's placed in the game as copy `copy`, at the service:
    // her device learns of it at the next sign-in. The design's id.
    std::int64_t placeToken(const QString& name, std::int64_t rowId, std::int64_t copy,
                            std::int64_t design = 0) {
        if (design == 0)
            design = mira.answer({.method = net::Post,
                                  .page = mira.path("tokens"),
                                  .body = QJsonObject{{"typeId", "pc"},
                                                      {"tokenName", name},
                                                      {"tIcon", "bow.png"},
                                                      {"lastModified", static_cast<qint64>(++clock)}}})
                         .value("tokenId")
                         .toInteger();
        EXPECT_GT(design, 0) << "the service made no design";
        EXPECT_LT(placePc(mira, game, rowId, copy, design, ++clock), 300);
        return design;
    }
    QString everyone() const { return QString("%1:,%2:,%3:").arg(host.id).arg(mira.id).arg(odo.id); }

    // One column of the rows that a query of mira's database gives, as text.
    QStringList column(const QByteArray& sql) {
        QStringList out;
        const QString file = home.path() + "/vellane/db/" + QString::number(mira.id) + ".db";
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK)
                while (sqlite3_step(s) == SQLITE_ROW)
                    out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return out;
    }

    QTemporaryDir home;
    std::unique_ptr<WholeApp> app;
};

}  // namespace vellane::testing
