/*
 * Checks the text rules behind the account forms by calling them directly with plain strings,
 * without setting up a page: when the submit button is active, how suggested names are shortened,
 * and how an unknown account is worded.
 */
#include "account/CreateAccountPage.h"
#include "account/TitlePage.h"

#include <gtest/gtest.h>

namespace {

using vellane::account::SubmitState;
using vellane::account::validateTexts;

TEST(AccountForm, TheButtonFollowsTheTexts) {
    struct Case {
        const char* name;
        const char* email;
        const char* again;
        SubmitState state;
    };
    // The untouched placeholders differ from each other and give Mismatch, although neither is an
    // address. Equal texts are compared without regard to case, as in the second row.
    const Case cases[] = {
        {"Ann", "Your email address", "Confirm email address", SubmitState::Mismatch},
        {"Ann", "a@b.org", "A@B.ORG", SubmitState::Ready},
        {"Ann", "a@b.c", "a@b.c", SubmitState::Inactive},      // one letter after the dot
        {"Ann", "a@.org", "a@.org", SubmitState::Ready},       // nothing before the dot still passes
        {"Ann", "ab.org", "ab.org", SubmitState::Inactive},    // no at sign
        {"   ", "a@b.org", "a@b.org", SubmitState::Inactive},  // only blanks
        {"Your user name", "a@b.org", "a@b.org", SubmitState::Inactive},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validateTexts(c.name, c.email, c.again), c.state) << c.email << c.name;
}

TEST(AccountForm, SuggestionsAreCutToTwentyFiveCharacters) {
    const QString name = "Abcdefghijklmnopqrstuvwxy";  // 25
    const QString text = vellane::account::nameSuggestions(name, "Ser ", ", the Bad", "-1981");
    // The name fills all 25 characters by itself, so any prefix or suffix forces a cut. The
    // closing \r would add an empty part, which is skipped.
    for (const auto& line : text.split('\r', Qt::SkipEmptyParts)) EXPECT_EQ(line.size(), 25);
    EXPECT_TRUE(text.endsWith("\r"));
}

TEST(SignIn, UnknownAccountWording) {
    using vellane::account::TitlePage;
    EXPECT_TRUE(
        TitlePage::unknownAccountMessage("a@b.org").startsWith("We don't recognize the email address"));
    EXPECT_TRUE(
        TitlePage::unknownAccountMessage("a@borg").startsWith("We don't recognize anyone by the name"));
}

}  // namespace
