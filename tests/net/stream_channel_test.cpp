/*
 * Tests StreamChannel against a scripted server that opens a chunked response and leaves it
 * unfinished, so each test decides which words arrive and when the connection ends. Two kinds of
 * time are in play: network traffic needs real time, given by waiting or settling, while the
 * retry, probe and idle timers move only with the manual clock. A test therefore settles before it
 * advances the clock, so the channel has seen the traffic, and again before it checks that no new
 * request came.
 */
#include <gtest/gtest.h>

#include "net/StreamChannel.h"
#include "platform/io/Scheduler.h"
#include "support/ScriptedHttpServer.h"

namespace vellane::net {
namespace {

using namespace std::chrono_literals;
using vellane::testing::httpChunk;
using vellane::testing::ReceivedRequest;
using vellane::testing::ScriptedHttpServer;
using vellane::testing::waitUntil;
using Log = std::vector<std::string>;

class Stream : public ::testing::Test {
protected:
    Stream() {
        // Each connection gets its head at once; the test writes the words.
        server.setHandler([this](const ReceivedRequest&, QTcpSocket* socket) {
            socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // Kept in order of arrival, so the last one is the newest connection.
            sockets.push_back(socket);
        });
    }

    QByteArray base() const { return server.base() + "stream/"; }
    void openFor(std::int64_t account) {
        stream.checkSyncChannel(stream.addressFor(base(), account));
        // Counts only the openings made through this helper. After the channel has reopened by
        // itself the two numbers differ, and the wait here would fail.
        const std::size_t expected = ++connections;
        ASSERT_TRUE(waitUntil([&] { return sockets.size() == expected; }));
    }
    void say(const QByteArray& words) {
        sockets.back()->write(httpChunk(words));
        sockets.back()->flush();
    }
    void settle() { vellane::testing::spin(60ms); }
    StreamHooks hooks() {
        return {.appLocked = [this] { return locked; }};
    }
    void listen() {
        stream.chatSaid.connect([this] { woke.push_back("chat"); });
        stream.gameDataSaid.connect([this] { woke.push_back("gameData"); });
        stream.inviteStatusSaid.connect([this] { woke.push_back("inviteStatus"); });
        // Both signals feed one counter, so loadingOffs does not tell which of them took the
        // overlay down.
        const auto loadingOff = [this] {
            loading = false;
            ++loadingOffs;
        };
        stream.firstChunkHeard.connect(loadingOff);
        stream.reopeningAfterFailure.connect(loadingOff);
        stream.idleClosed.connect([this] { woke.push_back("idle"); });
    }

    ScriptedHttpServer server;
    io::ManualScheduler clock;
    io::HttpClient http;
    Log woke;
    bool loading = false;
    int loadingOffs = 0;
    bool locked = false;
    std::size_t connections = 0;
    // QPointer turns null when Qt deletes a socket, so an old entry can still be tested.
    std::vector<QPointer<QTcpSocket>> sockets;
    QString token = "tok-42";
    StreamChannel stream{
        {.http = &http, .scheduler = &clock, .hooks = hooks(), .authToken = [this] { return token; }}};
    // An initializer that exists for its side effect: it connects the signals once the stream and
    // the recorders above it are built. It must stay below them.
    bool listening = (listen(), true);
};

// The service opens an account's stream only to its owner: the request
// carries the token that the account holds at each opening.
TEST_F(Stream, OpensWithTheAccountsBearerToken) {
    // The base already names account 1; the request must carry only account 42, so addressFor
    // replaces an old query and does not add to it.
    stream.checkSyncChannel(stream.addressFor(base() + "?accountName=1", 42));
    ASSERT_TRUE(waitUntil([&] { return server.count() == 1; }));
    EXPECT_EQ(server.received()[0].target, "/stream/?accountName=42");
    EXPECT_EQ(server.received()[0].header("Authorization"), "Bearer tok-42");
    EXPECT_TRUE(stream.meantOpen());
    // Only the member changes, and the open stream is not told. The second request carries the new
    // token because the channel asks for it at each opening.
    token = "tok-renewed";
    stream.closeConnection();
    stream.checkSyncChannel(stream.addressFor(base(), 42));
    ASSERT_TRUE(waitUntil([&] { return server.count() == 2; }));
    EXPECT_EQ(server.received()[1].header("Authorization"), "Bearer tok-renewed");
}

TEST_F(Stream, EachChunkWakesWhatItNamesAndNothingElse) {
    // Words are found inside a chunk, with case respected: "SyncChat" wakes chat and "chat" does
    // not. Several words wake in a fixed order, whatever their order in the chunk. A word split
    // over two chunks is not joined.
    const std::vector<std::pair<std::vector<QByteArray>, Log>> cases{
        {{"Sync"}, {}},
        {{"SyncChat"}, {"chat"}},
        {{"inviteStatus gameData Chat"}, {"chat", "gameData", "inviteStatus"}},
        {{"game", "Data"}, {}},
        {{"chat"}, {}},
    };
    openFor(7);
    for (const auto& [chunks, expected] : cases) {
        woke.clear();
        for (const QByteArray& chunk : chunks) {
            say(chunk);
            // Settling after each chunk keeps "game" and "Data" from reaching the channel
            // together.
            settle();
        }
        EXPECT_EQ(woke, expected) << chunks.front().toStdString();
    }
}

TEST_F(Stream, ReopensAtOnceWhenTheServiceEndsAndTwoSecondsAfterAFailure) {
    openFor(7);
    // The zero-length chunk is the regular end of a chunked response, unlike the abort below,
    // which breaks the connection off.
    sockets.back()->write("0\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return server.count() == 2; })) << "the end reopens at once";
    ASSERT_TRUE(waitUntil([&] { return sockets.size() == 2; }));

    loading = true;
    sockets.back()->abort();
    settle();
    clock.advance(1999ms);
    // A retry that came too early would need real time to reach the server, so the count is
    // checked only after settling.
    settle();
    EXPECT_EQ(server.count(), 2u);
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return server.count() == 3; }));
    EXPECT_FALSE(loading) << "the retry takes down whoever's overlay";
    EXPECT_EQ(server.received()[2].target, "/stream/?accountName=7");
}

