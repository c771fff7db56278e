#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <thread>

#include "ServiceHarness.h"

using namespace servicetest;

// What the service confirmed is on disk: a hard kill loses none of it, and
// sign-ins outlive the restart.
TEST(Durability, KillNineLosesNothingConfirmed) {
    ServiceProcess service;
    const User user = signUp(service, "keeper");
    service.send("POST", user.path("maps"), QJsonObject{{"mapId", "1"}, {"mapName", "Vault"}}, user.token);
    std::atomic<int> confirmed{0};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 1; !stop; ++i) {
            try {
                const Answer a = service.send("PUT", user.path("mapSwath/1"),
                                              QJsonArray{QJsonObject{{"id", i},
                                                                     {"mapId", 1},
                                                                     {"XX", i},
                                                                     {"YY", 0},
                                                                     {"tileName", "stone"},
                                                                     {"blob", 1},
                                                                     {"lastModified", i}}},
                                              user.token);
                if (a.status != 200) break;
                confirmed = i;
            } catch (const std::exception&) {
                break;
            }
        }
    });
    while (confirmed < 30) std::this_thread::yield();
    service.kill(SIGKILL);
    stop = true;
    writer.join();

    service.start();
    const Answer ids = service.get(user.path("mapData/1"), user.token);
    ASSERT_EQ(ids.status, 200);
    const QJsonArray held = ids.first().value("ids").toArray();
    EXPECT_GE(held.size(), confirmed.load());
    for (int i = 1; i <= confirmed; ++i) EXPECT_TRUE(held.contains(i)) << i;
    EXPECT_EQ(service.send("POST", "/api/accounts/keeper", QJsonObject{{"password", "1234"}}).status, 200);
}
