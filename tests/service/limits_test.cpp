#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ServiceHarness.h"

using namespace servicetest;
using namespace std::chrono_literals;

// What a stranger can make the service hold: bodies it has no right to send,
// connections it never uses, requests that a proxy in front would read in
// another way.

// Each is answered as soon as its headers are in, without a byte of its body.
TEST(Limits, ARefusedBodyIsAnsweredBeforeItIsSent) {
    ServiceProcess service;
    const User owner = signUp(service, "owner");
    const User other = signUp(service, "other");
    const std::string uploadTo = "/upload?accountName=" + std::to_string(owner.id);
    struct Case {
        const char* what;
        std::string method, path, token;
        size_t length;
        int status;
    };
    const Case cases[] = {
        {"an anonymous upload", "POST", uploadTo, "", 31'000'000, 401},
        {"into another's account", "PUT", owner.path("mapSwath/1"), other.token, 3'000'000, 401},
        {"an upload beyond its size", "POST", uploadTo, owner.token, 40'000'000, 413},
        {"a swath beyond its size", "PUT", owner.path("mapSwath/1"), owner.token, 5'000'000, 413},
        {"to no route", "PUT", "/api/nowhere", owner.token, 1'000'000, 404},
    };
    for (const Case& c : cases) {
        RawConnection raw(service.port());
        ASSERT_TRUE(raw.send(requestHead(c.method, c.path, c.token, c.length))) << c.what;
        EXPECT_EQ(raw.status(10s), c.status) << c.what;
    }
}

// Connections that one address opens and never uses fill its own share, not
// the service: those beyond it are closed unanswered, a neighbour is served,
// and a share that frees up is usable again.
TEST(Limits, OneAddressCannotTakeEveryConnection) {
    ServiceProcess service;
    const std::string ask = "GET /api/verCheck HTTP/1.1\r\nHost: localhost\r\n\r\n";
    constexpr int kShare = 256;
    constexpr int kOpened = kShare + 20;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < kOpened; ++i) {
        idle.push_back(std::make_unique<RawConnection>(service.port(), "127.0.0.3"));
        ASSERT_TRUE(idle.back()->connected());
    }
    // The loops take connections in parallel, so which ones go is open; how
    // many is not.
    auto closedOnes = [&] {
        int closed = 0;
        for (auto& c : idle) closed += c->status(0ms) == -1 ? 1 : 0;
        return closed;
    };
    int closed = 0;
    for (int i = 0; i < 200 && closed < kOpened - kShare; ++i) {
        closed = closedOnes();
        if (closed < kOpened - kShare) std::this_thread::sleep_for(25ms);
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(closedOnes(), kOpened - kShare);

    RawConnection neighbour(service.port(), "127.0.0.4");
    ASSERT_TRUE(neighbour.send(ask));
    EXPECT_EQ(neighbour.status(10s), 200);

    std::erase_if(idle, [](auto& c) { return c->status(0ms) == -1; });
    idle.pop_back();
    int again = 0;
    for (int i = 0; i < 100 && again != 200; ++i) {
        RawConnection retry(service.port(), "127.0.0.3");
        retry.send(ask);
        again = retry.status(10s);
        if (again != 200) std::this_thread::sleep_for(25ms);
    }
    EXPECT_EQ(again, 200);
}

// Behind the trusted proxy every connection comes from the proxy: each is
// counted under the caller its request names, so the proxy's own address
// never fills up while its callers stay within their shares.
TEST(Limits, TheTrustedProxyCarriesMoreThanOneAddressesShare) {
    ServiceProcess service({"--trusted-proxy", "127.0.0.5"});
    std::vector<std::unique_ptr<RawConnection>> kept;
    for (int i = 0; i < 300; ++i) {
        kept.push_back(std::make_unique<RawConnection>(service.port(), "127.0.0.5"));
        ASSERT_TRUE(
            kept.back()->send("GET /api/verCheck HTTP/1.1\r\nHost: localhost\r\nX-Forwarded-For: 10.0." +
                              std::to_string(i / 200) + "." + std::to_string(i % 200 + 1) + "\r\n\r\n"));
        ASSERT_EQ(kept.back()->status(10s), 200) << i;
    }
}

// Requests of one account that never finish take up its own share of the
// workers; beyond it the account is told to wait (429), others are served,
// and finished requests free their places.
TEST(Limits, OneAccountCannotHoldEveryWorker) {
    ServiceProcess service;
    const User hog = signUp(service, "hog");
    const User other = signUp(service, "other");
    const std::string small = R"({"tileId":7})";
    // More than the share, as the loops take them in an order of their own.
    std::vector<std::unique_ptr<RawConnection>> unfinished;
    for (int i = 0; i < 70; ++i) {
        unfinished.push_back(std::make_unique<RawConnection>(service.port()));
        ASSERT_TRUE(
            unfinished.back()->send(requestHead("POST", hog.path("favTiles"), hog.token, small.size())));
    }
    // A request of ours that overtook one of them would leave the share one
    // short for ever, so they are given a moment to be taken in first.
    std::this_thread::sleep_for(1s);
    int refused = 0;
    for (int i = 0; i < 250 && refused != 429; ++i) {
        refused = service.send("POST", hog.path("favTiles"), QJsonObject{{"tileId", 7}}, hog.token).status;
        if (refused != 429) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(refused, 429);
    EXPECT_EQ(service.send("POST", other.path("favTiles"), QJsonObject{{"tileId", 7}}, other.token).status,
              200);

    int served = 0;
    for (auto& c : unfinished) {
        ASSERT_TRUE(c->send(small));
        const int status = c->status(10s);
        EXPECT_TRUE(status == 200 || status == 429) << status;
        served += status == 200 ? 1 : 0;
    }
    EXPECT_LE(served, 64);
    int freed = 0;
    for (int i = 0; i < 250 && freed != 200; ++i) {
        freed = service.send("POST", hog.path("favTiles"), QJsonObject{{"tileId", 8}}, hog.token).status;
        if (freed != 200) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(freed, 200);
}

TEST(Limits, RequestsThatAProxyMightReadOtherwiseAreRefused) {
    ServiceProcess service;
    const std::string post = "POST /api/verCheck HTTP/1.1\r\nHost: localhost\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"two lengths", post + "Content-Length: 2\r\nContent-Length: 5\r\n\r\n{}abc", 400},
        {"a length and chunks",
         post + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 400},
        {"no host", "GET /api/verCheck HTTP/1.1\r\n\r\n", 400},
        {"one length said twice", post + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", 200},
    };
    for (const Case& c : cases) {
        RawConnection raw(service.port());
        ASSERT_TRUE(raw.send(c.request)) << c.what;
        EXPECT_EQ(raw.status(10s), c.status) << c.what;
    }
}
