/*
 * Kills the service with SIGKILL while threads are storing map rows, starts it again on the same
 * data and looks for the rows it had confirmed. A writer records a row only after its 200 has
 * arrived, so the record never runs ahead of the service's promise. Rows stored without their
 * answer getting through may turn up as well, and the checks allow for them.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <mutex>
#include <set>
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
        // One writer waits for each answer before it sends the next id, so confirmed = 30 means
        // that all of the rows 1 to 30 were confirmed.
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
                // The kill breaks the connection in mid-request. An exception that left the thread
                // function would end the whole test program.
                break;
            }
        }
    });
    while (confirmed < 30) std::this_thread::yield();
    // The kill comes before stop is set, so that it hits a service still being written to.
    service.kill(SIGKILL);
    stop = true;
    // Joined before the restart, so confirmed is final and no late write reaches the new process.
    writer.join();

    service.start();
    const Answer ids = service.get(user.path("mapData/1"), user.token);
    ASSERT_EQ(ids.status, 200);
    const QJsonArray held = ids.first().value("ids").toArray();
    // Not an exact match: the last row may be on disk though its answer was lost.
    EXPECT_GE(held.size(), confirmed.load());
    for (int i = 1; i <= confirmed; ++i) EXPECT_TRUE(held.contains(i)) << i;
    EXPECT_EQ(service.send("POST", "/api/accounts/keeper", QJsonObject{{"password", "1234"}}).status, 200);
}

// Many writers at once, whose commits reach the disk together: a hard kill
// in the middle of the burst loses none of the rows that were confirmed.
TEST(Durability, ABurstOfWritersLosesNothingConfirmed) {
    ServiceProcess service;
    constexpr int kWriters = 12;
    std::vector<User> users;
    for (int w = 0; w < kWriters; ++w) {
        users.push_back(signUp(service, "writer" + std::to_string(w)));
        service.send("POST", users.back().path("maps"), QJsonObject{{"mapId", "1"}, {"mapName", "Vault"}},
                     users.back().token);
    }
    std::mutex mutex;
    std::vector<std::set<int>> confirmed(kWriters);
    std::atomic<int> total{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // w is captured by value because the loop goes on changing it while the thread runs.
        writers.emplace_back([&, w] {
            for (int i = 1; !stop; ++i) {
                try {
                    const QJsonArray row{QJsonObject{{"id", i},
                                                     {"mapId", 1},
                                                     {"XX", i},
                                                     {"YY", w},
                                                     {"tileName", "stone"},
                                                     {"blob", 1},
                                                     {"lastModified", i}}};
                    if (service.send("PUT", users[w].path("mapSwath/1"), row, users[w].token).status != 200)
                        break;
                    // Locked only after the answer. Held across the request, it would make the
                    // writers take turns, and their commits would no longer overlap.
                    std::lock_guard lock(mutex);
                    confirmed[w].insert(i);
                    ++total;
                } catch (const std::exception&) {
                    break;
                }
            }
        });
    }
    while (total < 300) std::this_thread::yield();
    // By now 300 rows are confirmed, 25 for each of the 12 writers on average.
    service.kill(SIGKILL);
    stop = true;
    for (auto& t : writers) t.join();

    service.start();
    for (int w = 0; w < kWriters; ++w) {
        const Answer ids = service.get(users[w].path("mapData/1"), users[w].token);
        ASSERT_EQ(ids.status, 200);
        const QJsonArray held = ids.first().value("ids").toArray();
        // The writers have been joined, so their sets are read without the lock.
        for (int i : confirmed[w]) EXPECT_TRUE(held.contains(i)) << "writer " << w << " row " << i;
    }
}