TEST_F(Stream, AQuietFirstConnectionSwitchesToShortSyncForTheRun) {
    openFor(7);
    // Three chunks by the tenth second are too few to keep the full stream; the next test shows
    // that five are enough.
    for (int i = 0; i < 3; ++i) say("Sync");
    settle();
    clock.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return server.count() == 2; }));
    EXPECT_EQ(server.received()[1].target, "/stream/?accountName=7&shortSync=true");
    // A later sign-in, of another account too, keeps it.
    stream.close();
    EXPECT_EQ(stream.addressFor(base(), 8), base() + "?accountName=8&shortSync=true");
}

TEST_F(Stream, ABusyFirstConnectionKeepsShortSyncOff) {
    openFor(7);
    for (int i = 0; i < 5; ++i) say("Sync");
    settle();
    clock.advance(10s);
    settle();
    EXPECT_EQ(server.count(), 1u);
    EXPECT_FALSE(stream.shortSync());
    clock.advance(20s);
    settle();
    EXPECT_FALSE(stream.shortSync()) << "the probe runs once a run";
}

TEST_F(Stream, AStreamClosedOnPurposeStaysClosed) {
    // A failure, then the lock: the pending retry must not reopen it.
    openFor(7);
    sockets.back()->abort();
    // The channel must notice the broken connection first, so that a retry is really pending when
    // close is called.
    settle();
    stream.close();
    clock.advance(5s);
    settle();
    EXPECT_EQ(server.count(), 1u);

    // Closed within the probe's ten seconds: the probe must not reopen it.
    openFor(7);
    stream.close();
    clock.advance(10s);
    settle();
    // The second connection came from openFor; a third would mean that the probe had reopened the
    // stream.
    EXPECT_EQ(server.count(), 2u);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.meantOpen());
}

TEST_F(Stream, OpeningAgainNeverHoldsTwoConnections) {
    openFor(7);
    openFor(7);
    // The first socket may already be deleted or just disconnected, and either one shows that the
    // old connection is gone.
    ASSERT_TRUE(
        waitUntil([&] { return !sockets[0] || sockets[0]->state() != QAbstractSocket::ConnectedState; }));
    woke.clear();
    say("Chat");
    settle();
    EXPECT_EQ(woke, Log{"chat"}) << "only the newest connection speaks";
}

TEST_F(Stream, AnHourWithoutAClickClosesItUnlessLocked) {
    openFor(7);
    locked = true;
    clock.advance(StreamChannel::kIdleClose);
    EXPECT_TRUE(stream.isOpen()) << "while locked it waits another hour";
    locked = false;
    // Counted from the opening, the lock moved the closing to 2:00. The click at 1:59 moves it to
    // 2:59, so the stream is still open at 2:58 and closes one minute later.
    clock.advance(59min);
    stream.touchAnything();
    clock.advance(59min);
    EXPECT_TRUE(stream.isOpen()) << "a click postpones it by a full hour";
    clock.advance(1min);
    EXPECT_EQ(woke, Log{"idle"});
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.meantOpen());
    stream.touchAnything();
    clock.advance(StreamChannel::kIdleClose * 2);
    EXPECT_EQ(woke, Log{"idle"}) << "clicks do not restart the idle timer of a closed stream";

    // Unlike touchAnything, this opens a closed stream again, which is why it needs the base
    // address and the account.
    stream.touchInactive(base(), 7);
    ASSERT_TRUE(waitUntil([&] { return server.count() == 2; }));
    EXPECT_TRUE(stream.meantOpen());
}

TEST_F(Stream, TheFirstChunkCanTakeTheOverlayDown) {
    loading = true;
    // Called directly, because openFor does not pass the second argument that asks for the overlay
    // to be taken down.
    stream.checkSyncChannel(stream.addressFor(base(), 7), true);
    ASSERT_TRUE(waitUntil([&] { return sockets.size() == 1; }));
    say("Sync");
    settle();
    EXPECT_EQ(loadingOffs, 0) << "a heartbeat does nothing";
    say("Chat");
    // The second word shows that the overlay is taken down once per opening, not at each chunk.
    say("Chat");
    settle();
    EXPECT_EQ(loadingOffs, 1);
}

}  // namespace
}  // namespace vellane::net
