// Strangers who guess passcodes, from one address or many, straight or
// through the proxy in front: the owner still signs in, and the guessers
// cannot tell a throttled answer from a wrong one.

#include <gtest/gtest.h>

#include <signal.h>

#include <functional>

#include "ServiceHarness.h"

using namespace servicetest;

namespace {

QJsonObject passcode(const char* code) {
    return QJsonObject{{"password", code}};
}

std::string body(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

Answer signIn(const ServiceProcess& service, const std::string& name, const char* code,
              const std::string& from, std::map<std::string, std::string> headers = {}) {
    headers["Content-Type"] = "application/json";
    return service.call({"POST", "/api/accounts/" + name, body(passcode(code)), {}, headers, from});
}

Answer signUpFrom(const ServiceProcess& service, const std::string& name, const std::string& from,
                  std::map<std::string, std::string> headers = {}) {
    headers["Content-Type"] = "application/json";
    return service.call(
        {"POST",
         "/api/accounts/" + name + "/create",
         body(QJsonObject{{"password", "1357"}, {"email", QString::fromStdString(name) + "@example.org"}}),
         {},
         headers,
         from});
}

std::string loopback(int n) {
    return "127.0.0." + std::to_string(n);
}

// Sixty wrong guesses from thirty addresses, two each: far beyond any allowance.
void guessFromMany(const std::function<Answer(int, const char*)>& guess) {
    for (int i = 0; i < 60; ++i) EXPECT_EQ(guess(40 + i / 2, i % 2 ? "8765" : "2468").status, 401);
}

}  // namespace

TEST(Strangers, GuessesFromElsewhereNeverLockTheOwnerOut) {
    ServiceProcess service;
    ASSERT_EQ(signUpFrom(service, "olga", loopback(2)).status, 200);
    ASSERT_EQ(signIn(service, "olga", "1357", loopback(3)).status, 200);  // her phone
    guessFromMany([&](int n, const char* code) { return signIn(service, "olga", code, loopback(n)); });
    // Where she has signed in before, her passcode works; a new place waits like any stranger.
    EXPECT_EQ(signIn(service, "olga", "1357", loopback(2)).status, 200);
    EXPECT_EQ(signIn(service, "olga", "1357", loopback(3)).status, 200);
    EXPECT_EQ(signIn(service, "olga", "1357", loopback(200)).status, 401);
}

TEST(Strangers, ManyAddressesShareOneAllowanceAnsweredAsAWrongPasscode) {
    ServiceProcess service;
    ASSERT_EQ(signUpFrom(service, "pavel", loopback(2)).status, 200);
    const Answer wrong = signIn(service, "pavel", "8765", loopback(10));
    ASSERT_EQ(wrong.status, 401);
    // One guess from each of many addresses runs out as surely as many from one.
    for (int n = 11; n < 30; ++n) signIn(service, "pavel", "8765", loopback(n));
    const Answer throttled = signIn(service, "pavel", "1357", loopback(31));
    EXPECT_EQ(throttled.status, wrong.status);
    EXPECT_EQ(throttled.body, wrong.body);
    EXPECT_EQ(throttled.headers.at("content-type"), wrong.headers.at("content-type"));

    // Nor does a restart give the strangers their tries back.
    service.kill(SIGTERM);
    service.start();
    EXPECT_EQ(signIn(service, "pavel", "1357", loopback(32)).body, wrong.body);
    EXPECT_EQ(signIn(service, "pavel", "1357", loopback(2)).status, 200);
}

TEST(Strangers, BehindTheTrustedProxyTheForwardedAddressIsTheCaller) {
    // The harness calls from 127.0.0.1, the proxy's address here.
    ServiceProcess service({"--trusted-proxy", "127.0.0.1"});
    auto via = [](const std::string& address) {
        return std::map<std::string, std::string>{{"X-Forwarded-For", address}};
    };
    ASSERT_EQ(signUpFrom(service, "quinn", {}, via("203.0.113.7")).status, 200);
    guessFromMany([&](int n, const char* code) {
        return signIn(service, "quinn", code, {}, via("198.51.100." + std::to_string(n)));
    });
    EXPECT_EQ(signIn(service, "quinn", "1357", {}, via("203.0.113.7")).status, 200);

    // A caller that writes the owner's address into the header itself is
    // believed neither directly nor through the proxy, which appends what it saw.
    EXPECT_EQ(signIn(service, "quinn", "1357", loopback(9), via("203.0.113.7")).status, 401);
    EXPECT_EQ(signIn(service, "quinn", "1357", {}, via("203.0.113.7, 198.51.100.99")).status, 401);
}

TEST(Strangers, NewAccountsAreCountedPerCallerBehindTheProxy) {
    ServiceProcess service({"--trusted-proxy", "127.0.0.1"});
    auto via = [](const std::string& address) {
        return std::map<std::string, std::string>{{"X-Forwarded-For", address}};
    };
    // A busy evening: one account each from many players.
    for (int n = 1; n <= 22; ++n)
        EXPECT_EQ(signUpFrom(service, "player" + std::string(1, char('a' + n)), {},
                             via("192.0.2." + std::to_string(n)))
                      .status,
                  200)
            << n;
    // One caller making account after account is stopped.
    int refused = 0;
    for (int n = 1; n <= 22; ++n)
        refused +=
            signUpFrom(service, "maker" + std::string(1, char('a' + n)), {}, via("192.0.2.200")).status ==
            410;
    EXPECT_EQ(refused, 2);
}
