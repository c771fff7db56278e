/*
 * Runs the REST client against a scripted HTTP server on real sockets, with its timers on a clock
 * that the tests move by hand and a user interface that records what it is asked to show. A
 * request passes a gate that limits how many are in flight, and its method and status then decide
 * between the callbacks, a lock, a message, a token renewal or another try. Two kinds of time are
 * at work: a test pumps the event loop until the network part is done, then advances the clock to
 * fire the timers. Advancing too early would pass over a timer that is not yet set.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimer>

#include "net/rest_support.h"
#include "platform/stage/Clock.h"
#include "platform/stage/UncaughtErrors.h"

namespace vellane::net::testing {
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

class Rest : public RestFixture {};

// A GET's success callback means "answered", not "worked": even a 500 arrives there, so callers
// have to look at the status themselves.
TEST_F(Rest, AGetHearsEveryAnswerWhateverItsStatus) {
    for (int status : {200, 404, 500, 498}) {
        // The handler refers to the loop's `status`, which is sound because each round waits for
        // its answer before the next begins.
        answer = [&](const ReceivedRequest&) { return httpResponse(status, "[1]"); };
        Heard heard;
        rest.restAPI({.page = "tiles/all", .success = heard.success(), .fail = heard.fail()});
        until([&] { return !heard.log.empty(); });
        EXPECT_EQ(heard.log, Log{"success " + std::to_string(status) + " [1]"});
    }
    EXPECT_EQ(ui.locks, 0);
}

// The one status here that runs both callbacks of a GET. The order counts: `fail` comes first,
// then `success` with the same answer.
TEST_F(Rest, AGetAnswered401FailsFirstAndThenHearsTheAnswer) {
    answer = [](const ReceivedRequest&) { return httpResponse(401, "no"); };
    Heard heard;
    rest.restAPI({.page = "accounts/1", .success = heard.success(), .fail = heard.fail()});
    until([&] { return heard.log.size() == 2; });
    EXPECT_EQ(heard.log, (Log{"fail 401", "success 401 no"}));
    EXPECT_EQ(ui.locks, 0);
}

// A 503 is handed over like any other answer and the request is repeated as well, so the success
// callback of a single call runs twice and has to bear that.
TEST_F(Rest, ABusyAnswerIsHeardAndSentAgainTenSecondsLater) {
    int calls = 0;
    answer = [&](const ReceivedRequest&) { return httpResponse(++calls == 1 ? 503 : 200, "x"); };
    Heard heard;
    rest.restAPI({.page = "games", .success = heard.success()});
    until([&] { return heard.log.size() == 1; });
    // Together with the 1 ms below this makes exactly 10000 ms, which pins down the delay from
    // both sides.
    clock.advance(9999ms);
    settle();
    EXPECT_EQ(server.count(), 1u);
    clock.advance(1ms);
    until([&] { return heard.log.size() == 2; });
    EXPECT_EQ(heard.log, (Log{"success 503 x", "success 200 x"}));
}

// `heard` is the complete list of callbacks expected; an empty one means that neither runs, so the
// caller is told nothing.
struct ChangeCase {
    Method method;
    int status;
    Log heard;
    bool locks;
};

// 201 and 202 succeed, 404 and 410 only fail, 401 fails and locks, and 500, 498 and 400 lock
// without a callback. The server's "ignored" never shows up: the logged text ends in a blank where
// the body would stand. 498 locks here, whereas the renewal test below supplies credentials and
// sees the change repeated.
TEST_F(Rest, AChangeWithoutResponseIsSettledByItsStatus) {
    const std::vector<ChangeCase> cases{
        {Post, 201, {"success 201 "}, false},
        {Put, 202, {"success 202 "}, false},
        {Post, 500, {}, true},
        {Put, 404, {"fail 404"}, false},
        {Post, 410, {"fail 410"}, false},
        {Delete, 401, {"fail 401"}, true},
        {Post, 498, {}, true},
        {Put, 400, {}, true},
    };
    for (const ChangeCase& c : cases) {
        // A lock left over from the case before would keep the next one from being counted.
        ui.locked = false;
        ui.locks = 0;
        answer = [&](const ReceivedRequest&) { return httpResponse(c.status, "ignored"); };
        Heard heard;
        const std::size_t before = server.count();
        rest.restAPI({.method = c.method,
                      .page = "accounts/1/maps",
                      .success = heard.success(),
                      .fail = heard.fail()});
        // Waits for the request and not for a callback, since several of the cases never call one.
        until([&] { return server.count() > before; });
        settle();
        EXPECT_EQ(heard.log, c.heard) << c.status;
        EXPECT_EQ(ui.locks, c.locks ? 1 : 0) << c.status;
    }
}

// The failure is still reported; only the second lock is left out.
TEST_F(Rest, ARefusalWhileLockedDoesNotStackASecondLock) {
    ui.locked = true;
    answer = [](const ReceivedRequest&) { return httpResponse(401); };
    Heard heard;
    rest.restAPI(
        {.method = Post, .page = "accounts/alice", .success = heard.success(), .fail = heard.fail()});
    until([&] { return !heard.log.empty(); });
    EXPECT_EQ(heard.log, Log{"fail 401"});
    EXPECT_EQ(ui.locks, 0);
}

// Both callbacks can run for one change: `fail` gets the answer's own status, 200, with the
// error's text, after `success` has already done part of its work.
TEST_F(Rest, AnErrorInAChangesSuccessCallbackReachesItsFailureCallback) {
    answer = [](const ReceivedRequest&) { return httpResponse(200); };
    Heard heard;
    rest.restAPI({.method = Put,
                  .page = "accounts/1/maps",
                  .success = [](const RestReply&) { throw std::runtime_error("row missing"); },
                  .fail = heard.fail()});
    until([&] { return !heard.log.empty(); });
    EXPECT_EQ(heard.log, Log{"fail 200 error row missing"});
}

// Like ChangeCase, with the error overlay added, which changes that ask for a response can raise.
struct ResponseCase {
    int status;
    Log heard;
    bool locks;
    bool errorOverlay;
};

// With `withResponse` the same statuses are settled differently. 200 and 302 hand over the body,
// 410 fails without it and raises the error overlay, 404 raises the overlay alone and 500 only
// locks. 202, a success without `withResponse`, does nothing at all here.
TEST_F(Rest, AChangeWithResponseHearsStatusAndBody) {
    const std::vector<ResponseCase> cases{
        {200, {"success 200 {\"id\":7}"}, false, false},
        {302, {"fail 302 {\"id\":7}"}, false, false},
        {410, {"fail 410"}, false, true},
        {404, {}, false, true},
        {500, {}, true, false},
        {202, {}, false, false},
    };
    for (const ResponseCase& c : cases) {
        // A new record for each case, so locks and overlays are counted from zero.
        ui = Ui{};
        rest.hooks() = ui.hooks();
        answer = [&](const ReceivedRequest&) { return httpResponse(c.status, R"({"id":7})"); };
        Heard heard;
        const std::size_t before = server.count();
        rest.restAPI({.method = Post,
                      .page = "accounts/1/tokens",
                      .success = heard.success(),
                      .fail = heard.fail(),
                      .withResponse = true});
        until([&] { return server.count() > before; });
        settle();
        EXPECT_EQ(heard.log, c.heard) << c.status;
        EXPECT_EQ(ui.locks, c.locks ? 1 : 0) << c.status;
        EXPECT_EQ(ui.errorOverlays.size(), c.errorOverlay ? 1u : 0u) << c.status;
    }
    EXPECT_EQ(ui.errorOverlays.size(), 0u);
}

// Three requests make up one change: the PUT is answered 498, a POST to the account fetches a new
// token, and the PUT goes again with it. The caller hears the last answer only.
TEST_F(Rest, AnExpiredTokenIsRenewedWithTheKeptPasscodeAndTheChangeRepeatedOnce) {
    // The slash in the name shows that it is escaped as a single path segment, al%2Fice.
    ui.credentials = {"al/ice", "1234"};
    rest.setAuthToken("old");
    int puts = 0;
    answer = [&](const ReceivedRequest& request) {
        // The method is enough to tell the renewal, a POST, from the change, a PUT.
        if (request.method == "POST") return httpResponse(200, R"([{"auth_token":"fresh"}])");
        return httpResponse(++puts == 1 ? 498 : 200);
    };
    Heard heard;
    rest.restAPI(
        {.method = Put, .page = "accounts/1/maps/3", .success = heard.success(), .fail = heard.fail()});
    until([&] { return !heard.log.empty(); });
    ASSERT_EQ(server.count(), 3u);
    const auto& renewal = server.received()[1];
    EXPECT_EQ(renewal.target, "/api/accounts/al%2Fice");
    EXPECT_EQ(renewal.body, R"({"password":"1234"})");
    EXPECT_EQ(server.received()[2].header("Authorization"), "Bearer fresh");
    EXPECT_EQ(heard.log, Log{"success 200 "});
    EXPECT_EQ(rest.authToken(), "fresh");
}

// One first try and five more, a second apart, make six. Neither callback runs in the meantime or
// after the last one, because the user may still choose to try again.
TEST_F(Rest, WithTheConnectionDownAGetGoesOutSixTimesThenAsksForATap) {
    int attempts = 0;
    // Returning a failure from the hook ends the try before it reaches the server.
    http.setHook([&](const io::HttpRequest&) -> std::optional<io::HttpFailure> {
        ++attempts;
        return io::HttpFailure{.message = "down"};
    });
    Heard heard;
    rest.restAPI({.page = "accounts/1/games", .success = heard.success(), .fail = heard.fail()});
    for (int i = 1; i <= 6; ++i) {
        // The count rises when a try starts, so it is not enough by itself. The request must also
        // have left the flight, or the clock would move before the next try is scheduled.
        until([&] { return attempts == i && rest.inFlight() == 0; });
        clock.advance(1000ms);
    }
    settle();
    EXPECT_EQ(attempts, 6);
    ASSERT_EQ(ui.weakMessages.size(), 1u);
    EXPECT_EQ(ui.weakMessages[0],
              "Your connection seems to be weak.\rTap here to try again or elsewhere to cancel.");
    EXPECT_TRUE(heard.log.empty());

    // An empty hook lets requests through to the server again.
    http.setHook({});
    ui.retry();
    EXPECT_EQ(ui.loadingOns.back(), "") << "the tap raises the overlay without a text";
    until([&] { return !heard.log.empty(); });
    EXPECT_EQ(ui.loading, false) << "the repeated request takes the overlay down";
}

// A change heard by its status alone still reads its answer to the end, so
// that the next request finds the connection free instead of opening another.
TEST_F(Rest, RequestsInARowShareOneConnection) {
    // The head goes out at once and the four bytes of "[{}]" 30 ms later. A client that stopped at
    // the status would leave them unread and the connection unfit for reuse.
    server.setHandler([](const ReceivedRequest&, QTcpSocket* socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n");
        socket->flush();
        // Turns null if the socket is deleted before the timer fires.
        const QPointer<QTcpSocket> later(socket);
        QTimer::singleShot(30, socket, [later] {
            if (later) later->write("[{}]");
        });
    });
    Heard heard;
    // Sent together, so they need two connections. The three in the loop and the last GET go one
    // at a time and must find one of those two free: six requests in all.
    rest.restAPI({.method = Put, .page = "accounts/1/maps", .success = heard.success()});
    rest.restAPI({.method = Delete, .page = "accounts/1/maps/2", .success = heard.success()});
    until([&] { return heard.log.size() == 2; });
    settle();
    for (int i = 0; i < 3; ++i) {
        const std::size_t before = heard.log.size();
        rest.restAPI({.method = i == 1 ? Post : Put, .page = "accounts/1/maps", .success = heard.success()});
        until([&] { return heard.log.size() > before; });
        settle();
    }
    rest.restAPI({.page = "accounts/1/maps", .success = heard.success()});
    until([&] { return heard.log.size() == 6; });
    EXPECT_EQ(server.count(), 6u);
    EXPECT_EQ(server.connections(), 2) << "two at once take two; the rest follow on them";
}

// Nothing listens where the service should be.
TEST_F(Rest, AServiceThatIsDownIsTriedSixTimesAndThenTheUserIsAsked) {
    // Listening on port 0 makes the system pick a free port; closing the server again leaves an
    // address where connections are refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QByteArray down = "http://127.0.0.1:" + QByteArray::number(closed.serverPort()) + "/api/";
    closed.close();
    rest.setApiBase(down);
    Heard heard;
    rest.restAPI({.page = "accounts/1/games", .success = heard.success(), .fail = heard.fail()});
    for (int i = 0; i < 6; ++i) {
        // Here the refusal comes from a real socket, so the test waits until the request is over
        // and a timer is pending before it moves the clock.
        until([&] { return rest.inFlight() == 0 && clock.waiting() > 0; });
        settle();
        clock.advance(1000ms);
    }
    until([&] { return !ui.weakMessages.empty(); });
    EXPECT_TRUE(heard.log.empty());
    // The address is changed between the failure and the tap, and the repeated request goes to the
    // new one, so the base is applied per try and not kept with the request.
    rest.setApiBase(server.base() + "api/");
    ui.retry();
    until([&] { return !heard.log.empty(); });
    EXPECT_EQ(heard.log, Log{"success 200 []"});
}

// The six tries need no time on the clock, where a GET waits a second between them.
TEST_F(Rest, AChangeRetriesAtOnceAndTheSignInLockHasItsOwnWords) {
    ui.signingIn = true;
    int attempts = 0;
    http.setHook([&](const io::HttpRequest&) -> std::optional<io::HttpFailure> {
        ++attempts;
        return io::HttpFailure{.message = "down"};
    });
    rest.restAPI({.method = Post, .page = "accounts/alice"});
    until([&] {
        // Advancing by nothing fires the timers that are already due, so a delay of any length
        // would keep this loop from finishing.
        clock.advance(0ms);
        return !ui.weakMessages.empty();
    });
    EXPECT_EQ(attempts, 6);
    EXPECT_EQ(ui.weakMessages[0],
              "It seems as if your request has taken too long.\rCheck your connection and try again.");
}

TEST_F(Rest, TheGateHoldsNineteenInFlightAndReleasesTheOldestFirst) {
    // The sockets are kept without an answer, so each request holds its place until the test
    // writes to it.
    std::vector<QPointer<QTcpSocket>> held;
    server.setHandler([&](const ReceivedRequest&, QTcpSocket* socket) { held.push_back(socket); });
    for (int i = 0; i < 25; ++i) rest.restAPI({.page = "n/" + QString::number(i), .loadingOverlay = false});
    until([&] { return server.count() == 19; });
    settle();
    // Of 25 requests 19 are out and 6 wait.
    EXPECT_EQ(server.count(), 19u);
    EXPECT_EQ(rest.waiting(), 6);

    held[0]->write(httpResponse(200));
    until([&] { return server.count() == 20; });
    // Requests 0 to 18 went out first, so number 19 is the oldest of those waiting and takes the
    // place that the first answer freed.
    EXPECT_EQ(server.received()[19].target, "/api/n/19");

    // More than 100 looks of 10 ms: the waiting requests say so, whatever
    // their own loadingOverlay says, and the overlay goes when they go out.
    clock.advance(1010ms);
    ASSERT_FALSE(ui.loadingOns.empty());
    EXPECT_EQ(ui.loadingOns.back(), shell::connectErrorTexts()[0]);
    held[1]->write(httpResponse(200));
    until([&] { return server.count() == 21; });
    EXPECT_FALSE(ui.loading);
}

// The overlay is due 2500 ms after the request, checked at 2499 and 2500. Two requests are open
// but it is raised once, as the one to the page "error" has no part in it.
TEST_F(Rest, ASlowAnswerRaisesTheOverlayAndItsEndTakesItDown) {
    std::vector<QPointer<QTcpSocket>> held;
    server.setHandler([&](const ReceivedRequest&, QTcpSocket* socket) { held.push_back(socket); });
    Heard heard;
    rest.restAPI({.page = "error", .success = heard.success()});
    rest.restAPI({.page = "games", .success = heard.success()});
    until([&] { return held.size() == 2; });
    clock.advance(2499ms);
    EXPECT_TRUE(ui.loadingOns.empty());
    clock.advance(1ms);
    ASSERT_EQ(ui.loadingOns.size(), 1u) << "the error report never raises it";
    EXPECT_EQ(ui.loadingOns[0], shell::connectErrorTexts()[0]);
    for (auto& socket : held) socket->write(httpResponse(200, "[]"));
    until([&] { return heard.log.size() == 2; });
    EXPECT_FALSE(ui.loading);
}

// The server never answers, so the progress shown comes from the clock alone. Nothing shows at
// 2000 ms, and the first step of 0.01 comes at 2250 ms.
TEST_F(Rest, MapDownloadsShowFakeProgressUnderTheOverlay) {
    server.setHandler([](const ReceivedRequest&, QTcpSocket*) {});
    ui.loading = true;
    rest.restAPI({.page = "accounts/1/maps/2/mapData", .loadingOverlay = false});
    clock.advance(2000ms);
    EXPECT_TRUE(ui.progress.empty());
    clock.advance(250ms);
    ASSERT_EQ(ui.progress.size(), 1u);
    EXPECT_DOUBLE_EQ(ui.progress[0], 0.01);
    // A hundred more steps make 101 reports. The hundredth is 1.00, and the one after it starts
    // over at 0.01.
    clock.advance(250ms * 100);
    EXPECT_DOUBLE_EQ(ui.progress.back(), 0.01) << "after 100 % it starts again";
    ui.loading = false;
    // Time for four more steps, none of which may be reported once the overlay is gone.
    clock.advance(1000ms);
    EXPECT_EQ(ui.progress.size(), 101u) << "it stops with the overlay";
}

// The four requests differ in method, so they can be looked up by it. They go out together, and
// the order in which they arrive is not fixed.
TEST_F(Rest, BuildsEachRequestAsTheServiceExpects) {
    // An empty token still sends the Authorization header, only without a value after "Bearer".
    rest.setAuthToken("");
    rest.restAPI({.page = "version", .query = "version=0.1.0&os=Debian GNU/Linux 12"});
    rest.restAPI({.method = Put,
                  .page = "accounts/7/mapSwath/3",
                  .body = QJsonArray{QJsonObject{{"id", 1}}},
                  .conditional = {{"timestamp", 1735432123456.0},
                                  {"If-Modified-Since", std::int64_t{9007199254740993}}}});
    rest.restAPI(
        {.method = Delete, .page = RestPath("accounts") / "bob smith", .conditional = {{"timestamp", 5}}});
    rest.restAPI({.method = Post,
                  .page = "accounts/bob/create",
                  .body = QJsonObject{{"password", "1357"}, {"email", "b@c.org"}, {"SessID", "s-1"}},
                  .bodyKeyOrder = {"password", "email", "SessID"}});
    until([&] { return server.count() == 4; });
    std::map<QByteArray, ReceivedRequest> byMethod;
    for (const auto& request : server.received()) byMethod[request.method] = request;

    const auto& get = byMethod["GET"];
    // In the query the blanks and the slash are escaped, while = and & keep their meaning as
    // separators.
    EXPECT_EQ(get.target, "/api/version?version=0.1.0&os=Debian%20GNU%2FLinux%2012");
    EXPECT_EQ(get.header("Authorization"), "Bearer");  // "Bearer " with the blank trimmed by the reader
    EXPECT_TRUE(get.hasHeader("Authorization"));

    const auto& put = byMethod["PUT"];
    EXPECT_EQ(put.header("Content-Type"), "application/json");
    EXPECT_EQ(put.body, R"([{"id":1}])");
    // Given as a double, but written as a plain whole number without a point or an exponent.
    EXPECT_EQ(put.header("timestamp"), "1735432123456");
    // This is 2 to the 53rd plus 1, which a double cannot hold. Passing it through one would send
    // a number ending in 992.
    EXPECT_EQ(put.header("If-Modified-Since"), "9007199254740993");

    const auto& del = byMethod["DELETE"];
    EXPECT_EQ(del.target, "/api/accounts/bob%20smith");
    // A change without a body sends the JSON text null, not an empty body.
    EXPECT_EQ(del.body, "null");
    EXPECT_FALSE(del.hasHeader("timestamp")) << "DELETE sends no extra headers";

    // QJsonObject sorts its keys, which would put SessID first; `bodyKeyOrder` is what sets the
    // order on the wire.
    EXPECT_EQ(byMethod["POST"].body, R"({"password":"1357","email":"b@c.org","SessID":"s-1"})")
        << "the keys go in the order that the service reads them";
}

// A scheme that the client cannot use ends the request without any callback or message. The place
// in the gate has to be given back, or each such request would lower the number that can be in
// flight.
TEST_F(Rest, ARequestThatCannotBeMadeIsDroppedAndGivesItsPlaceBack) {
    rest.setApiBase("ftp://nowhere/api/");
    Heard heard;
    rest.restAPI({.page = "games", .success = heard.success(), .fail = heard.fail()});
    settle();
    // Well past the delay between tries, so a scheduled repeat would have run by now.
    clock.advance(10s);
    settle();
    EXPECT_TRUE(heard.log.empty());
    EXPECT_TRUE(ui.weakMessages.empty()) << "nothing to retry";
    EXPECT_EQ(rest.inFlight(), 0);
}

// The escaping matches that of JavaScript's escape(): é becomes %E9, Ж becomes %u0416, and @*_+-./
// stay as they are. Text added with the / operator becomes one segment, so its own slashes turn
// into %2F and a bare ".." into %2E%2E, which keeps it from climbing. A slash already at the end
// of the left side is not doubled.
TEST(RestPathEscaping, KeepsSeparatorsOfWrittenPathsAndMakesTypedTextOneSegment) {
    const std::vector<std::pair<RestPath, QByteArray>> cases{
        {RestPath("accounts/a b"), "accounts/a%20b"},
        {RestPath("accounts/me@mail.example"), "accounts/me@mail.example"},
        {RestPath(QString::fromUtf8("accounts/é")), "accounts/%E9"},
        {RestPath(QString::fromUtf8("accounts/Ж")), "accounts/%u0416"},
        {RestPath("a/*_+-.~!"), "a/*_+-.%7E%21"},
        {RestPath("accounts") / "x/../../admin", "accounts/x%2F..%2F..%2Fadmin"},
        {RestPath("accounts") / "..", "accounts/%2E%2E"},
        {RestPath("accounts/") / "me@mail.example", "accounts/me@mail.example"},
        {RestPath("accounts") / "50%", "accounts/50%25"},
    };
    for (const auto& [path, escaped] : cases) EXPECT_EQ(path.escaped(), escaped) << path.text().toStdString();
}

// Callers can read element 0 in each of these cases. The elements of [3, 4] become two entries, a
// single value becomes a list of one, and an empty array or object is itself the one entry. Text
// that is not JSON gives the "no updates" list, which is distinct from an empty array.
TEST(ParseJson, GivesAListWhateverTheAnswer) {
    const auto two = parseJSON(QByteArray("[3, 4]"));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].toInt(), 4);
    const auto emptyArray = parseJSON(QByteArray("[]"));
    ASSERT_EQ(emptyArray.size(), 1u);
    EXPECT_TRUE(emptyArray[0].isArray());
    const auto emptyObject = parseJSON(QByteArray("{}"));
    ASSERT_EQ(emptyObject.size(), 1u);
    EXPECT_TRUE(emptyObject[0].isObject());
    EXPECT_EQ(parseJSON(QByteArray("7"))[0].toInt(), 7);
    for (const char* nothing : {"", "<html><body>502</body></html>"}) {
        EXPECT_TRUE(isNoUpdates(parseJSON(QByteArray(nothing)))) << nothing;
    }
    EXPECT_FALSE(isNoUpdates(emptyArray));
}

// A client's own policy decides how often and how soon its requests go
// again, and which answers count as busy.
TEST_F(Rest, AClientsRetryPolicyDecidesItsResends) {
    // `attempts` counts the repeats after the first try, so 2 means three tries in all.
    // `busyStatuses` replaces the default list instead of adding to it, so 503 is no longer on it.
    RestClient quick(
        {.apiBase = server.base() + "api/",
         .http = &http,
         .scheduler = &clock,
         .hooks = ui.hooks(),
         .retry = {
             .failure = {.attempts = 2, .delay = 300ms}, .busy = {.delay = 3000ms}, .busyStatuses = {500}}});
    int calls = 0;
    // The first answer, 500, is busy under this policy and brings the second request; that one
    // gets a 503, which must not bring a third.
    answer = [&](const ReceivedRequest&) { return httpResponse(++calls == 1 ? 500 : 503, "x"); };
    Heard heard;
    quick.restAPI({.page = "games", .success = heard.success()});
    until([&] { return heard.log.size() == 1; });
    clock.advance(2999ms);
    settle();
    EXPECT_EQ(server.count(), 1u);
    clock.advance(1ms);
    until([&] { return heard.log.size() == 2; });
    // The default delay after a busy answer, under which the 503 would have been sent again.
    clock.advance(10000ms);
    settle();
    EXPECT_EQ(heard.log, (Log{"success 500 x", "success 503 x"})) << "a 503 is no longer busy";
    EXPECT_EQ(server.count(), 2u);

    int attempts = 0;
    http.setHook([&](const io::HttpRequest&) -> std::optional<io::HttpFailure> {
        ++attempts;
        return io::HttpFailure{.message = "down"};
    });
    quick.restAPI({.page = "accounts/1/games", .success = heard.success()});
    for (int i = 1; i <= 3; ++i) {
        until([&] { return attempts == i && quick.inFlight() == 0; });
        // No message is up after each failed try, the third included: it comes only once the last
        // delay has run out.
        EXPECT_TRUE(ui.weakMessages.empty()) << i;
        clock.advance(300ms);
    }
    settle();
    EXPECT_EQ(attempts, 3) << "the first try and two more";
    EXPECT_EQ(ui.weakMessages.size(), 1u);
}

// Left to its defaults the client runs on the application's clock and hands
// what a callback lets out to the application's uncaught-error hook.
TEST(RestDefaults, FollowTheApplicationsClockAndErrorHook) {
    stage::VirtualClock virtualClock;
    // Installed before the client is built and, being declared earlier, removed after the client
    // is destroyed.
    stage::ScopedClock installed(virtualClock);
    ScriptedHttpServer server;
    std::vector<QPointer<QTcpSocket>> held;
    server.setHandler([&](const ReceivedRequest&, QTcpSocket* socket) { held.push_back(socket); });
    Ui ui;
    // Neither a scheduler nor an HTTP client is given, so the client has to fall back on its own
    // defaults.
    RestClient rest({.apiBase = server.base() + "api/", .hooks = ui.hooks()});
    // With this hook cleared, an error that leaves a callback goes to stage::UncaughtErrors.
    rest.hooks().uncaught = nullptr;
    QString reported;
    stage::Handler listener([&](stage::Event& e) { reported = e.text; });
    stage::UncaughtErrors::instance().addEventListener(stage::EventType::UncaughtError, listener);

    // A GET without a `fail` callback, so the error thrown by `success` has no other place to go.
    rest.restAPI({.page = "games", .success = [](const RestReply&) { throw std::runtime_error("bad row"); }});
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    // The same 2500 ms as in the overlay test, now on the application's clock.
    virtualClock.advance(2500);
    EXPECT_EQ(ui.loadingOns.size(), 1u) << "the overlay timer ran on the virtual clock";
    held[0]->write(httpResponse(200, "[]"));
    ASSERT_TRUE(waitUntil([&] { return !reported.isEmpty(); }));
    EXPECT_TRUE(reported.contains("bad row")) << reported.toStdString();
    // The error hook is shared by the whole process, while the listener and the text it writes to
    // are local to this test.
    stage::UncaughtErrors::instance().removeEventListener(stage::EventType::UncaughtError, listener);
}

}  // namespace
}  // namespace vellane::net::testing
