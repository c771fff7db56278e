/*
 * Drives the REST client, the stream channel and a multipart upload against a running service, so
 * a disagreement about paths, tokens, statuses or stream words shows up as a failing test. Each
 * test gets a new fixture, and with it a new service object, client and lock count. Requests go
 * through a helper that turns the asynchronous callbacks into one returned reply. The stream tests
 * sign up accounts, open the invitee's stream with its own token, and then act as the host through
 * the REST client, whose token is shared state that stays set until the next change.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "net/StreamChannel.h"
#include "net/rest_support.h"
#include "support/RealService.h"
#include "support/TlsProxy.h"

namespace vellane::net::testing {
namespace {

using namespace std::chrono_literals;
using vellane::testing::RealService;

// The client against the real service: what the two must agree on.
class WithService : public ::testing::Test {
protected:
    void SetUp() override {
        // Both checks are fatal, so a test body does not run when the service program is absent or
        // has not come up.
        ASSERT_TRUE(RealService::program()) << "vellane-service is not beside the test programs";
        ASSERT_TRUE(service.ready()) << "the service did not start";
    }

    // One request, waited for; gives what the caller heard.
    RestReply call(RestCall request) {
        std::optional<RestReply> reply;
        std::optional<RestFailure> failure;
        // Both callbacks are replaced, so anything a caller put into success or fail is lost. They
        // write to locals of this function, which is why it waits before it returns.
        request.success = [&](const RestReply& r) { reply = r; };
        request.fail = [&](const RestFailure& f) { failure = f; };
        const int locksBefore = ui.locks;
        EXPECT_TRUE(waitUntil([&] {
            // The condition is evaluated again and again while waiting. The flag lets the first
            // evaluation send the request and keeps later ones from sending it again.
            if (!started) {
                rest.restAPI(request);
                started = true;
            }
            // A new lock also ends the wait, for a request that locks the application without
            // calling either callback. The count is compared with its value before the request, so
            // earlier locks do not end the wait early.
            return reply || failure || ui.locks > locksBefore;
        }));
        started = false;
        // A failure is folded into the same type as a reply, so tests can compare the status
        // without knowing which callback carried it. With neither, the caller gets a default
        // reply.
        if (failure) return {.status = failure->status, .body = failure->body};
        return reply.value_or(RestReply{});
    }

    // A map and a game on it, made by the host, inviting a player by name.
    RestReply hostARaidInviting(qint64 hostId, const QString& hostToken, const QString& player) {
        // The host's token stays in the client after this helper returns, and later requests go
        // out with it.
        rest.setAuthToken(hostToken);
        const QString host = "accounts/" + QString::number(hostId);
        EXPECT_LT(call({.method = Post,
                        .page = host + "/maps",
                        .body = QJsonObject{{"mapId", "1"}, {"mapName", "Hall"}, {"category", 3}}})
                      .status,
                  300);
        return call({.method = Post,
                     .page = host + "/games",
                     .body = QJsonObject{{"gameName", "Raid"},
                                         {"mapId", 1},
                                         {"gameDesc", "d"},
                                         {"invitedPlayers", QJsonArray{player}}},
                     .withResponse = true});
    }

    // A new account: its id and bearer token.
    std::pair<qint64, QString> signUp(const QString& name) {
        const RestReply created =
            call({.method = Post,
                  .page = RestPath("accounts") / name / "create",
                  .body = QJsonObject{{"password", "1234"}, {"email", name + "@example.net"}},
                  .withResponse = true});
        // The service answers with a list, and the new account is its first record. The token is
        // only handed back; a caller who wants to act as this account must pass it to setAuthToken
        // or to a stream.
        const QJsonObject record = parseJSON(created).front().toObject();
        return {record.value("ID").toInteger(), record.value("auth_token").toString()};
    }

    // The order of these members matters. The client's base address is read from the service while
    // the fixture is being built, and the client points to http and ui, so all three must be
    // declared before it and are destroyed after it.
    RealService service;
    io::HttpClient http;
    Ui ui;
    RestClient rest{{.apiBase = service.base() + "api/", .http = &http, .hooks = ui.hooks()}};
    bool started = false;
};

TEST_F(WithService, AnAccountNamedInAnyScriptIsCreatedSignedInAndRefusedToOthers) {
    // A name with Cyrillic letters and a space goes out as part of the path and must come back
    // unchanged in the record, so the client's encoding and the service's decoding have to match.
    const QString name = QString::fromUtf8("Жанна Смит");
    const RestReply created = call({.method = Post,
                                    .page = RestPath("accounts") / name / "create",
                                    .body = QJsonObject{{"password", "1234"}, {"email", "zh@example.net"}},
                                    .withResponse = true});
    ASSERT_EQ(created.status, 200) << created.body.toStdString();
    const QJsonObject record = parseJSON(created).front().toObject();
    EXPECT_EQ(record.value("userName").toString(), name) << created.body.toStdString();
    const qint64 id = record.value("ID").toInteger();
    ASSERT_GT(id, 0) << created.body.toStdString();

    // Signing in by the name gives a token that opens the account's own paths.
    const RestReply signedIn = call({.method = Post,
                                     .page = RestPath("accounts") / name,
                                     .body = QJsonObject{{"password", "1234"}},
                                     .withResponse = true});
    ASSERT_EQ(signedIn.status, 200);
    // From here on the client uses the token from signing in, not the one from creation, so the
    // next request proves that signing in alone is enough.
    rest.setAuthToken(parseJSON(signedIn).front().toObject().value("auth_token").toString());
    // The condition carries zero, and a full 200 is expected, not the 304 of an unchanged
    // resource.
    const RestReply sync = call({.page = "accounts/" + QString::number(id) + "/lastsync",
                                 .conditional = {{"If-Modified-Since", std::int64_t{0}}}});
    EXPECT_EQ(sync.status, 200) << sync.body.toStdString();

    // Another token is refused; a refused change fails and locks once.
    rest.setAuthToken("not-a-token");
    const RestReply refused = call(
        {.method = Put, .page = "accounts/" + QString::number(id), .body = QJsonObject{{"soundsOn", false}}});
    EXPECT_EQ(refused.status, 401);
    // The count covers the whole test, so this also shows that creating, signing in and the GET
    // before it did not lock.
    EXPECT_EQ(ui.locks, 1);
}

TEST_F(WithService, AnErrorStatusOfAGetIsAnAnswer) {
    // No token has been set in this test, and the expected answer is 401, not 404.
    const RestReply missing = call({.page = "accounts/999999/mapData/1"});
    EXPECT_EQ(missing.status, 401);
    EXPECT_EQ(ui.locks, 0) << "a GET never locks";
}

TEST_F(WithService, FiftyRequestsAtOnceAllFinish) {
    int answered = 0;
    for (int i = 0; i < 50; ++i) {
        // Unknown names are enough here, because their answers also arrive through success. A
        // request that ended in a failure would not be counted, and the wait below would run out.
        rest.restAPI({.page = RestPath("accounts") / ("nobody" + QString::number(i)),
                      .success = [&](const RestReply&) { ++answered; },
                      .loadingOverlay = false});
    }
    // With none answered yet, a limit of 19 in flight leaves at least 31 of the 50 waiting in the
    // client.
    EXPECT_LE(rest.inFlight(), 19);
    ASSERT_TRUE(waitUntil([&] { return answered == 50; }, 20s)) << answered << " of 50";
    // Both counts must return to zero; a finished request that kept its place would leave less
    // room for later ones.
    EXPECT_EQ(rest.inFlight(), 0);
    EXPECT_EQ(rest.waiting(), 0);
}

TEST_F(WithService, AnInvitationWakesTheInviteesStream) {
    const auto [hostId, hostToken] = signUp("host");
    const auto [playerId, playerToken] = signUp("player");
    ASSERT_GT(playerId, 0);
    std::vector<std::string> woke;
    // The lambda holds its own copy of the token, which the stream asks for when it opens.
    StreamChannel stream({.http = &http, .authToken = [token = playerToken] { return token; }});
    // All three signals are recorded, although one is expected, so that a wrong wake shows up in
    // the comparison at the end.
    stream.chatSaid.connect([&] { woke.push_back("chat"); });
    stream.gameDataSaid.connect([&] { woke.push_back("gameData"); });
    stream.inviteStatusSaid.connect([&] { woke.push_back("inviteStatus"); });
    stream.checkSyncChannel(stream.addressFor(service.base() + "stream/", playerId));
    // Gives the stream time to connect before the invitation is made, since the test is about
    // waking a stream that is already listening.
    vellane::testing::spin(300ms);

    const RestReply game = hostARaidInviting(hostId, hostToken, "player");
    ASSERT_EQ(game.status, 201) << game.body.toStdString();
    EXPECT_TRUE(waitUntil([&] { return !woke.empty(); }, 3s));
    EXPECT_EQ(woke, std::vector<std::string>{"inviteStatus"});
}

// Over the internet, behind nginx with TLS as the README sets it up: the
// requests of a session, at once and in a row, and the stream share one
// connection, and the stream's words still pass at once.
TEST_F(WithService, ThroughATlsProxyEverythingSharesOneConnection) {
    vellane::testing::TlsProxy proxy(service.port());
    ASSERT_TRUE(proxy.ready()) << "nginx did not start";
    const QByteArray oldTrust = qgetenv("SSL_CERT_FILE");
    // OpenSSL takes its trusted certificates from the file named here. It is set before the first
    // request through the proxy, because the handshake has to accept the proxy's own certificate.
    qputenv("SSL_CERT_FILE", proxy.certificate().toUtf8());
    rest.setApiBase(proxy.base() + "api/");

    const auto [hostId, hostToken] = signUp("host");
    const auto [playerId, playerToken] = signUp("player");
    ASSERT_GT(playerId, 0);
    std::vector<std::string> woke;
    StreamChannel stream({.http = &http, .authToken = [token = playerToken] { return token; }});
    stream.inviteStatusSaid.connect([&] { woke.push_back("inviteStatus"); });
    stream.checkSyncChannel(stream.addressFor(proxy.base() + "stream/", playerId));
    int answered = 0;
    // Nineteen is the in-flight limit checked in the test with fifty requests, so the look-ups may
    // all run at the same time, next to the open stream.
    for (int i = 0; i < 19; ++i) {
        rest.restAPI({.page = RestPath("accounts") / ("nobody" + QString::number(i)),
                      .success = [&](const RestReply&) { ++answered; },
                      .loadingOverlay = false});
    }
    ASSERT_TRUE(waitUntil([&] { return answered == 19; }, 10s));

    const RestReply game = hostARaidInviting(hostId, hostToken, "player");
    EXPECT_EQ(game.status, 201) << game.body.toStdString();
    EXPECT_TRUE(waitUntil([&] { return !woke.empty(); }, 3s));
    EXPECT_EQ(woke, std::vector<std::string>{"inviteStatus"});

    const auto logged = proxy.log();
    // nginx logs a request when it ends, so the stream would become the 24th entry only after
    // closing.
    EXPECT_EQ(logged.size(), 23u) << "two sign-ups, 19 look-ups, a map and a game; the stream is still open";
    EXPECT_EQ(proxy.connectionsSince(0), 1u);
    // HTTP/2 carries overlapping requests on one connection. Under HTTP/1.1 the open stream would
    // occupy a connection by itself and the look-ups would need others.
    for (const auto& line : logged) EXPECT_EQ(line.protocol, "HTTP/2.0") << line.target.toStdString();
    qputenv("SSL_CERT_FILE", oldTrust);
}

TEST_F(WithService, TakesAFileAsAMultipartUpload) {
    const auto [id, token] = signUp("uploader");
    QTemporaryDir dir;
    QFile file(dir.filePath(QString::number(id) + ".db"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length of 16 keeps the closing null byte of the SQLite header, which a
    // constructor without a length would drop. With the filler the file has 4016 bytes.
    file.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4000, 'x'));
    // Closing writes out what QFile still buffers, so the upload reads the complete file.
    file.close();
    const QByteArray url = service.base() + "upload?accountName=" + QByteArray::number(id);
    std::optional<int> status;
    auto upload = [&](const QString& bearer) {
        // Without the reset, the second upload's wait would end at once on the first one's status.
        status.reset();
        auto call = http.upload({.url = url, .headers = {{"Authorization", "Bearer " + bearer.toUtf8()}}},
                                {.field = "db", .filePath = file.fileName()},
                                {.finished = [&](int s, const QByteArray&) { status = s; },
                                 .failed = [&](const io::HttpFailure& f) { status = -f.status; }});
        EXPECT_TRUE(waitUntil([&] { return status.has_value(); }));
        return status.value_or(0);
    };
    EXPECT_LT(upload(token), 300);
    EXPECT_EQ(upload("someone-else"), 401);
}

TEST_F(WithService, TheStreamsHeartbeatKeepsShortSyncOff) {
    const auto [id, token] = signUp("beat");
    // Only the channel's timers follow this clock; the service sends its beats in real time.
    io::ManualScheduler clock;
    std::vector<std::string> woke;
    StreamChannel stream({.http = &http, .scheduler = &clock, .authToken = [t = token] { return t; }});
    stream.chatSaid.connect([&] { woke.push_back("chat"); });
    stream.gameDataSaid.connect([&] { woke.push_back("gameData"); });
    stream.inviteStatusSaid.connect([&] { woke.push_back("inviteStatus"); });
    stream.checkSyncChannel(stream.addressFor(service.base() + "stream/", id));
    // A young stream hears "Sync" every second: five of them within the
    // probe's ten seconds keep the full stream. The beats keep the service's
    // own pace, so the fifth may come a second after opening and four later.
    vellane::testing::spin(6500ms);
    // The probe falls due only now, after 6.5 real seconds. Even if the first beat took a full
    // second, the fifth came at about five seconds and has been counted.
    clock.advance(StreamChannel::kProbe);
    EXPECT_FALSE(stream.shortSync());
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(stream.address(), service.base() + "stream/?accountName=" + QByteArray::number(id));
    EXPECT_TRUE(woke.empty()) << "\"Sync\" wakes nothing";
}

}  // namespace
}  // namespace vellane::net::testing
