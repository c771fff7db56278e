/*
 * Drives the account endpoints over HTTP: sign-up, look-up, sign-in, options, passcode recovery
 * and deletion, judged by status codes and the JSON that comes back. Each test begins with signUp,
 * whose id and token then open the account's own paths. Where an answer shows too little, a test
 * goes to the service's data folder itself, reading recovery mail from the outbox or changing a
 * row in the database file while the service runs. A test gets its own process and folder, so
 * throttle counts, mail counts and ids never carry over.
 */
#include <gtest/gtest.h>

#include <QSet>

#include <filesystem>
#include <fstream>

#include "Database.h"
#include "ServiceHarness.h"

using namespace servicetest;

// GoogleTest builds a new fixture object for each TEST_F, so the member starts a separate service
// per test. The tests below use it at once, without calling start().
class Accounts : public ::testing::Test {
protected:
    ServiceProcess service;
};

TEST_F(Accounts, CreateSignInAndLookUp) {
    const User alice = signUp(service, "Alice");
    EXPECT_GT(alice.id, 0);
    EXPECT_EQ(alice.token.size(), 64u);

    // The look-up never shows the address, a hash or a token; names match without case.
    const Answer look = service.get("/api/accounts/alice");
    EXPECT_EQ(look.status, 200);
    EXPECT_TRUE(look.first().value("Exists").toBool());
    EXPECT_EQ(look.first().value("ID").toInteger(), alice.id);
    EXPECT_EQ(look.body.find("example.org"), std::string::npos);
    EXPECT_EQ(look.body.find("argon2"), std::string::npos);
    EXPECT_EQ(look.body.find("auth_token"), std::string::npos);
    EXPECT_FALSE(service.get("/api/accounts/nobody").first().value("Exists").toBool());
    // Confirms a pair of name and address. The address matches without case too, and a wrong one
    // reads as not existing, not as an error.
    EXPECT_TRUE(service.get("/api/accounts/Alice/email/ALICE@example.org").first().value("Exists").toBool());
    EXPECT_FALSE(service.get("/api/accounts/Alice/email/other@example.org").first().value("Exists").toBool());

    const Answer in = service.send("POST", "/api/accounts/ALICE", QJsonObject{{"password", "1234"}});
    EXPECT_EQ(in.status, 200);
    EXPECT_EQ(in.first().value("EmailAddress").toString(), "Alice@example.org");
    // A sign-in issues a token of its own. If it handed back the first one, the two checks below
    // would try the same token twice.
    EXPECT_NE(in.first().value("auth_token").toString().toStdString(), alice.token);
    // Both sign-ins stay valid.
    EXPECT_EQ(service.get(alice.path("lastsync"), alice.token).status, 200);
    EXPECT_EQ(
        service.get(alice.path("lastsync"), in.first().value("auth_token").toString().toStdString()).status,
        200);
}

TEST_F(Accounts, RefusesTakenAndInvalidNamesAndWrongPasscodes) {
    // The BOB case needs this account: names match without case, so BOB counts as taken.
    signUp(service, "bob");
    struct Case {
        const char* name;
        const char* passcode;
    };
    // After the taken name come one of digits only, the form an id has in a path, and one with the
    // @ of a mail address. The name carol is never created, so its two cases can only fail on the
    // passcode: 12 is too short, while 1239 is as long as the accepted 1234 and still refused.
    for (const Case& c : {Case{"BOB", "1234"}, Case{"12345", "1234"}, Case{"bo@b", "1234"},
                          Case{"carol", "12"}, Case{"carol", "1239"}}) {
        const Answer a = service.send("POST", std::string("/api/accounts/") + c.name + "/create",
                                      QJsonObject{{"password", c.passcode}, {"email", "c@example.org"}});
        EXPECT_EQ(a.status, 410) << c.name << " " << c.passcode;
    }
    // A wrong passcode and an unknown name get the same status, so a refused sign-in does not tell
    // which of the two was wrong.
    EXPECT_EQ(service.send("POST", "/api/accounts/bob", QJsonObject{{"password", "4321"}}).status, 401);
    EXPECT_EQ(service.send("POST", "/api/accounts/nobody", QJsonObject{{"password", "1234"}}).status, 401);
}

