// An account that its maker has locked, met through the whole application:
// the right passcode is accepted, the lock says why nobody enters, and only
// signing out leads on.

#include "support/LaunchedApp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using vellane::core::PageKey;

namespace {

using vellane::testing::WholeApp;

class LockedAccount : public vellane::testing::LaunchedApp {
protected:
    // What the maker does at the service: the account's flag, set in its database.
    void lockAtTheService(const QString& name) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((service.dataDir() + "/vellane.db").toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "UPDATE accounts SET locked = 1 WHERE name = ?", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, name.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }

    QString dialogText() {
        auto message = WholeApp::sub(WholeApp::sub(app->app().layers().app, "cancelOverlay"), "msg");
        return message ? message->field("txt")->text() : QString();
    }
};

TEST_F(LockedAccount, TheRightPasscodeShowsTheMakersLockAndOnlySignOutLeadsOn) {
    ASSERT_TRUE(app->createAccount("Ulla", "ulla@example.org", "1357"));
    ASSERT_TRUE(app->take("RB_config"));
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("signOut_btn"); }));
    ASSERT_TRUE(app->confirm());  // "Sign Out"
    ASSERT_TRUE(app->onPage(PageKey::titlePage));
    lockAtTheService("Ulla");

    app->typeInto("userName", "Ulla");
    app->driver().tap("login_btn");
    ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
    app->run(1500);
    app->swipe("1357");
    ASSERT_TRUE(app->until([&] { return dialogText().contains("locked by"); }))
        << "the lock says: " << dialogText().toStdString();
    EXPECT_TRUE(app->lockOpen());
    EXPECT_FALSE(dialogText().contains("incorrect"));

    ASSERT_TRUE(app->confirm());  // "Sign Out"
    ASSERT_TRUE(
        app->until([&] { return !app->lockOpen() && app->page() == "title page" && app->settled(); }));
    EXPECT_EQ(app->app().runFacts().account, 0) << "the locked account is not signed in";
}

}  // namespace
