/*
 * Plays shared games against a running service over HTTP: invitations, tile and token changes,
 * chat, settings and the streams that announce them. Each test has its own fixture and so its own
 * service, with three accounts and a map of one tile set up before the body runs. A game starts
 * with makeGame, and the invited player accepts by PUT before any test places his tokens. Changes
 * go in by PUT, POST or DELETE, stream readers show which account hears of them, and GETs with
 * If-Modified-Since read back what was stored.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <memory>

#include "ServiceHarness.h"

using namespace servicetest;
using namespace std::chrono_literals;

namespace {

// A host with a map and a game, a player who joined it and an outsider.
class Live : public ::testing::Test {
protected:
    // The accounts come first because the later paths and tokens are taken from them, and the map
    // has to exist before its tile is stored. The one tile, id 1 at (2, 2), is what later tests
    // find copied into their games. The answers are not checked here, so a failed step shows up in
    // the test that needs it.
    void SetUp() override {
        host = signUp(service, "host");
        player = signUp(service, "player");
        outsider = signUp(service, "outsider");
        service.send("POST", host.path("maps"),
                     QJsonObject{{"mapId", "1"}, {"mapName", "Hall"}, {"category", 3}}, host.token);
        service.send("PUT", host.path("mapSwath/1"),
                     QJsonArray{QJsonObject{{"id", 1},
                                            {"mapId", 1},
                                            {"XX", 2},
                                            {"YY", 2},
                                            {"tileName", "stone"},
                                            {"blob", 1},
                                            {"lastModified", 5}}},
                     host.token);
    }
    // Returns the game's id as text, ready for paths and JSON. Both success codes pass, since 206
    // is the answer when some invitee is unknown. The check is an EXPECT because gtest's ASSERT
    // macros need a function that returns void. Without an id in the answer the result is "0".
    std::string makeGame(const QJsonArray& invited) {
        const Answer a = service.send(
            "POST", host.path("games"),
            QJsonObject{{"gameName", "Raid"}, {"mapId", 1}, {"gameDesc", "d"}, {"invitedPlayers", invited}},
            host.token);
        EXPECT_TRUE(a.status == 201 || a.status == 206) << a.body;
        return std::to_string(a.first().value("gameId").toInteger());
    }
    // An empty `to` addresses the whole room. A single reader is given as an account id followed
    // by a colon, such as "12:". Callers choose `ts` themselves, and sending a message again with
    // the same `ts` counts as a repeat, not as a second message.
    Answer chat(const User& from, const std::string& game, const std::string& to, bool secret, qint64 ts,
                const char* verb = "says to") {
        return service.send("POST", from.path("chat"),
                            QJsonObject{{"fromId", static_cast<qint64>(from.id)},
                                        {"fromTokenId", 0},
                                        {"to", QString::fromStdString(to)},
                                        {"toAll", to.empty()},
                                        {"gameId", game.c_str()},
                                        {"private", secret},
                                        {"verb", verb},
                                        {"text", "hello"},
                                        {"ts", ts}},
                            from.token);
    }
    // Stores a token design in the owner's account and returns its id, which a placement on the
    // field then refers to. A missing id reads as 0.
    qint64 design(const User& owner, const char* name = "Rook") {
        return service
            .send("POST", owner.path("tokens/"),
                  QJsonObject{{"tokenName", name}, {"typeId", "pc"}, {"lastModified", 1}}, owner.token)
            .first()
            .value("tokenId")
            .toInteger();
    }
    // A player's token placed on the game's field, as the device sends it.
    QJsonObject placement(const std::string& game, qint64 design) const {
        // The owner is the player whoever sends the row, so the host can move the same token with
        // it. The id is fixed at 1, so sending the row again changes that token instead of adding
        // another.
        return {{"gameId", game.c_str()},
                {"mapId", 1},
                {"id", 1},
                {"XX", 4},
                {"YY", 5},
                {"tileName", "token"},
                {"blob", 999},
                {"tokenId", design},
                {"tokenOwner", static_cast<qint64>(player.id)},
                {"mapObjectType", "pc"},
                {"lastModified", 50}};
    }
    // A mark of 0 asks for every token, and removed ones come too, with `deleted` set to 1. If the
    // answer is empty, at(0) is undefined and its fields read as 0 or as empty text, so check the
    // size where the row's presence matters.
    QJsonArray tokensFor(const std::string& game, const User& u) {
        return service
            .call({"GET", u.path("games/" + game + "/tokens"), {}, u.token, {{"If-Modified-Since", "0"}}})
            .json()
            .toArray();
    }
    // Stream readers are locals of the test bodies, so they are gone before the fixture and its
    // service are destroyed.
    ServiceProcess service;
    User host, player, outsider;
};

}  // namespace

// An account's stream carries its words to the holder of its token alone,
// and streams that others open in its name neither hear it nor close it.
TEST_F(Live, AStreamOpensOnlyWithItsOwnersToken) {
    StreamReader own(service.port(), std::to_string(player.id), player.token);
    EXPECT_TRUE(own.waitFor("Sync", 3s));
    EXPECT_EQ(own.status(), 200);
    EXPECT_EQ(own.chunks().front(), "Sync");  // each word is a chunk of its own
    std::vector<std::unique_ptr<StreamReader>> forged;
    // No token, a made-up one, and a real one that belongs to another account, three streams for
    // each, make nine attempts on the player's stream.
    for (const std::string& token : {std::string(), std::string("not-a-token"), outsider.token})
        for (int i = 0; i < 3; ++i)
            forged.push_back(
                std::make_unique<StreamReader>(service.port(), std::to_string(player.id), token));
    for (auto& f : forged) EXPECT_EQ(f->status(), 401);
    // An account that does not exist gets the same 401 as a wrong token, so the status does not
    // tell which ids are taken.
    StreamReader unknown(service.port(), "999999", outsider.token);
    EXPECT_EQ(unknown.status(), 401);

    makeGame(QJsonArray{"player"});
    EXPECT_TRUE(own.waitFor("inviteStatus", 2s)) << "the owner's stream stayed open";
    // This comes after the owner's stream has received the word, so the event is known to have
    // gone out before its absence elsewhere is checked.
    for (auto& f : forged) EXPECT_FALSE(f->heard("inviteStatus"));
}

// Follows one game from invitation to play. Both streams are open before the game exists, and the
// outsider's serves as the control that must hear nothing of it.
TEST_F(Live, InvitationAcceptAndMovesReachTheRightStreams) {
    StreamReader playerStream(service.port(), std::to_string(player.id), player.token);
    StreamReader outsiderStream(service.port(), std::to_string(outsider.id), outsider.token);
    ASSERT_TRUE(playerStream.waitFor("Sync", 3s));

    // The account is called "player", so inviting "PLAYER" shows that names are matched without
    // regard to case. Only "ghost" comes back as failed, and the game is made all the same.
    const Answer made = service.send("POST", host.path("games"),
                                     QJsonObject{{"gameName", "Raid"},
                                                 {"mapId", 1},
                                                 {"gameDesc", "d"},
                                                 {"invitedPlayers", QJsonArray{"PLAYER", "ghost"}}},
                                     host.token);
    ASSERT_EQ(made.status, 206);  // the unknown invitee is named back
    EXPECT_EQ(made.first().value("failedPlayers").toArray(), (QJsonArray{"ghost"}));
    const std::string g = std::to_string(made.first().value("gameId").toInteger());
    EXPECT_TRUE(playerStream.waitFor("inviteStatus", 2s));

    const QJsonObject invitation =
        service.get(player.path("games"), player.token).json().toArray().at(0).toObject();
    EXPECT_TRUE(invitation.value("pendingInvite").toBool());
    EXPECT_EQ(invitation.value("ownerName").toString(), "host");
    // The request for the game named no category. The 3 comes from the map created in SetUp.
    EXPECT_EQ(invitation.value("category").toInt(), 3);
    ASSERT_EQ(
        service.send("PUT", player.path("games/" + g), QJsonObject{{"accept", true}}, player.token).status,
        200);
    EXPECT_FALSE(service.get(player.path("games"), player.token)
                     .json()
                     .toArray()
                     .at(0)
                     .toObject()
                     .value("pendingInvite")
                     .toBool());
    // The host's map was copied into the game.
    const QJsonArray copied =
        service
            .call(
                {"GET", player.path("games/" + g + "/tiles"), {}, player.token, {{"If-Modified-Since", "0"}}})
            .json()
            .toArray();
    ASSERT_EQ(copied.size(), 1);
    // The copied tile's storage time becomes the mark against which the later changes are
    // measured.
    const qint64 seen = copied.at(0).toObject().value("updatedToDB").toInteger();

    StreamReader hostStream(service.port(), std::to_string(host.id), host.token);
    // Ids 10, 11 and 12 carry the same device time, 100, far behind the mark. They count as new
    // only because the service stamps them itself.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(service
                      .send("PUT", host.path("gameDataTest"),
                            QJsonObject{{"gameId", g.c_str()},
                                        {"mapId", 1},
                                        {"id", 10 + i},
                                        {"XX", i},
                                        {"YY", 0},
                                        {"tileName", "stone"},
                                        {"blob", 1},
                                        {"lastModified", 100}},
                            host.token)
                      .status,
                  200);
    EXPECT_TRUE(playerStream.waitFor("gameData", 2s));
    EXPECT_FALSE(outsiderStream.heard("gameData"));
    // The earlier mark is sent back, so the answer has to contain the three tiles stored since
    // then.
    const QJsonArray changed = service
                                   .call({"GET",
                                          player.path("games/" + g + "/tiles"),
                                          {},
                                          player.token,
                                          {{"If-Modified-Since", std::to_string(seen)}}})
                                   .json()
                                   .toArray();
    // The answer reaches back a little before the mark (device clocks);
    // what is newer rises by 5 ms at least, row after row.
    std::vector<qint64> newer;
    for (const auto& r : changed)
        if (r.toObject().value("updatedToDB").toInteger() > seen)
            newer.push_back(r.toObject().value("updatedToDB").toInteger());
    ASSERT_EQ(newer.size(), 3u);
    qint64 last = seen;
    // Stamps are compared in the order the rows arrived, so this checks the sorting as well as the
    // spacing. With a mark of 1000 the three rows need at least 1005, 1010 and 1015.
    for (qint64 stamp : newer) {
        EXPECT_GE(stamp, last + 5);
        last = stamp;
    }
    // One hour past the newest stamp, in milliseconds, is far beyond any small reach back, so
    // nothing may come.
    const std::string ahead = std::to_string(last + 3600 * 1000);
    EXPECT_TRUE(service
                    .call({"GET",
                           player.path("games/" + g + "/tiles"),
                           {},
                           player.token,
                           {{"If-Modified-Since", ahead}}})
                    .json()
                    .toArray()
                    .isEmpty());
    const QJsonArray full = service
                                .call({"GET",
                                       player.path("games/" + g + "/gameData"),
                                       {},
                                       player.token,
                                       {{"If-Modified-Since", "0"}}})
                                .json()
                                .toArray();
    // One tile copied from the map and three placed by the host make four. The count in element 0
    // has to agree with the rows in element 1.
    EXPECT_EQ(full.at(0).toObject().value("count").toInt(), 4);
    EXPECT_EQ(full.at(1).toArray().size(), 4);
}

// A live fetch's mark is the newest stamp of an answer taken whole: the next
// answer holds every row stored since, whatever its device's clock said, and
// none stored before, so a quiet game answers with nothing.
TEST_F(Live, LiveFetchesSendWhatWasStoredAfterTheMarkAndNothingElse) {
    const std::string g = makeGame(QJsonArray{"player"});
    service.send("PUT", player.path("games/" + g), QJsonObject{{"accept", true}}, player.token);
    // `what` is the last part of the path, "tiles" or "tokens", and `since` is the mark in
    // milliseconds. Each kind is fetched, and keeps its mark, on its own.
    auto fetch = [&](const char* what, qint64 since) {
        return service
            .call({"GET",
                   player.path("games/" + g + "/" + what),
                   {},
                   player.token,
                   {{"If-Modified-Since", std::to_string(since)}}})
            .json()
            .toArray();
    };
    // Starts from the old mark, so an empty answer leaves it where it was and it never moves back.
    auto newest = [](const QJsonArray& rows, qint64 mark) {
        for (const auto& r : rows) mark = std::max(mark, r.toObject().value("updatedToDB").toInteger());
        return mark;
    };
    // Sorted so that the comparisons below test which rows came, not their order.
    auto ids = [](const QJsonArray& rows) {
        std::vector<qint64> out;
        for (const auto& r : rows) out.push_back(r.toObject().value("id").toInteger());
        std::sort(out.begin(), out.end());
        return out;
    };
    const qint64 tileMark = newest(fetch("tiles", 0), 0);
    // Starting from tileMark gives the token fetch a usable mark even if no token row comes back.
    // A mark of 0 would ask for everything again.
    const qint64 tokenMark = newest(fetch("tokens", 0), tileMark);
    // With a mark of 0 the next fetch would ask for the whole map and say nothing about live
    // fetches.
    ASSERT_GT(tileMark, 0);
    EXPECT_TRUE(fetch("tiles", tileMark).isEmpty());  // the copied map is not sent again

    // Devices' clocks far behind and far ahead of the service's.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // One device time lies just after the epoch, the other an hour in the future. Going by them,
    // tile 20 would be missed as old, and tile 21 would push the mark so far ahead that later
    // changes were lost.
    for (const auto& [id, time] :
         {std::pair<int, qint64>{20, 100}, std::pair<int, qint64>{21, now + 3'600'000}})
        ASSERT_EQ(service
                      .send("PUT", host.path("gameDataTest"),
                            QJsonObject{{"gameId", g.c_str()},
                                        {"mapId", 1},
                                        {"id", id},
                                        {"XX", id},
                                        {"YY", 0},
                                        {"tileName", "stone"},
                                        {"blob", 1},
                                        {"lastModified", time}},
                            host.token)
                      .status,
                  200);
    // The player's row has a token id and an owner, so it belongs to the token fetch. design()
    // runs while the arguments are being built, so the design exists before the placement that
    // names it is sent.
    ASSERT_EQ(service
                  .send("PUT", player.path("gameDataTest"),
                        QJsonObject{{"gameId", g.c_str()},
                                    {"mapId", 1},
                                    {"id", 7},
                                    {"XX", 4},
                                    {"YY", 5},
                                    {"tileName", "token"},
                                    {"blob", 999},
                                    {"tokenOwner", static_cast<qint64>(player.id)},
                                    {"tokenId", design(player)},
                                    {"mapObjectType", "pc"},
                                    {"lastModified", 100}},
                        player.token)
                  .status,
              200);
    const QJsonArray tiles = fetch("tiles", tileMark);
    // Tiles 20 and 21 arrive despite their clocks. Token 7 is left to the other fetch, and the
    // copied tile 1 is older than the mark.
    EXPECT_EQ(ids(tiles), (std::vector<qint64>{20, 21}));
    const QJsonArray tokens = fetch("tokens", tokenMark);
    EXPECT_EQ(ids(tokens), (std::vector<qint64>{7}));
    // Raising the mark to the newest stamp just received must leave nothing to send, or a device
    // would fetch the same rows again and again.
    EXPECT_TRUE(fetch("tiles", newest(tiles, tileMark)).isEmpty());
    EXPECT_TRUE(fetch("tokens", newest(tokens, tokenMark)).isEmpty());

    // The full download's mark is a device's time: it still reaches back.
    const QJsonArray full = service
                                .call({"GET",
                                       player.path("games/" + g + "/gameData"),
                                       {},
                                       player.token,
                                       {{"If-Modified-Since", std::to_string(now)}}})
                                .json()
                                .toArray();
    // Tile 1 was in the game before `now` was taken and is still included. This download also
    // brings tiles and tokens together, unlike the two live fetches.
    EXPECT_EQ(ids(full.at(1).toArray()), (std::vector<qint64>{1, 7, 20, 21}));
}

// The service, not a device's clock, orders a game's changes: each change
// it answers 200 is the one stored, under the time its answer gives, and
// every fetch of the row carries that time.
TEST_F(Live, TheServiceOrdersAGamesChangesWhateverTheDevicesClocksSay) {
    const std::string g = makeGame(QJsonArray{"player"});
    service.send("PUT", player.path("games/" + g), QJsonObject{{"accept", true}}, player.token);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 hour = 3'600'000;
    // All five changes reuse this row with the same id, so each one overwrites the one before and
    // a dropped change would leave the old values visible.
    QJsonObject row = placement(g, design(player));
    qint64 last = 0;
    // `clock` goes out as the device's time, and `x` marks the change so that a reader can tell
    // which one was stored.
    struct Change {
        const User* who;
        qint64 clock;
        int x;
        bool deleted;
    };
    // Each device clock contradicts the sending order somewhere: the second change claims to be
    // two hours older than the first. Ordering by device time would drop it and keep XX at 4
    // instead of 8. The deletion repeats 16 because a removed token keeps its stored place.
    for (const Change& c :
         {Change{&player, now + hour, 4, false}, Change{&host, now - hour, 8, false},
          Change{&player, now - 2 * hour, 12, false}, Change{&host, now + 2 * hour, 16, false},
          Change{&host, now - 3 * hour, 16, true}}) {
        row["lastModified"] = c.clock;
        row["XX"] = c.x;
        row["deleted"] = c.deleted ? 1 : 0;
        const Answer a = service.send("PUT", c.who->path("gameDataTest"), row, c.who->token);
        ASSERT_EQ(a.status, 200) << c.x;
        const qint64 stamp = a.first().value("lastModified").toInteger();
        // Successive changes lie at least 5 ms apart, so no two share a stamp. On the first pass
        // `last` is 0 and the check holds for any real time.
        EXPECT_GE(stamp, last + 5) << c.x;
        // The device clocks are off by one to three hours, so a stamp within a minute of the
        // present cannot have been taken from them.
        EXPECT_LT(std::abs(stamp - QDateTime::currentMSecsSinceEpoch()), 60'000) << c.x;
        last = stamp;
        // Sender and receiver must see the same row under the same time, or their devices would
        // disagree about which change is the latest.
        for (const User* reader : {&host, &player}) {
            const QJsonObject seen = tokensFor(g, *reader).at(0).toObject();
            EXPECT_EQ(seen.value("XX").toInt(), c.x) << reader->name;
            EXPECT_EQ(seen.value("lastModified").toInteger(), stamp) << reader->name;
            EXPECT_EQ(seen.value("deleted").toInt(), c.deleted ? 1 : 0) << reader->name;
        }
    }
}

// Follows one token through placing, removal and return. The stored row is the same for both
// readers, but its kind depends on who asks.
TEST_F(Live, TokenKindsAreMadePerReceiverAndDeletionsKeepTheRow) {
    const std::string g = makeGame(QJsonArray{"player"});
    service.send("PUT", player.path("games/" + g), QJsonObject{{"accept", true}}, player.token);
    const qint64 rook = design(player);
    const QJsonObject placed = placement(g, rook);
    ASSERT_EQ(service.send("PUT", player.path("gameDataTest"), placed, player.token).status, 200);
    // The owner sees his own token as "pc", while to the host the same row is "opc", another
    // player's. The kind is therefore worked out for each answer and cannot be read as a fixed
    // property of the row.
    EXPECT_EQ(tokensFor(g, player).at(0).toObject().value("mapObjectType").toString(), "pc");
    EXPECT_EQ(tokensFor(g, host).at(0).toObject().value("mapObjectType").toString(), "opc");
    EXPECT_EQ(tokensFor(g, host).at(0).toObject().value("tokenName").toString(), "Rook");
    // The capital letter matters: "Tokens" lists the designs used in the game, while "tokens"
    // lists the pieces placed on its field.
    const QJsonArray designs = service.get(host.path("games/" + g + "/Tokens"), host.token).json().toArray();
    ASSERT_EQ(designs.size(), 1);
    EXPECT_EQ(designs.at(0).toObject().value("typeId").toString(), "opc");

    // The removal carries junk; the stored place and owner stay with the tombstone.
    QJsonObject removal = placed;
    // Place and design are overwritten with zeros on purpose. If the service stored them, the row
    // would lose its position and its link to the design.
    removal["deleted"] = 1;
    removal["XX"] = 0;
    removal["YY"] = 0;
    removal["tokenId"] = 0;
    removal["lastModified"] = 60;
    ASSERT_EQ(service.send("PUT", player.path("gameDataTest"), removal, player.token).status, 200);
    const QJsonObject gone = tokensFor(g, host).at(0).toObject();
    EXPECT_EQ(gone.value("deleted").toInt(), 1);
    // Still the 4 from the placement, not the 0 that came with the removal.
    EXPECT_EQ(gone.value("XX").toInt(), 4);
    EXPECT_EQ(gone.value("tokenId").toInteger(), rook);
    const QJsonArray deleted =
        service.get(host.path("games/" + g + "/gameData/deleted"), host.token).json().toArray();
    EXPECT_EQ(deleted.at(0).toObject().value("tokenOwner").toInteger(), player.id);
    // A later placement revives it.
    removal.remove("deleted");
    // The design id has to be given again, since the removal set it to 0 in this object. XX and YY
    // stay 0 here, and just the cleared flag is checked afterwards.
    removal["tokenId"] = rook;
    removal["lastModified"] = 70;
    service.send("PUT", player.path("gameDataTest"), removal, player.token);
    EXPECT_EQ(tokensFor(g, host).at(0).toObject().value("deleted").toInt(), 0);
}

// Leaving a game is a DELETE by the player on his own path to it. The host keeps the game and must
// learn that the player's tokens are gone.
TEST_F(Live, APlayerWhoLeavesTakesHisTokensFromTheField) {
    const std::string g = makeGame(QJsonArray{"player"});
    service.send("PUT", player.path("games/" + g), QJsonObject{{"accept", true}}, player.token);
    const QJsonObject placed = placement(g, design(player));
    ASSERT_EQ(service.send("PUT", player.path("gameDataTest"), placed, player.token).status, 200);
    // The token has to be on the field first, or the tombstone below would prove nothing about
    // leaving.
    ASSERT_EQ(tokensFor(g, host).at(0).toObject().value("deleted").toInt(), 0);

    StreamReader hostStream(service.port(), std::to_string(host.id), host.token);
    ASSERT_TRUE(hostStream.waitFor("Sync", 3s));
    // Any success code will do, with or without a body.
    ASSERT_LT(service.call({"DELETE", player.path("games/" + g), {}, player.token}).status, 300);
    EXPECT_TRUE(hostStream.waitFor("gameData", 2s)) << "the host fetches the removal";
    const QJsonArray left = tokensFor(g, host);
    // The row is marked, not erased, so a device that already shows the token can learn of its
    // removal through an ordinary fetch.
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).toObject().value("deleted").toInt(), 1);
}

TEST_F(Live, SettingsMoveTheRecordTimeOnlyWhenTheyChange) {
    const std::string g = makeGame(QJsonArray{"player"});
    // The same values that makeGame sent, so storing them again is no change and must leave the
    // record time alone.
    const QJsonObject settings{
        {"gameName", "Raid"}, {"mapId", 1}, {"gameDesc", "d"}, {"invitedPlayers", QJsonArray{"player"}}};
    // Reads the record time afresh on every call, through the host's own view of the game.
    auto stamp = [&] {
        return service.get(host.path("games/" + g), host.token).first().value("lastModified").toInteger();
    };
    const auto before = stamp();
    ASSERT_EQ(service.send("PUT", host.path("games/" + g), settings, host.token).status, 200);
    EXPECT_EQ(stamp(), before);
    QJsonObject renamed = settings;
    renamed["gameName"] = "Siege";
    ASSERT_EQ(service.send("PUT", host.path("games/" + g), renamed, host.token).status, 200);
    // A new name is a real change, so the time has to rise.
    EXPECT_GT(stamp(), before);
    // A view is the caller's own and changes nothing else.
    service.send("PUT", player.path("games/" + g), QJsonObject{{"accept", true}}, player.token);
    service.send("PUT", player.path("games/" + g),
                 QJsonObject{{"mapPanX", 40}, {"mapPanY", 50}, {"lastZoom", 2}}, player.token);
    // The same game gives 40 to the player and 0 to the host, so the pan position is kept per
    // member and not in the shared record.
    EXPECT_EQ(service.get(player.path("games/" + g), player.token).first().value("mapPanX").toInt(), 40);
    EXPECT_EQ(service.get(host.path("games/" + g), host.token).first().value("mapPanX").toInt(), 0);
    // Dropping the player from the list ends the membership.
    StreamReader playerStream(service.port(), std::to_string(player.id), player.token);
    // The list in the settings is the full membership, not an addition to it, so an empty one
    // removes everybody who was invited.
    renamed["invitedPlayers"] = QJsonArray{};
    service.send("PUT", host.path("games/" + g), renamed, host.token);
    EXPECT_TRUE(playerStream.waitFor("inviteStatus", 2s));
    // The game is answered as not found, just as if it did not exist for the former member.
    EXPECT_EQ(service.get(player.path("games/" + g), player.token).status, 404);
}

// Three members are needed: one who writes, one who may read, and a third who must not notice
// anything, neither in the room, nor in the count, nor on the stream.
TEST_F(Live, SecretMessagesAndHiddenRollsReachOnlyTheirReaders) {
    const User third = signUp(service, "third");
    const std::string g = makeGame(QJsonArray{"player", "third"});
    // The list's type is written out because `player` is a plain member and `third` a const local.
    // Their addresses have different types, and a bare braced list could not be deduced.
    for (const User* u : std::initializer_list<const User*>{&player, &third})
        service.send("PUT", u->path("games/" + g), QJsonObject{{"accept", true}}, u->token);

    // Opened once the game exists, so this stream hears "Chat" once while catching up. The counts
    // below start from that one.
    StreamReader thirdStream(service.port(), std::to_string(third.id), third.token);
    StreamReader hostStream(service.port(), std::to_string(host.id), host.token);
    ASSERT_TRUE(thirdStream.waitFor("Sync", 3s));
    ASSERT_EQ(chat(player, g, std::to_string(host.id) + ":", true, 1000).status, 200);
    EXPECT_EQ(chat(player, g, std::to_string(host.id) + ":", true, 1000).status,
              200);                                                    // re-sent: stored once
    ASSERT_EQ(chat(player, g, "", true, 2000, "rolled").status, 200);  // hidden roll: host only
    EXPECT_TRUE(hostStream.waitFor("Chat", 2s));

    // The answer is one object with the game ids as keys, and this picks the room of the game
    // under test as the given account sees it.
    auto roomFor = [&](const User& u) {
        return service.call({"GET", u.path("chat"), {}, u.token, {{"If-Modified-Since", "0"}}})
            .first()
            .value(g.c_str())
            .toArray();
    };
    // The secret message and the hidden roll make two for the host. The sender sees both of his
    // own as well, and the repeated message adds nothing.
    EXPECT_EQ(roomFor(host).size(), 2);
    EXPECT_EQ(roomFor(player).size(), 2);
    EXPECT_EQ(roomFor(third).size(), 0);  // the key is there, empty
    // Only the catch-up on connecting said "Chat" to the third player.
    EXPECT_EQ(std::count(thirdStream.chunks().begin(), thirdStream.chunks().end(), "Chat"), 1);
    // The number of new messages is held to the same rule as the room, since a count above 0 would
    // tell the third player that others are whispering.
    EXPECT_EQ(service.call({"GET", third.path("chat/ts"), {}, third.token, {{"If-Modified-Since", "0"}}})
                  .first()
                  .value("newChats")
                  .toInt(),
              0);
    EXPECT_EQ(service.call({"GET", host.path("chat/ts"), {}, host.token, {{"If-Modified-Since", "0"}}})
                  .first()
                  .value("newChats")
                  .toInt(),
              2);

    ASSERT_EQ(chat(host, g, "", false, 3000).status, 200);
    // Waiting for "Chat" would return at once, as the word was already heard. The loop counts
    // instead, up to two seconds, and waits for a word that does not come just to pause 100 ms
    // between looks.
    for (auto start = std::chrono::steady_clock::now();
         std::count(thirdStream.chunks().begin(), thirdStream.chunks().end(), "Chat") < 2 &&
         std::chrono::steady_clock::now() - start < 2s;)
        thirdStream.waitFor("never", 100ms);
    EXPECT_EQ(std::count(thirdStream.chunks().begin(), thirdStream.chunks().end(), "Chat"), 2);
    const QJsonArray room = roomFor(third);
    // The public message is the first and only one the third player can read, although the room
    // now holds three.
    ASSERT_EQ(room.size(), 1);
    EXPECT_EQ(room.at(0).toObject().value("fromAccount").toString(), "host");
    const QJsonArray hostRoom = roomFor(host);
    // Times have to rise strictly from row to row, so the room is sorted and no two messages share
    // a storage time.
    for (int i = 1; i < hostRoom.size(); ++i)
        EXPECT_GT(hostRoom.at(i).toObject().value("addedToDB").toInteger(),
                  hostRoom.at(i - 1).toObject().value("addedToDB").toInteger());
    // The chatters: the host may speak as himself.
    const QJsonObject chatters = service.get(host.path("chatters"), host.token).first();
    // Both lists, "from" and "to", are keyed by game id in the same way as the chat rooms.
    EXPECT_EQ(chatters.value("from")
                  .toObject()
                  .value(g.c_str())
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("tokenId")
                  .toInt(),
              -99);
    EXPECT_EQ(chatters.value("to").toObject().value(g.c_str()).toArray().size(), 2);
}

// The game is made before the stream opens, so what the stream hears about it comes from catching
// up. The player has not accepted yet, so a pending invitation is enough to be told.
TEST_F(Live, StreamCatchesUpOnConnecting) {
    makeGame(QJsonArray{"player"});
    StreamReader stream(service.port(), std::to_string(player.id), player.token);
    EXPECT_TRUE(stream.waitFor("inviteStatus", 2s));
    // These two are looked up without waiting, so they must have arrived by the time
    // "inviteStatus" has. Sending the words in another order could break this.
    EXPECT_TRUE(stream.heard("gameData"));
    EXPECT_TRUE(stream.heard("Chat"));
    // The outsider is in no game. His stream opens and says "Sync", but has no game to catch up
    // on.
    StreamReader quiet(service.port(), std::to_string(outsider.id), outsider.token);
    ASSERT_TRUE(quiet.waitFor("Sync", 3s));
    EXPECT_FALSE(quiet.heard("gameData"));
}

// Recentring shifts every tile of the game by an offset. Doing that twice would misplace the whole
// map, so a repeated message must have no further effect.
TEST_F(Live, TheHostRecentresTheGamesCopyOnce) {
    const std::string g = makeGame(QJsonArray{"player"});
    service.send("PUT", player.path("games/" + g), QJsonObject{{"accept", true}}, player.token);
    // The change itself sits in "json", inside an envelope with an id and a verb. Sending this
    // very object again is what makes the second request a repeat.
    const QJsonObject recentre{{"id", 0},
                               {"verb", "PUT"},
                               {"json", QJsonObject{{"lastModified", 9000},
                                                    {"id", 0},
                                                    {"changeType", "centerMap"},
                                                    {"XX", 1},
                                                    {"YY", -3},
                                                    {"gameId", g.c_str()},
                                                    {"mapId", 1}}}};
    // The player is a member of the game but may not move its map. His attempt comes first, so if
    // it did shift the tile, the final position would show it.
    EXPECT_EQ(service.send("PUT", player.path("mapData"), recentre, player.token).status, 410);
    StreamReader playerStream(service.port(), std::to_string(player.id), player.token);
    // The repeat is answered 200 like the first, so a device that missed the answer can send it
    // again without getting an error.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(service.send("PUT", host.path("mapData"), recentre, host.token).status, 200);
    EXPECT_TRUE(playerStream.waitFor("gameData", 2s));
    const QJsonArray tiles =
        service
            .call(
                {"GET", player.path("games/" + g + "/tiles"), {}, player.token, {{"If-Modified-Since", "0"}}})
            .json()
            .toArray();
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_EQ(tiles.at(0).toObject().value("XX").toInt(), 1);  // 2 - 1, once
    // The offset is subtracted: 2 - (-3) is 5. Applied twice, the tile would be at (0, 8) instead
    // of (1, 5).
    EXPECT_EQ(tiles.at(0).toObject().value("YY").toInt(), 5);
    // The host's own map is not the game's copy and stays where it was.
    const QJsonArray own =
        service.call({"GET", host.path("mapData/1"), {}, host.token, {{"If-Modified-Since", "0"}}})
            .json()
            .toArray();
    // The tile in the host's account is still at 2, where SetUp put it, so the game works on its
    // own copy.
    EXPECT_EQ(own.at(1).toArray().at(0).toObject().value("XX").toInt(), 2);
}