TEST_F(Accounts, NamesMayHoldBlanksQuotesSlashesAndAnyLetters) {
    // "Zoë O'Neil/Жар" as the application encodes it, one path segment; then
    // 25 Cyrillic letters, 50 bytes of UTF-8.
    const std::string zoe = "Zo%EB%20O'Neil%2F%u0416%u0430%u0440";
    // Each letter takes six characters as an escape, so the path segment is 25 * 6 = 150
    // characters long. A length limit applied before decoding would count 150 instead of 25
    // letters.
    std::string cyrillic;
    for (int i = 0; i < 25; ++i) cyrillic += "%u0416";
    for (const std::string& name : {zoe, cyrillic}) {
        const Answer made = service.send("POST", "/api/accounts/" + name + "/create",
                                         QJsonObject{{"password", "1234"}, {"email", "z@example.org"}});
        // Stops here on failure, as the look-up and the sign-in below need the account.
        ASSERT_EQ(made.status, 200) << name << " " << made.body;
        const Answer look = service.get("/api/accounts/" + name);
        EXPECT_TRUE(look.first().value("Exists").toBool()) << name;
        EXPECT_EQ(look.first().value("userName"), made.first().value("userName"));
        EXPECT_EQ(service.send("POST", "/api/accounts/" + name, QJsonObject{{"password", "1234"}}).status,
                  200);
    }
    // The loop only shows that two answers agree with each other. This compares with the intended
    // text: %EB has become one letter, %20 a blank, and %2F a slash that stayed inside the name.
    EXPECT_EQ(service.get("/api/accounts/" + zoe).first().value("userName").toString(),
              QString::fromUtf8("Zo\u00eb O'Neil/\u0416\u0430\u0440"));
}

TEST_F(Accounts, SignInIsThrottledAtTheOwnersOwnPlaceToo) {
    signUp(service, "dave");
    // The ten wrong attempts only use up the allowance, so their answers are not checked. The
    // attempt after them carries the passcode that signUp set by default, so its 401 comes from
    // the throttle, which answers with the same status as a wrong passcode.
    for (int i = 0; i < 10; ++i)
        service.send("POST", "/api/accounts/dave", QJsonObject{{"password", "8765"}});
    // Even the right passcode waits now.
    EXPECT_EQ(service.send("POST", "/api/accounts/dave", QJsonObject{{"password", "1234"}}).status, 401);
}

TEST_F(Accounts, NewPasscodeEndsOtherSignIns) {
    const User erin = signUp(service, "erin");
    const Answer changed = service.send("PUT", erin.path(), QJsonObject{{"password", "5678"}}, erin.token);
    ASSERT_EQ(changed.status, 200);
    // The change ends the token that asked for it as well. The caller has to go on with the one in
    // this answer, or its next request gets 401.
    const std::string fresh = changed.first().value("auth_token").toString().toStdString();
    EXPECT_EQ(service.get(erin.path("lastsync"), erin.token).status, 401);
    EXPECT_EQ(service.get(erin.path("lastsync"), fresh).status, 200);
    EXPECT_EQ(service.send("POST", "/api/accounts/erin", QJsonObject{{"password", "5678"}}).status, 200);
}

TEST_F(Accounts, ANewAccountStartsWithTheApplicationsDefaults) {
    signUp(service, "fay");
    // Read from a sign-in, since the look-up shows only a few of these keys.
    const QJsonObject record =
        service.send("POST", "/api/accounts/fay", QJsonObject{{"password", "1234"}}).first();
    // Locked on sign-in and on idle, not remembered: a missing key would read as false.
    for (const char* on :
         {"alwaysLock", "lockTimeout", "wiggleToken", "foeTokenRingRandom", "dragMomentum", "useMasking",
          "realisticFOW", "mapCenterPin", "mapZoomedIn", "soundsOn", "playerTokenIndicator"})
        EXPECT_EQ(record.value(on), QJsonValue(true)) << on;
    // Compared as QJsonValue and not through toBool(): value() gives Undefined for an absent key,
    // which differs from false, so a default that is left out fails here.
    for (const char* off : {"rememberMe", "mapLockDevice", "readabilityMode", "iaAlert"})
        EXPECT_EQ(record.value(off), QJsonValue(false)) << off;
    // An absent key would give 0 from toInt() and fail as well.
    EXPECT_EQ(record.value("currentVolume").toInt(), 8);
}

