// The application entered through the whole program: what the first sync
// of a sign-in shows while it runs.

#include "support/LaunchedApp.h"

#include <gtest/gtest.h>

using vellane::core::PageKey;

namespace {

using vellane::testing::WholeApp;

class Entered : public vellane::testing::LaunchedApp {};

TEST_F(Entered, TheFirstSyncOfASignInTranscribesTheAnnals) {
    QStringList titles;
    // Each run of the hook reads the text of the newest child under bbTitle and keeps it only when
    // it differs from the last one kept: the texts A, A, B, A give three entries. A holder that is
    // missing or has no children is passed over.
    app->eachStep = [&] {
        auto holder = std::dynamic_pointer_cast<vellane::stage::Clip>(app->driver().find("bbTitle"));
        if (!holder || holder->numChildren() == 0) return;
        auto last =
            std::dynamic_pointer_cast<vellane::stage::Clip>(holder->childAt(holder->numChildren() - 1));
        const QString now = last ? last->field("txt")->text() : QString();
        if (titles.isEmpty() || titles.back() != now) titles << now;
    };
    ASSERT_TRUE(app->createAccount("Ivo", "ivo@example.org", "2468"));
    ASSERT_TRUE(app->take("RB_config"));
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("signOut_btn"); }));
    ASSERT_TRUE(app->confirm());  // "Sign Out"
    ASSERT_TRUE(app->onPage(PageKey::titlePage));
    // Whatever the account's creation and the sign-out showed is dropped here, so that the checks
    // below judge the second sign-in alone.
    titles.clear();
    ASSERT_TRUE(app->signIn("Ivo", "2468"));
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    // The hook writes to a local list by reference, so it is taken off before that list goes out
    // of scope.
    app->eachStep = nullptr;
    EXPECT_TRUE(titles.contains("Transcribing Annals")) << titles.join(" | ").toStdString();
    EXPECT_NE(titles.back(), "Transcribing Annals") << "the home page's bar follows the sync";
}

TEST_F(Entered, AnErrorReportNamesTheAccountSignedIn) {
    EXPECT_EQ(app->app().runFacts().account, 0) << "nobody is signed in on the title page";
    ASSERT_TRUE(app->createAccount("Wren", "wren@example.org", "1357"));
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    const auto facts = app->app().runFacts();
    EXPECT_GT(facts.account, 0);
    EXPECT_EQ(facts.currentUserName, "Wren");
    EXPECT_EQ(facts.unvalUser, "Wren");
}

}  // namespace
