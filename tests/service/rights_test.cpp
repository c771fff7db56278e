/*
 * Checks who may do what by sending requests as several accounts to a running service. The first
 * test walks the service's own route table and expects 401 for a wrong token. The other tests send
 * each caller's own token, so the answers turn on the rules of the game: reads by outsiders give
 * 404, forbidden writes 410. A game is set up in a fixed order: accounts, the host's map, the game
 * with its invitations, then the player's acceptance, which is what sets him apart from the
 * invitee.
 */
#include <gtest/gtest.h>

#include "Routes.h"
#include "ServiceHarness.h"

using namespace servicetest;
using vellane::service::Access;
using vellane::service::Method;

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when Method gains one. Until it is added, such a route would be walked as GET.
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

// Turns a route pattern into a path: {A} becomes the account and {} becomes 1, so "{A}/maps/{}"
// with account 12 gives "/12/maps/1". Each search starts again from the front and ends because
// digits bring in no new braces. A placeholder of another form would stay in the path as it is.
std::string fill(std::string_view pattern, std::int64_t account) {
    std::string out = "/";
    std::string p(pattern);
    for (size_t pos; (pos = p.find("{A}")) != std::string::npos;) p.replace(pos, 3, std::to_string(account));
    for (size_t pos; (pos = p.find("{}")) != std::string::npos;) p.replace(pos, 2, "1");
    return out + p;
}

// A stone tile stored in a game under a map: the status of the answer.
int putTile(const ServiceProcess& service, const User& who, const std::string& game, qint64 map) {
    // Path and token both belong to the caller, so a refusal is about his place in the game and
    // not about his token. Tile id and position are fixed, which makes caller, game and map the
    // only things that vary between calls.
    return service
        .send("PUT", who.path("gameDataTest"),
              QJsonObject{{"gameId", game.c_str()},
                          {"mapId", map},
                          {"id", 5},
                          {"XX", 1},
                          {"YY", 1},
                          {"tileName", "stone"},
                          {"blob", 1},
                          {"lastModified", 10}},
              who.token)
        .status;
}

}  // namespace

// Every route that belongs to an account refuses callers without its token,
// before it reads or changes anything.
TEST(Rights, EveryAccountRouteRefusesStrangersAndOtherAccounts) {
    ServiceProcess service;
    const User victim = signUp(service, "victim");
    const User other = signUp(service, "other");
    // Gives the victim something to lose; the count of maps at the end relies on exactly this one.
    service.send("POST", victim.path("maps"), QJsonObject{{"mapId", "1"}, {"mapName", "Mine"}}, victim.token);
    int walked = 0;
    for (const auto& route : vellane::service::routeTable()) {
        if (route.access == Access::Anyone) continue;
        std::string path = fill(route.path, victim.id);
        // These routes take the account from the query and not from the path, so fill alone would
        // leave the victim unnamed.
        if (route.access == Access::QueryOwner || route.access == Access::Uploader)
            path += "?accountName=" + std::to_string(victim.id);
        // No token, one that was never issued, and a valid one of another account. Only the last
        // shows that the service compares the token's owner with the account asked for.
        for (const std::string& token : {std::string(), std::string("not-a-token"), other.token}) {
            const Answer a = service.call({methodName(route.method), path, "{}", token});
            EXPECT_EQ(a.status, 401) << methodName(route.method) << " " << path << " with '" << token << "'";
        }
        ++walked;
    }
    // An empty or shortened table would let the loop pass without checking much, so at least 41
    // routes must have been walked.
    EXPECT_GT(walked, 40);
    // Nothing was changed on the way.
    const Answer maps = service.get(victim.path("maps"), victim.token);
    EXPECT_EQ(maps.first().value("ids").toArray().size(), 1);
    // The walk also sent PUT and DELETE requests about the victim; signing in shows that the
    // account is still there with its passcode unchanged.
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
    // Accepting makes the player a member. The invitee is named in the same game but never sends
    // this, and is refused below for that reason.
    ASSERT_EQ(
        service.send("PUT", player.path("games/" + g), QJsonObject{{"accept", true}}, player.token).status,
        200);

    // The empty entry is the game itself. The stranger asks under his own account with his own
    // token, so the 404 comes from the game and reads as if there were none.
    for (const char* what : {"", "/gameData", "/gameData/deleted", "/tiles", "/tokens", "/Tokens"}) {
        const std::string rest = "games/" + g + what;
        EXPECT_EQ(service.get(stranger.path(rest), stranger.token).status, 404) << rest;
        EXPECT_EQ(service.get(host.path(rest), host.token).status, 200) << rest;
        EXPECT_EQ(service.get(player.path(rest), player.token).status, 200) << rest;
    }
    EXPECT_EQ(service.get(invitee.path("games/" + g + "/gameData"), invitee.token).status, 404);

    auto tile = [&](const User& who) { return putTile(service, who, g, 1); };
    const qint64 rook =
        service
            .send("POST", player.path("tokens/"),
                  QJsonObject{{"tokenName", "Rook"}, {"typeId", "pc"}, {"lastModified", 1}}, player.token)
            .first()
            .value("tokenId")
            .toInteger();
    // The design is the player's rook whoever writes, so naming the host as owner pairs him with a
    // design that is not his.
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
                              {"tokenId", rook},
                              {"mapObjectType", "pc"},
                              {"lastModified", 10}},
                  who.token)
            .status;
    };
    // The refused writes come before the host's, so they are judged while the map holds no tile
    // yet.
    EXPECT_EQ(tile(player), 410);
    EXPECT_EQ(tile(stranger), 410);
    EXPECT_EQ(tile(invitee), 410);
    EXPECT_EQ(tile(host), 200);
    EXPECT_EQ(token(player, host), 410);
    EXPECT_EQ(token(player, player), 200);
    EXPECT_EQ(token(host, player), 200);  // the host may move anyone's
    // This is the verb and path with which the player accepted the invitation; here the body
    // decides, and changing the game is left to the host.
    EXPECT_EQ(service
                  .send("PUT", player.path("games/" + g), QJsonObject{{"gameName", "Mine now"}, {"mapId", 1}},
                        player.token)
                  .status,
              410);
    // fromId is the stranger's own, so he is refused for being outside the game. The message after
    // this one turns it round: the sender is a member but fromId is the host's.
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