TEST_F(Accounts, OptionsAreKeptAndUnknownKeysDropped) {
    const User f = signUp(service, "frank");
    // The unknown key does not make the request fail: the answer is 200 and the two known options
    // are stored.
    EXPECT_EQ(service
                  .send("PUT", f.path(),
                        QJsonObject{{"mapSort", "alpha"}, {"soundsOn", false}, {"evil", "x"}}, f.token)
                  .status,
              200);
    // A new sign-in shows what was stored, where the answer to the PUT might only echo the
    // request.
    const QJsonObject record =
        service.send("POST", "/api/accounts/frank", QJsonObject{{"password", "1234"}}).first();
    EXPECT_EQ(record.value("mapSort").toString(), "alpha");
    // New accounts start with soundsOn true, so false here comes from the PUT.
    EXPECT_FALSE(record.value("soundsOn").toBool());
    EXPECT_FALSE(record.contains("evil"));
}

TEST_F(Accounts, RecoveryMailsAPasscodeThatReplacesTheOldOnceUsed) {
    signUp(service, "gina");
    EXPECT_EQ(service.send("POST", "/api/accounts/nobody/forgot", QJsonValue()).status, 404);
    // The account is named by its mail address here; the recovery test further down names it by
    // user name. Both are accepted.
    ASSERT_EQ(service.send("POST", "/api/accounts/gina@example.org/forgot", QJsonValue()).status, 200);
    // Without a mail server the mail waits in the outbox, readable by the owner only.
    std::string mail;
    // The outbox may hold other mail, so the recovery mail is picked by its wording, while the
    // permission check covers every entry.
    for (const auto& e : std::filesystem::directory_iterator(service.dataDir() + "/outbox")) {
        const auto perms = std::filesystem::status(e.path()).permissions();
        EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                  std::filesystem::perms::none);
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find("new passcode is") != std::string::npos) mail = text;
    }
    ASSERT_FALSE(mail.empty());
    // The phrase with its closing blank is 16 characters long and the code is the six after it: if
    // the phrase starts at 40, the code is at 56 to 61.
    const std::string code = mail.substr(mail.find("new passcode is ") + 16, 6);
    // The order of these three sign-ins matters. The old passcode still works while the mailed one
    // is unused, so a stranger asking for recovery does not shut the owner out; the first sign-in
    // with the mailed one ends the old.
    EXPECT_EQ(service.send("POST", "/api/accounts/gina", QJsonObject{{"password", "1234"}}).status, 200);
    EXPECT_EQ(
        service.send("POST", "/api/accounts/gina", QJsonObject{{"password", QString::fromStdString(code)}})
            .status,
        200);
    EXPECT_EQ(service.send("POST", "/api/accounts/gina", QJsonObject{{"password", "1234"}}).status, 401);
}

namespace {

// Counts the recovery mails of all accounts since the service started, so callers compare running
// totals.
int recoveryMails(const ServiceProcess& service) {
    int mails = 0;
    for (const auto& e : std::filesystem::directory_iterator(service.dataDir() + "/outbox")) {
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // The comparison adds 1 for a recovery mail and 0 for other mail.
        mails += text.find("new passcode is") != std::string::npos;
    }
    return mails;
}

}  // namespace

TEST_F(Accounts, RecoveryBeyondItsLimitSendsNothingButSaysNoLessThanBefore) {
    // The page words a refusal as "no such account": beyond the limit the
    // answer is the same as within it, and only the mail stays away.
    signUp(service, "lena");
    // Four requests for one account leave three mails: the fourth is answered 200 like the others
    // and writes nothing.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(service.send("POST", "/api/accounts/lena/forgot", QJsonValue()).status, 200) << i;
    EXPECT_EQ(recoveryMails(service), 3);

    // Ten from one address an hour, whichever the accounts.
    for (int i = 0; i < 11; ++i) {
        const std::string name = "mia" + std::string(1, char('a' + i));
        signUp(service, name);
        EXPECT_EQ(service.call({"POST", "/api/accounts/" + name + "/forgot", {}, {}, {}, "127.0.0.5"}).status,
                  200);
    }
    // 3 mails for lena and 10 of the 11 from the second address.
    EXPECT_EQ(recoveryMails(service), 13);
}

TEST_F(Accounts, DeletionRemovesEverythingAndNeverReusesTheId) {
    const User h = signUp(service, "hana");
    // Gives the account something to leave behind; without a map, the empty list at the end would
    // prove nothing.
    service.send("POST", h.path("maps"), QJsonObject{{"mapId", "1"}, {"mapName", "Keep"}}, h.token);
    ASSERT_EQ(service.send("DELETE", h.path(), QJsonValue(), h.token).status, 200);
    EXPECT_FALSE(service.get("/api/accounts/hana").first().value("Exists").toBool());
    EXPECT_EQ(service.get(h.path("maps"), h.token).status, 401);
    const User again = signUp(service, "hana");
    // The same name gets a higher id, so a path kept from before the deletion cannot lead into the
    // new account.
    EXPECT_GT(again.id, h.id);
    EXPECT_EQ(service.get(again.path("maps"), again.token).first().value("ids").toArray().size(), 0);
}

