/*
 * Drives HttpClient over real loopback connections and checks both what reaches the server and
 * which events come back. In most tests a ScriptedHttpServer answers from a handler, the request's
 * callbacks write into an Outcome, and waitUntil waits until that outcome has ended; then the
 * outcome and the server's record are compared. The callbacks refer to local variables, so those
 * are declared before the call and outlive it. Proxy and certificate tests change environment
 * variables of the whole process, which ScopedEnv puts back at the end of the scope.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

#include "platform/io/Http.h"
#include "support/ScriptedHttpServer.h"

namespace vellane::io {
namespace {

using namespace std::chrono_literals;
using testing::httpChunk;
using testing::httpResponse;
using testing::ScriptedHttpServer;
using testing::waitUntil;

// What one request reported, in order.
struct Outcome {
    // Keeps the order of the events, which the separate fields below cannot show. A broken body,
    // for example, must read "status 200" and then "failed".
    std::vector<QByteArray> events;
    // Stays -1 until the finished event. The status event goes into events alone, so this field
    // does not show that a status line has arrived.
    int status = -1;
    QByteArray body;
    std::optional<HttpFailure> failure;
    // Set by finished and by failed alike, so a test can wait for the end without knowing which of
    // the two will come.
    bool ended = false;

    // The callbacks capture this, so the Outcome must stay at its address until the request has
    // ended or been aborted. No chunk callback is set; streams are tested with callbacks of their
    // own.
    HttpEvents events_() {
        return {
            .status = [this](int s) { events.push_back("status " + QByteArray::number(s)); },
            .finished =
                [this](int s, const QByteArray& b) {
                    events.push_back("finished");
                    status = s;
                    body = b;
                    ended = true;
                },
            .failed =
                [this](const HttpFailure& f) {
                    events.push_back("failed");
                    failure = f;
                    ended = true;
                },
        };
    }
};

// What a request makes of a server that writes `raw` and closes.
Outcome answeredWithAndClosed(const QByteArray& raw) {
    ScriptedHttpServer server;
    // The handler runs later, from the event loop, and holds its own copy of raw.
    server.setHandler([raw](const auto&, QTcpSocket* socket) {
        socket->write(raw);
        socket->flush();
        // disconnectFromHost() closes once the pending bytes are written, so the client gets the
        // whole of raw before the connection ends.
        socket->disconnectFromHost();
    });
    HttpClient client;
    Outcome outcome;
    auto call = client.send({.url = server.base()}, outcome.events_());
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns an Outcome.
    EXPECT_TRUE(waitUntil([&] { return outcome.ended; })) << "the request never ended";
    return outcome;
}

TEST(Http, ReportsTheStatusBeforeTheBodyHasArrived) {
    ScriptedHttpServer server;
    // Lets the test go on writing after the handler has returned. A QPointer turns null if the
    // socket is deleted in the meantime.
    QPointer<QTcpSocket> held;
    server.setHandler([&](const auto&, QTcpSocket* socket) {
        // The head promises five bytes and sends none of them. The client can therefore report the
        // status now but cannot finish until "hello", which is five bytes long, has been written.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
        held = socket;
    });
    HttpClient client;
    Outcome outcome;
    auto call = client.send({.url = server.base() + "slow"}, outcome.events_());
    ASSERT_TRUE(waitUntil([&] { return !outcome.events.empty(); })) << "the status waited for the body";
    EXPECT_EQ(outcome.events.front(), "status 200");
    EXPECT_FALSE(outcome.ended);
    held->write("hello");
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
    EXPECT_EQ(outcome.body, "hello");
}

TEST(Http, ErrorStatusesAndRedirectsAreAnswersNotFailures) {
    for (const auto& [status, extra] : std::vector<std::pair<int, QByteArray>>{
             {404, {}}, {500, {}}, {302, "Location: http://127.0.0.1:1/elsewhere\r\n"}}) {
        ScriptedHttpServer server;
        // The handler refers to this iteration's status and extra. The server that holds it is
        // destroyed at the end of the same iteration.
        server.setHandler(
            [&](const auto&, QTcpSocket* socket) { socket->write(httpResponse(status, "why", extra)); });
        HttpClient client;
        Outcome outcome;
        auto call = client.send({.url = server.base()}, outcome.events_());
        ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
        EXPECT_FALSE(outcome.failure) << status;
        EXPECT_EQ(outcome.status, status);
        EXPECT_EQ(outcome.body, "why");
        EXPECT_EQ(server.count(), 1u) << "a redirect is not followed";
    }
}

TEST(Http, FailuresTellWhetherAStatusCame) {
    // Nothing listens: no status at all.
    {
        QTcpServer closed;
        // Port 0 lets the system choose a free port. Closing the server at once leaves a number on
        // which a connection should be refused.
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        HttpClient client;
        Outcome outcome;
        auto call =
            client.send({.url = "http://127.0.0.1:" + QByteArray::number(port) + "/"}, outcome.events_());
        ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->status, 0);
    }
    // The body breaks off after its status.
    {
        // Three of the ten promised bytes arrive before the connection closes. The status had
        // already been reported by then, so the failure carries 200 instead of 0, and no finished
        // event follows.
        const Outcome outcome = answeredWithAndClosed("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->status, 200);
        EXPECT_EQ(outcome.events, (std::vector<QByteArray>{"status 200", "failed"}));
    }
    // Silence beyond the idle time-out.
    {
        ScriptedHttpServer server;
        // Accepts the request and says nothing, so the 200 ms idle time-out is what must end it.
        // The wait of 3 s leaves room for a slow machine.
        server.setHandler([](const auto&, QTcpSocket*) {});
        HttpClient client;
        Outcome outcome;
        auto call = client.send({.url = server.base(), .idleTimeout = 200ms}, outcome.events_());
        ASSERT_TRUE(waitUntil([&] { return outcome.ended; }, 3s));
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->status, 0);
    }
}

TEST(Http, SendsAnEscapedPathByteForByte) {
    ScriptedHttpServer server;
    HttpClient client;
    Outcome outcome;
    // "%u0416" is not a valid percent escape, so a URL class that normalises its input could
    // rewrite it. The target must come out as it went in, from the slash at the end of the base
    // onwards.
    auto call = client.send({.url = server.base() + "api/accounts/a%u0416%20b@c.d?x=%E9"}, outcome.events_());
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
    ASSERT_EQ(server.count(), 1u);
    EXPECT_EQ(server.received()[0].target, "/api/accounts/a%u0416%20b@c.d?x=%E9");
}

TEST(Http, RequestsInARowShareAConnectionForAsLongAsTheServerKeepsIt) {
    const QByteArray kept = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // The field connections is the number expected after five requests: 1 if they share a
    // connection, 5 if each needs a new one.
    struct Case {
        const char* how;
        std::function<void(QTcpSocket*)> answer;
        int connections;
    };
    const std::vector<Case> cases{
        {"kept open", [&](QTcpSocket* s) { s->write(kept); }, 1},
        {"kept open, chunked",
         [](QTcpSocket* s) {
             // "2", "ok" is a chunk of two bytes, and the chunk of size 0 ends the body. The
             // client can thus tell where the answer stops while the connection stays open for the
             // next request.
             s->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n");
         },
         1},
        {"Connection: close", [](QTcpSocket* s) { s->write(httpResponse(200, "ok")); }, 5},
        {"closed without a word",
         [&](QTcpSocket* s) {
             // The answer itself gives no hint that the connection will close. The client may have
             // kept it for reuse, and must open a new one for the next request instead of
             // reporting a failure.
             s->write(kept);
             s->flush();
             s->disconnectFromHost();
         },
         5},
    };
    for (const Case& c : cases) {
        ScriptedHttpServer server;
        server.setHandler([&](const auto&, QTcpSocket* socket) { c.answer(socket); });
        // One client serves the five requests of a case, since it is the client that can keep a
        // connection. A new one for the next case starts without connections from this one.
        HttpClient client;
        for (int i = 0; i < 5; ++i) {
            Outcome outcome;
            auto call = client.send({.url = server.base() + "n" + QByteArray::number(i)}, outcome.events_());
            // Waiting here keeps the requests from overlapping. Two at once could need two
            // connections, and the count below would no longer measure reuse.
            ASSERT_TRUE(waitUntil([&] { return outcome.ended; })) << c.how;
            EXPECT_FALSE(outcome.failure) << c.how << " " << i;
            EXPECT_EQ(outcome.body, "ok") << c.how;
        }
        EXPECT_EQ(server.count(), 5u) << c.how;
        EXPECT_EQ(server.connections(), c.connections) << c.how;
    }
}

TEST(Http, AnAnswerThatIsNotHttpIsAFailureWithoutAStatus) {
    // The text does not begin with an HTTP status line, so there is no status to report, either as
    // an event or in the failure.
    const Outcome outcome = answeredWithAndClosed("<html>it works</html>\r\n\r\n");
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->status, 0);
    EXPECT_EQ(outcome.events, std::vector<QByteArray>{"failed"});
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // had_ tells a variable that was not set from one that was set to nothing, since qgetenv()
    // returns an empty array for both. The members take the old state before the body overwrites
    // it.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    // Objects in one scope are destroyed in reverse order, so nested changes to the same variable
    // would also be undone correctly.
    ~ScopedEnv() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    // Holds the pointer and no copy, so the name must outlive the object. The callers pass string
    // literals.
    const char* name_;
    QByteArray old_;
    bool had_;
};

TEST(Http, GoesThroughTheProxyThatTheEnvironmentNames) {
    ScriptedHttpServer proxy;
    // Set before the client is created, so the value is in place whether the client reads it on
    // construction or on sending.
    const ScopedEnv via("http_proxy", proxy.base());
    // Replaces, for this test, a no_proxy value that the test run may have been started with.
    const ScopedEnv none("no_proxy", "");
    HttpClient client;
    Outcome outcome;
    // Names under .invalid are reserved and do not resolve, so an answer can come only by way of
    // the proxy.
    auto call = client.send({.url = "http://vellane.invalid/api/a%u0416?x=1"}, outcome.events_());
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
    EXPECT_FALSE(outcome.failure);
    ASSERT_EQ(proxy.count(), 1u);
    // A proxy for plain HTTP is sent the whole URL as the target, not just the path, because it
    // has to know which host is meant. The odd escape must survive here too.
    EXPECT_EQ(proxy.received()[0].target, "http://vellane.invalid/api/a%u0416?x=1");
    EXPECT_EQ(proxy.received()[0].header("Host"), "vellane.invalid");
}

TEST(Http, DeleteCarriesItsBodyAndHeadersGoOutAsGiven) {
    ScriptedHttpServer server;
    HttpClient client;
    Outcome outcome;
    // The timestamp is above 2^53, so passing it through a double would change its last digits.
    // The header has to match digit for digit.
    auto call = client.send({.method = HttpMethod::Delete,
                             .url = server.base() + "rows",
                             .headers = {{"timestamp", decimal(1735432123456789012)}},
                             .body = R"({"ids":[1,2]})"},
                            outcome.events_());
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
    const auto& request = server.received().at(0);
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_EQ(request.body, R"({"ids":[1,2]})");
    EXPECT_EQ(request.header("timestamp"), "1735432123456789012");
}

// "If-Modified-Since" without a time asks for every row; it must not vanish.
TEST(Http, AHeaderWithAnEmptyValueStillGoesOut) {
    ScriptedHttpServer server;
    HttpClient client;
    Outcome outcome;
    // The second header shows that an empty value does not disturb the ones after it.
    auto call =
        client.send({.url = server.base(), .headers = {{"If-Modified-Since", ""}, {"timestamp", "5"}}},
                    outcome.events_());
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
    const auto& request = server.received().at(0);
    // Presence is tested apart from the value, because comparing with an empty value alone might
    // not tell a header that was sent from one that was dropped.
    EXPECT_TRUE(request.hasHeader("If-Modified-Since"));
    EXPECT_EQ(request.header("If-Modified-Since"), "");
    EXPECT_EQ(request.header("timestamp"), "5");
}

TEST(Http, RefusesHeadersThatWouldSplitTheRequest) {
    ScriptedHttpServer server;
    HttpClient client;
    Outcome outcome;
    // The line break inside the value would start a second header, X-Evil, on the wire. The client
    // has to report a failure as an event, and the count of 0 shows that no part of the request
    // was taken for a valid one by the server.
    auto call =
        client.send({.url = server.base(), .headers = {{"X-Name", "a\r\nX-Evil: 1"}}}, outcome.events_());
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
    EXPECT_TRUE(outcome.failure);
    EXPECT_EQ(server.count(), 0u);
}

TEST(Http, HandsOverEachPieceOfAStreamAsItArrives) {
    ScriptedHttpServer server;
    QPointer<QTcpSocket> held;
    server.setHandler([&](const auto&, QTcpSocket* socket) {
        socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + httpChunk("Sync"));
        held = socket;
    });
    HttpClient client;
    std::vector<QByteArray> pieces;
    bool finished = false;
    // No failed callback is set, so a failing stream shows up here as a wait that runs out.
    auto call = client.send({.url = server.base() + "stream/"},
                            {.chunk = [&](const QByteArray& piece) { pieces.push_back(piece); },
                             .finished = [&](int, const QByteArray&) { finished = true; }});
    // Must hold before pieces[0] is read below.
    ASSERT_TRUE(waitUntil([&] { return pieces.size() == 1; }));
    EXPECT_EQ(pieces[0], "Sync");
    // Two chunks in one write are still two pieces; one split over two
    // writes is one.
    held->write(httpChunk("Chat") + httpChunk("gameData") + "6\r\ninvi");
    held->flush();
    // Gives the client time to read the half chunk by itself. Without the pause both writes could
    // arrive in one read, and the split would go untested.
    testing::spin(50ms);
    held->write("te\r\n");
    ASSERT_TRUE(waitUntil([&] { return pieces.size() == 4; }));
    EXPECT_EQ(pieces[1], "Chat");
    EXPECT_EQ(pieces[2], "gameData");
    EXPECT_EQ(pieces[3], "invite");
    EXPECT_FALSE(finished);
    // The chunk of size 0 is the end of the stream; until it comes, finished must stay false.
    held->write("0\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return finished; }));
}

TEST(Http, AbortingEndsARequestWithoutAnyEvent) {
    ScriptedHttpServer server;
    server.setHandler([](const auto&, QTcpSocket*) {});
    HttpClient client;
    Outcome outcome;
    auto call = client.send({.url = server.base()}, outcome.events_());
    // Waits until the server has the request, so that abort() meets one that is under way and not
    // one that has yet to be sent.
    ASSERT_TRUE(waitUntil([&] { return server.count() == 1; }));
    call->abort();
    EXPECT_FALSE(call->active());
    // The absence of an event cannot be waited for, so the event loop runs for a while to let a
    // late one show itself.
    testing::spin(100ms);
    EXPECT_TRUE(outcome.events.empty());
}

TEST(Http, UploadsAFileAsOneMultipartField) {
    QTemporaryDir dir;
    const QString path = dir.filePath("42.db");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the data holds a zero byte, at which a plain C string would end:
    // 15 characters, the zero and the 4 of "rows" make 20.
    file.write(QByteArray("SQLite format 3\0rows", 20));
    // Closing writes out what QFile still buffers, so the upload reads the complete file.
    file.close();

    ScriptedHttpServer server;
    HttpClient client;
    Outcome outcome;
    auto call = client.upload({.url = server.base() + "upload?accountName=42"},
                              {.field = "db", .filePath = path}, outcome.events_());
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }));
    const auto& request = server.received().at(0);
    EXPECT_EQ(request.method, "POST");
    const QByteArray type = request.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
    // The boundary is the client's choice, so it is taken from the header and then looked for in
    // the body: after two dashes at the start, and with two more behind it at the end.
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    EXPECT_TRUE(request.body.startsWith("--" + boundary + "\r\n"));
    EXPECT_TRUE(request.body.contains("name=\"db\"; filename=\"42.db\""));
    EXPECT_TRUE(request.body.contains(QByteArray("SQLite format 3\0rows", 20)));
    EXPECT_TRUE(request.body.endsWith("\r\n--" + boundary + "--\r\n"));

    Outcome missing;
    // A file that cannot be read is reported through the failed event, like a network error. The
    // server's count stays at 1, from the upload above, so nothing was sent for this one.
    auto none = client.upload({.url = server.base() + "upload"},
                              {.field = "db", .filePath = dir.filePath("gone")}, missing.events_());
    ASSERT_TRUE(waitUntil([&] { return missing.ended; }));
    EXPECT_TRUE(missing.failure);
    EXPECT_EQ(server.count(), 1u);
}

TEST(Http, TheHookRecordsRequestsAndCanFailThem) {
    ScriptedHttpServer server;
    HttpClient client;
    std::vector<QByteArray> seen;
    // The hook sees a request before it goes out. Returning a failure ends the request without
    // contacting the server; returning nullopt lets it through.
    client.setHook([&](const HttpRequest& request) -> std::optional<HttpFailure> {
        seen.push_back(request.url);
        if (request.url.endsWith("down")) return HttpFailure{.message = "offline"};
        return std::nullopt;
    });
    Outcome down, up;
    auto a = client.send({.url = server.base() + "down"}, down.events_());
    auto b = client.send({.url = server.base() + "up"}, up.events_());
    // Even a failure that is known at once must wait for the event loop, so that the caller has
    // its call object before a callback runs.
    EXPECT_TRUE(down.events.empty()) << "no event inside send()";
    ASSERT_TRUE(waitUntil([&] { return down.ended && up.ended; }));
    EXPECT_EQ(down.failure->message, "offline");
    EXPECT_EQ(up.status, 200);
    EXPECT_EQ(seen.size(), 2u);
    // Two requests passed the hook, but only "up" reached the server.
    EXPECT_EQ(server.count(), 1u);
}

// A TLS server on the loopback with a certificate of its own, which no
// authority signed.
class SelfSignedServer {
public:
    // Has the openssl command write a key and a certificate into the temporary directory, loads
    // both and listens on a free port. Tests assert made() before they use the server.
    SelfSignedServer() {
        QProcess openssl;
        // The subjectAltName matches the address in base(). The host check can therefore pass, and
        // what decides between the two tests below is whether the certificate is trusted.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                  dir_.filePath("key.pem"), "-out", certificate()});
        made_ = openssl.waitForFinished(20000) && openssl.exitCode() == 0;
        QFile certFile(certificate()), keyFile(dir_.filePath("key.pem"));
        if (!made_ || !certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) return;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(certFile.readAll()));
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        // The configuration has to be in place before listen(), so that the first handshake
        // already finds the certificate.
        tls_.setSslConfiguration(config);
        made_ = tls_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&tls_, &QSslServer::pendingConnectionAvailable, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (auto* socket = tls_.nextPendingConnection()) {
                ++served;
                // The request is not parsed; incoming bytes are answered with the same body
                // whatever they ask for.
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [socket] { socket->write(httpResponse(200, "secret")); });
            }
        });
    }
    bool made() const { return made_; }
    QString certificate() const { return dir_.filePath("cert.pem"); }
    QByteArray base() const { return "https://127.0.0.1:" + QByteArray::number(tls_.serverPort()) + "/"; }
    int served = 0;

private:
    // Removed together with this object, so the path from certificate() is usable only while the
    // server exists.
    QTemporaryDir dir_;
    QSslServer tls_;
    bool made_ = false;
};

TEST(Http, HttpsRefusesAnUnverifiedCertificate) {
    SelfSignedServer tls;
    ASSERT_TRUE(tls.made()) << "openssl could not make a certificate";
    HttpClient client;
    Outcome outcome;
    auto call = client.send({.url = tls.base()}, outcome.events_());
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }, 10s));
    ASSERT_TRUE(outcome.failure);
    // The handshake fails before HTTP begins, so there is no status.
    EXPECT_EQ(outcome.failure->status, 0);
    EXPECT_TRUE(outcome.failure->message.contains("certificate")) << outcome.failure->message.toStdString();
    EXPECT_NE(outcome.body, "secret");
}

// SSL_CERT_FILE names the certificates to trust in place of the system's.
TEST(Http, HttpsTrustsTheCertificatesThatTheSystemVariableNames) {
    SelfSignedServer tls;
    ASSERT_TRUE(tls.made()) << "openssl could not make a certificate";
    // Needs to precede the client for the certificate to be in force whenever the client reads the
    // variable.
    const ScopedEnv trusted("SSL_CERT_FILE", tls.certificate().toUtf8());
    HttpClient client;
    Outcome outcome;
    auto call = client.send({.url = tls.base()}, outcome.events_());
    ASSERT_TRUE(waitUntil([&] { return outcome.ended; }, 10s));
    // The streamed text is evaluated only when the check fails, and failure then holds a value, so
    // the dereference does not run on an empty optional.
    EXPECT_FALSE(outcome.failure) << outcome.failure->message.toStdString();
    EXPECT_EQ(outcome.body, "secret");
}

}  // namespace
}  // namespace vellane::io