namespace {

// A host, a player who joined, an invitee who did not, a stranger, and an
// account in no game whose name a forged row might carry.
struct Table {
    // Has to stay the first member: the accounts below are signed up through it in their
    // initialisers, and members are initialised in the order of declaration.
    ServiceProcess service;
    User host = signUp(service, "host");
    User player = signUp(service, "player");
    User invitee = signUp(service, "invitee");
    User stranger = signUp(service, "stranger");
    User named = signUp(service, "named");
    std::string game;

    // The game uses map 1 only. Map 2 exists and is the host's too, so a refusal there means that
    // it is not the game's map, not that it is unknown.
    Table() {
        service.send("POST", host.path("maps"), QJsonObject{{"mapId", "1"}, {"mapName", "Hall"}}, host.token);
        service.send("POST", host.path("maps"), QJsonObject{{"mapId", "2"}, {"mapName", "Cellar"}},
                     host.token);
        const Answer made = service.send("POST", host.path("games"),
                                         QJsonObject{{"gameName", "Raid"},
                                                     {"mapId", 1},
                                                     {"gameDesc", ""},
                                                     {"invitedPlayers", QJsonArray{"player", "invitee"}}},
                                         host.token);
        game = std::to_string(made.first().value("gameId").toInteger());
        service.send("PUT", player.path("games/" + game), QJsonObject{{"accept", true}}, player.token);
    }
    qint64 design(const User& owner, const QString& name) {
        return service
            .send("POST", owner.path("tokens/"),
                  QJsonObject{{"tokenName", name}, {"typeId", "pc"}, {"lastModified", 1}}, owner.token)
            .first()
            .value("tokenId")
            .toInteger();
    }
    // The writer sends the request and the owner is the one named in the row, so the two can be
    // set apart. Calls with the same id address the same row: the host moves the player's token by
    // writing id 9 again.
    int putToken(const User& writer, const User& owner, qint64 design, qint64 map = 1, qint64 id = 9) {
        return service
            .send("PUT", writer.path("gameDataTest"),
                  QJsonObject{{"gameId", game.c_str()},
                              {"mapId", map},
                              {"id", id},
                              {"XX", 3},
                              {"YY", 4},
                              {"tileName", "token"},
                              {"blob", 999},
                              {"tokenId", design},
                              {"tokenOwner", static_cast<qint64>(owner.id)},
                              {"mapObjectType", "pc"},
                              {"lastModified", 10}},
                  writer.token)
            .status;
    }
    // Every way a member reads the designs of the game's tokens.
    std::string designsSeenBy(const User& who) {
        // The three answers are joined so that one search covers them; a hit does not tell which
        // route gave it. The last path is not tied to the game. The 0 in the header lies below the
        // times 1 and 10 that the rows carry, so that none is held back as old.
        std::string all;
        for (const std::string& path :
             {"games/" + game + "/tokens", "games/" + game + "/Tokens", std::string("Tokens")})
            all += service.call({"GET", who.path(path), {}, who.token, {{"If-Modified-Since", "0"}}}).body;
        return all;
    }
};

}  // namespace