TEST_F(Accounts, AnExpiredTokenIsToldApartFromAWrongOne) {
    const User ivy = signUp(service, "ivy");
    {
        // Age the token in place, as months of play would.
        vellane::service::Database db(service.dataDir() + "/vellane.db");
        vellane::service::Database::Transaction tx(db);
        // Any expiry this small is long past. The change must be committed before the service's
        // own connection can see it, and the block closes this one before the next request.
        tx.exec("UPDATE auth_tokens SET expires = 1 WHERE account = ?", ivy.id);
        tx.commit();
    }
    // 498 means the token was known but has run out, 401 that it is not known at all, so a client
    // can tell when a new sign-in will help.
    EXPECT_EQ(service.get(ivy.path("lastsync"), ivy.token).status, 498);
    EXPECT_EQ(service.get(ivy.path("lastsync"), "0123").status, 401);
    const Answer renewed = service.send("POST", "/api/accounts/ivy", QJsonObject{{"password", "1234"}});
    EXPECT_EQ(service.get(ivy.path("lastsync"), renewed.first().value("auth_token").toString().toStdString())
                  .status,
              200);
}

TEST_F(Accounts, ALockedAccountOpensNothingAndIsToldSoOnlyWithItsPasscode) {
    const User jo = signUp(service, "jo");
    {
        vellane::service::Database db(service.dataDir() + "/vellane.db");
        vellane::service::Database::Transaction tx(db);
        // Set directly in the database while the service runs, so the checks below also show that
        // a lock takes effect without a restart.
        tx.exec("UPDATE accounts SET locked = 1 WHERE id = ?", jo.id);
        tx.commit();
    }
    // A token issued before the lock stops working too.
    EXPECT_EQ(service.get(jo.path("lastsync"), jo.token).status, 401);
    // The right passcode is accepted, to say that the maker locked it, and opens nothing.
    const Answer right = service.send("POST", "/api/accounts/jo", QJsonObject{{"password", "1234"}});
    EXPECT_EQ(right.status, 200);
    EXPECT_TRUE(right.first().value("locked").toBool());
    // Status 200 alone does not mean signed in: for a locked account a client has to look for the
    // token or the locked key.
    EXPECT_FALSE(right.first().contains("auth_token"));
    // A wrong passcode gets the plain 401 and the look-up leaves the key out, so neither gives the
    // lock away.
    EXPECT_EQ(service.send("POST", "/api/accounts/jo", QJsonObject{{"password", "4321"}}).status, 401);
    EXPECT_FALSE(service.get("/api/accounts/jo").first().contains("locked"));
}

TEST_F(Accounts, ALookUpGivesWhatTheSignInNeedsAndNoMore) {
    const User kim = signUp(service, "kim");
    // Stores an option that the look-up must then keep to itself.
    service.send("PUT", kim.path(), QJsonObject{{"mapSort", "alpha"}}, kim.token);
    const QStringList shown = service.get("/api/accounts/kim").first().keys();
    // Compared as whole sets, so a key added to the look-up fails the test just as a missing one
    // does, and their order does not matter.
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()),
              (QSet<QString>{"Exists", "ID", "userName", "SessID", "alwaysLock", "rememberMe",
                             "readabilityMode", "soundsOn", "currentVolume"}));
    // The rest comes with the passcode.
    const QJsonObject accepted =
        service.send("POST", "/api/accounts/kim", QJsonObject{{"password", "1234"}}).first();
    for (const char* key : {"mapSort", "lockTimeout", "newUser", "lastLogon", "locked", "EmailAddress"})
        EXPECT_TRUE(accepted.contains(key)) << key;
    EXPECT_EQ(accepted.value("mapSort").toString(), "alpha");

    // A walk of ids names nobody.
    for (std::int64_t id = 0; id <= kim.id + 1; ++id) {
        // Covers 0, every id up to kim's own and one beyond. Sign-up refuses names of digits only,
        // so a number in this place cannot be someone's name either.
        const Answer walk = service.get("/api/accounts/" + std::to_string(id));
        EXPECT_FALSE(walk.first().value("Exists").toBool()) << id;
        EXPECT_EQ(walk.body.find("kim"), std::string::npos) << id;
    }
}
