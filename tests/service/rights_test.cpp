#include <gtest/gtest.h>

#include "Routes.h"
#include "ServiceHarness.h"

using namespace servicetest;
using vellane::service::Access;
using vellane::service::Method;

namespace {

std::string methodName(Method m) {
    switch (m) {
        case Method::Get:
            return "GET";
        case Method::Post:
            return "POST";
        case Method::Put:
            return "PUT";
        case Method::Delete:
            return "DELETE";
    }
    return "GET";
}

std::string fill(std::string_view pattern, std::int64_t account) {
    std::string out = "/";
    std::string p(pattern);
    for (size_t pos; (pos = p.find("{A}")) != std::string::npos;) p.replace(pos, 3, std::to_string(account));
    for (size_t pos; (pos = p.find("{}")) != std::string::npos;) p.replace(pos, 2, "1");
    return out + p;
}

}  // namespace

// Every route that belongs to an account refuses callers without its token,
// before it reads or changes anything.
TEST(Rights, EveryAccountRouteRefusesStrangersAndOtherAccounts) {
    ServiceProcess service;
    const User victim = signUp(service, "victim");
    const User other = signUp(service, "other");
    service.send("POST", victim.path("maps"), QJsonObject{{"mapId", "1"}, {"mapName", "Mine"}}, victim.token);
    int walked = 0;
    for (const auto& route : vellane::service::routeTable()) {
        if (route.access == Access::Anyone) continue;
        std::string path = fill(route.path, victim.id);
        if (route.access == Access::Uploader) path += "?accountName=" + std::to_string(victim.id);
        for (const std::string& token : {std::string(), std::string("not-a-token"), other.token}) {
            const Answer a = service.call({methodName(route.method), path, "{}", token});
            EXPECT_EQ(a.status, 401) << methodName(route.method) << " " << path << " with '" << token << "'";
        }
        ++walked;
    }
    EXPECT_GT(walked, 40);
    // Nothing was changed on the way.
    const Answer maps = service.get(victim.path("maps"), victim.token);
    EXPECT_EQ(maps.first().value("ids").toArray().size(), 1);
    EXPECT_EQ(service.send("POST", "/api/accounts/victim", QJsonObject{{"password", "1234"}}).status, 200);
}

TEST(Rights, GamesAnswerOnlyToTheirMembers) {
    ServiceProcess service;
    const User host = signUp(service, "host");
    const User player = signUp(service, "player");
    const User invitee = signUp(service, "invitee");
    const User stranger = signUp(service, "stranger");
    service.send("POST", host.path("maps"), QJsonObject{{"mapId", "1"}, {"mapName", "Hall"}}, host.token);
    const Answer made = service.send("POST", host.path("games"),
                                     QJsonObject{{"gameName", "Raid"},
                                                 {"mapId", 1},
                                                 {"gameDesc", ""},
                                                 {"invitedPlayers", QJsonArray{"player", "invitee"}}},
                                     host.token);
    ASSERT_EQ(made.status, 201);
    const std::string g = std::to_string(made.first().value("gameId").toInteger());
    ASSERT_EQ(
        service.send("PUT", player.path("games/" + g), QJsonObject{{"accept", true}}, player.token).status,
        200);

    for (const char* what : {"", "/gameData", "/gameData/deleted", "/tiles", "/tokens", "/Tokens"}) {
        const std::string rest = "games/" + g + what;
        EXPECT_EQ(service.get(stranger.path(rest), stranger.token).status, 404) << rest;
        EXPECT_EQ(service.get(host.path(rest), host.token).status, 200) << rest;
        EXPECT_EQ(service.get(player.path(rest), player.token).status, 200) << rest;
    }
    EXPECT_EQ(service.get(invitee.path("games/" + g + "/gameData"), invitee.token).status, 404);

    auto tile = [&](const User& who) {
        return service
            .send("PUT", who.path("gameDataTest"),
                  QJsonObject{{"gameId", g.c_str()},
                              {"mapId", 1},
                              {"id", 5},
                              {"XX", 1},
                              {"YY", 1},
                              {"tileName", "stone"},
                              {"blob", 1},
                              {"lastModified", 10}},
                  who.token)
            .status;
    };
    auto token = [&](const User& who, const User& owner) {
        return service
            .send("PUT", who.path("gameDataTest"),
                  QJsonObject{{"gameId", g.c_str()},
                              {"mapId", 1},
                              {"id", 9},
                              {"XX", 3},
                              {"YY", 4},
                              {"tileName", "token"},
                              {"blob", 999},
                              {"tokenOwner", static_cast<qint64>(owner.id)},
                              {"mapObjectType", "pc"},
                              {"lastModified", 10}},
                  who.token)
            .status;
    };
    EXPECT_EQ(tile(player), 410);
    EXPECT_EQ(tile(stranger), 410);
    EXPECT_EQ(tile(invitee), 410);
    EXPECT_EQ(tile(host), 200);
    EXPECT_EQ(token(player, host), 410);
    EXPECT_EQ(token(player, player), 200);
    EXPECT_EQ(token(host, player), 200);  // the host may move anyone's
    EXPECT_EQ(service
                  .send("PUT", player.path("games/" + g), QJsonObject{{"gameName", "Mine now"}, {"mapId", 1}},
                        player.token)
                  .status,
              410);
    EXPECT_EQ(service
                  .send("POST", stranger.path("chat"),
                        QJsonObject{{"fromId", static_cast<qint64>(stranger.id)},
                                    {"gameId", g.c_str()},
                                    {"to", ""},
                                    {"text", "hi"},
                                    {"ts", 1}},
                        stranger.token)
                  .status,
              410);
    // A message may not speak for someone else.
    EXPECT_EQ(service
                  .send("POST", player.path("chat"),
                        QJsonObject{{"fromId", static_cast<qint64>(host.id)},
                                    {"gameId", g.c_str()},
                                    {"to", ""},
                                    {"text", "hi"},
                                    {"ts", 1}},
                        player.token)
                  .status,
              410);
}
