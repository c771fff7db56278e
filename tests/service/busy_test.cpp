#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <thread>

#include "ServiceHarness.h"

using namespace servicetest;
using namespace std::chrono_literals;

namespace {

// The service's own file, read beside it.
std::int64_t storedRows(const ServiceProcess& service, std::int64_t account) {
    sqlite3* db = nullptr;
    std::int64_t n = -1;
    if (sqlite3_open_v2((service.dataDir() + "/vellane.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM map_rows WHERE account = ?", -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, account);
        if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

std::string swathOf(int rows) {
    std::string body = "[";
    for (int i = 1; i <= rows; ++i) {
        if (i > 1) body += ',';
        body += R"({"id":)" + std::to_string(i) + R"(,"mapId":1,"XX":)" + std::to_string(i % 180) +
                R"(,"YY":)" + std::to_string(i / 180) + R"(,"tileName":"stone","blob":1,"lastModified":5})";
    }
    return body + "]";
}

// A map of the builder's and a swath of 31,000 rows laid on it, sent on a
// connection of its own whose answer is read later; none when it cannot be sent.
std::unique_ptr<RawConnection> startSwath(const ServiceProcess& service, const User& builder) {
    service.send("POST", builder.path("maps"), QJsonObject{{"mapId", "1"}, {"mapName", "Vast"}},
                 builder.token);
    const std::string body = swathOf(31000);
    auto swath = std::make_unique<RawConnection>(service.port());
    if (!swath->send(requestHead("PUT", builder.path("mapSwath/1"), builder.token, body.size()) + body))
        return nullptr;
    return swath;
}

}  // namespace

// While a swath of 31,000 rows is being stored, a small write and a read of
// other players are answered before it is done. On a loaded machine the
// small requests can lose the race by chance, so the scene is played up to
// three times: a swath stored in one piece, holding the others, loses every time.
TEST(Busy, ASwathBeingStoredHoldsUpNoOtherRequest) {
    ServiceProcess service;
    const User player = signUp(service, "player");
    bool answeredMeanwhile = false;
    for (int trial = 1; trial <= 3 && !answeredMeanwhile; ++trial) {
        const User builder = signUp(service, "builder" + std::to_string(trial));
        const auto swath = startSwath(service, builder);
        ASSERT_TRUE(swath);

        std::int64_t stored = 0;
        for (int i = 0; i < 30000 && stored <= 0; ++i) {
            stored = storedRows(service, builder.id);
            if (stored <= 0) std::this_thread::sleep_for(1ms);
        }
        ASSERT_GT(stored, 0);
        EXPECT_EQ(
            service.send("POST", player.path("favTiles"), QJsonObject{{"tileId", 3}}, player.token).status,
            200);
        EXPECT_EQ(service.get(player.path("lastsync"), player.token).status, 200);
        answeredMeanwhile = swath->status(0ms) == 0;

        EXPECT_EQ(swath->status(60s), 200);
        EXPECT_EQ(storedRows(service, builder.id), 31000);
    }
    EXPECT_TRUE(answeredMeanwhile) << "the swath was stored in one piece, holding the others";
}

// Writes that a client sends one after another are stored in that order,
// even when the first is a swath that takes a while and the next a small
// removal of one of its rows.
TEST(Busy, AWriteSentAfterASwathIsStoredAfterIt) {
    ServiceProcess service;
    const User builder = signUp(service, "builder");
    const auto swath = startSwath(service, builder);
    ASSERT_TRUE(swath);
    // The swath has arrived, and begun to be stored, before the removal is sent.
    for (int i = 0; i < 30000 && storedRows(service, builder.id) <= 0; ++i) std::this_thread::sleep_for(1ms);
    RawConnection removal(service.port());
    const std::string ids = "[5]";
    ASSERT_TRUE(removal.send(
        requestHead("POST", builder.path("mapSwath/1/delete"), builder.token, ids.size()) + ids));
    EXPECT_EQ(removal.status(60s), 200);
    EXPECT_EQ(swath->status(60s), 200);
    const QJsonArray held =
        service.get(builder.path("mapData/1"), builder.token).first().value("ids").toArray();
    EXPECT_EQ(held.size(), 30999);
    EXPECT_FALSE(held.contains(5));
}

// A caller that sends a write and, before its answer, a read (the client
// does, on connections of its own) reads what it wrote: reads run beside
// the writer, but not ahead of a write of the same account that came first,
// here held behind a swath of the same account.
TEST(Busy, AReadSentAfterAWriteSeesIt) {
    ServiceProcess service;
    const User builder = signUp(service, "builder");
    const auto swath = startSwath(service, builder);
    ASSERT_TRUE(swath);
    std::this_thread::sleep_for(20ms);
    const std::string body = R"({"mapId":"2","mapName":"Keep"})";
    RawConnection write(service.port());
    ASSERT_TRUE(write.send(requestHead("POST", builder.path("maps"), builder.token, body.size()) + body));
    std::this_thread::sleep_for(20ms);  // the write has arrived when the read is sent
    const Answer maps = service.get(builder.path("maps"), builder.token);
    EXPECT_NE(maps.body.find("Keep"), std::string::npos) << "the read did not see the write sent before it";
    EXPECT_EQ(write.status(60s), 201);
    EXPECT_EQ(swath->status(60s), 200);
}