// A token row names its owner and design; the service stores it only for a
// member's own design, so that no row opens another account's designs.
TEST(Rights, ATokenRowMayNameOnlyAMemberAndThatMembersDesign) {
    Table t;
    const qint64 secret = t.design(t.named, "Named's secret");
    const qint64 playerRook = t.design(t.player, "Player's rook");
    const qint64 hostWolf = t.design(t.host, "Host's wolf");
    // Has the same owner as the rook but is never placed, which shows whether placing one design
    // opens the others of that player.
    const qint64 spare = t.design(t.player, "Player's unplaced spare");
    struct Case {
        const char* what;
        const User* writer;
        const User* owner;
        qint64 design;
        qint64 map;
        int status;
    };
    // The refusals run first, then the three writes that are accepted. Rows of the host get id 8
    // and others id 9: the player's rook goes into row 9, the host rewrites row 9, and the wolf
    // goes into row 8. With one id for both, the wolf would replace the rook that the checks below
    // look for.
    for (const Case& c : {
             Case{"the host names an account in no game", &t.host, &t.named, secret, 1, 410},
             Case{"the host names the invitee", &t.host, &t.invitee, secret, 1, 410},
             Case{"the host names the player with another's design", &t.host, &t.player, secret, 1, 410},
             Case{"the player names the host", &t.player, &t.host, hostWolf, 1, 410},
             Case{"the player places the host's design as his own", &t.player, &t.player, hostWolf, 1, 410},
             Case{"the player places under another map", &t.player, &t.player, playerRook, 2, 410},
             Case{"the invitee places his own", &t.invitee, &t.invitee, secret, 1, 410},
             Case{"a stranger places", &t.stranger, &t.stranger, secret, 1, 410},
             Case{"the player places his own", &t.player, &t.player, playerRook, 1, 200},
             Case{"the host moves the player's", &t.host, &t.player, playerRook, 1, 200},
             Case{"the host places his own", &t.host, &t.host, hostWolf, 1, 200},
         })
        EXPECT_EQ(t.putToken(*c.writer, *c.owner, c.design, c.map, c.owner == &t.host ? 8 : 9), c.status)
            << c.what;
    for (const User* member : {&t.host, &t.player}) {
        const std::string seen = t.designsSeenBy(*member);
        EXPECT_EQ(seen.find("Named's secret"), std::string::npos) << member->name;
        // Asked of the host only, since the spare is the player's own and may show up in his own
        // list.
        if (member == &t.host) {
            EXPECT_EQ(seen.find("unplaced spare"), std::string::npos);
        }
        // Finding the other member's design also proves that the answers were not empty, in which
        // case the searches for absent names would pass for nothing.
        EXPECT_NE(seen.find(member == &t.host ? "Player's rook" : "Host's wolf"), std::string::npos)
            << member->name << " sees the other's placed design";
    }

    // Chat names only tokens placed in the game.
    auto address = [&](qint64 design) {
        // The recipient is written as account and design with a colon between, so account 3 and
        // design 5 give "3:5". Using the design as the time keeps the two messages apart.
        return t.service.send("POST", t.host.path("chat"),
                              QJsonObject{{"fromId", static_cast<qint64>(t.host.id)},
                                          {"gameId", t.game.c_str()},
                                          {"to", QString("%1:%2").arg(t.player.id).arg(design)},
                                          {"text", "hi"},
                                          {"ts", design}},
                              t.host.token);
    };
    // The whole answer is kept because the refusal must not give away the name of the spare
    // either.
    const Answer unplaced = address(spare);
    EXPECT_EQ(unplaced.status, 410);
    EXPECT_EQ(unplaced.body.find("unplaced spare"), std::string::npos);
    EXPECT_EQ(address(playerRook).status, 200);

    // Tiles are the host's, and only under the game's own map.
    auto tile = [&](const User& who, qint64 map) { return putTile(t.service, who, t.game, map); };
    EXPECT_EQ(tile(t.host, 2), 410);
    EXPECT_EQ(tile(t.host, 1), 200);
    const Answer rows = t.service.call({"GET",
                                        t.player.path("games/" + t.game + "/tiles"),
                                        {},
                                        t.player.token,
                                        {{"If-Modified-Since", "0"}}});
    // A 410 alone would not prove that nothing was stored, so the rows are read back as the player
    // sees them.
    EXPECT_EQ(rows.body.find("\"mapId\":2"), std::string::npos);
}
