// A player drags his token onto the bar while a live fetch is out: its
// answer, made before the service heard of the removal, still holds the
// token. Whatever his clock, the token stays off his map, his rows and his
// fog, as it is gone at the service and on the host's device. The host's
// own erased tile stays off her page the same way.

#include "play/GameDevice.h"

#include "net/OutgoingQueue.h"
#include "support/RecordingRelay.h"
#include "tiles/rows/RowWriter.h"

#include <QJsonDocument>

namespace vellane::games::testing {
namespace {

using vellane::testing::RecordingRelay;

constexpr std::int64_t kHour = 3'600'000;

struct Race {
    const char* name;
    std::int64_t clock;  // the player's clock against the service's
    // The host moved the token just before, and the player had not heard:
    // the answer holds a change newer than the copy he removed.
    bool hostMovedIt;
};
void PrintTo(const Race& race, std::ostream* out) {
    *out << race.name;
}

// The device's requests are answered and its fetches applied.
void quiet(Device& d) {
    ASSERT_TRUE(waitUntil([&] { return d.seat.rest.inFlight() == 0 && !d.game->live().fetching(); }));
    Device::settle();
}
std::optional<GameDataRow> placed(Seat& s, std::int64_t owner, std::int64_t id) {
    const auto rows =
        s.db.callDB(Db::User, "gameData", "*",
                    {"WHERE gameId = ? AND tokenOwner = ? AND id = ? AND blob = 999", {s.gameId, owner, id}});
    if (rows.empty()) return std::nullopt;
    return GameDataRow::fromRow(rows.front());
}

class RemovalRace : public GameTable, public ::testing::WithParamInterface<Race> {};

TEST_P(RemovalRace, ATokenTakenOffStaysOffThoughAnOlderAnswerHoldsIt) {
    const Race& race = GetParam();
    Seat& host = seat("hostess");
    Seat& bob = seat("bob", race.clock);
    startGame(host, {&bob}, 1);
    RecordingRelay relay(service);
    bob.rest.setApiBase(relay.base() + "api/");
    Device hostDevice(host), bobDevice(bob);
    hostDevice.open(1, 2, 1);
    bobDevice.open(1, 2, 1);

    // Bob's PC is stored, and his row carries the service's time of it.
    bobDevice.place(bob.design("pc"), "pc", {0, -200});
    const auto mine = bob.db.callDB(Db::User, "gameData", "id", {"WHERE tokenOwner = ?", {bob.id}});
    ASSERT_EQ(mine.size(), 1u);
    const std::int64_t id = mine.front()["id"].toInt();
    const QByteArray putPath = "api/" + bob.path("gameDataTest").toUtf8();
    ASSERT_TRUE(waitUntil([&] {
        const auto stamp =
            QJsonDocument::fromJson(relay.answerTo("PUT", putPath)).object().value("lastModified");
        const auto row = placed(bob, bob.id, id);
        return row && stamp.toInteger() > 0 && row->lastModified == stamp.toInteger();
    }));
    if (race.hostMovedIt) {
        hostDevice.word();
        ASSERT_TRUE(hostDevice.tokenOnMap(bob.id, id));
        hostDevice.drag(hostDevice.tokenOnMap(bob.id, id), MapPoint{200, -200});
        quiet(hostDevice);
    }

    // The removal is slow to reach the service; the fetch of a word is not.
    relay.hold = [&](const vellane::testing::ReceivedRequest& r) {
        return r.method == "PUT" && r.target.contains("gameDataTest");
    };
    const auto own = bobDevice.tokenOnMap(bob.id, id);
    ASSERT_TRUE(own);
    bobDevice.drag(own, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return relay.heldCount() == 1; }));
    bobDevice.word();
    if (!race.hostMovedIt) {
        EXPECT_FALSE(bobDevice.tokenOnMap(bob.id, id)) << "the answer brought back the copy he removed";
        EXPECT_FALSE(placed(bob, bob.id, id));
    }

    relay.hold = [](const vellane::testing::ReceivedRequest&) { return false; };
    relay.release(0);
    ASSERT_TRUE(waitUntil([&] { return relay.answers().size() == relay.count(); }));
    quiet(bobDevice);
    hostDevice.word();
    quiet(hostDevice);

    EXPECT_FALSE(placed(host, bob.id, id)) << "the service and the host have it gone";
    EXPECT_FALSE(placed(bob, bob.id, id));
    EXPECT_EQ(bob.rows(), host.rows());
    EXPECT_FALSE(bobDevice.tokenOnMap(bob.id, id)) << "his page still shows it";
    EXPECT_TRUE(bobDevice.game->fog().visibility().visible == rebuildVisibility({}, 2).fog.visible)
        << "his fog still sees from it";
}

INSTANTIATE_TEST_SUITE_P(Clocks, RemovalRace,
                         ::testing::Values(Race{"HisCopyClockBehind", -2 * kHour, false},
                                           Race{"HisCopyClockAhead", 3 * kHour, false},
                                           Race{"TheHostsMoveClockBehind", -2 * kHour, true},
                                           Race{"TheHostsMoveClockAhead", 3 * kHour, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A player takes his token off again while the service has yet to answer
// its placing. The service keeps changes in the order they reach it: a
// removal that overtook the placing would find nothing to remove, and the
// placing, stored after it, would stand for the host and every other player.
TEST_F(GameTable, ATokenTakenOffBeforeItsPlacingIsAnsweredStaysGone) {
    Seat& host = seat("hostess");
    Seat& bob = seat("bob");
    startGame(host, {&bob}, 1);
    RecordingRelay relay(service);
    bob.rest.setApiBase(relay.base() + "api/");
    Device hostDevice(host), bobDevice(bob);
    hostDevice.open(0, 2, 1);
    bobDevice.open(0, 2, 1);

    relay.hold = [](const vellane::testing::ReceivedRequest& r) {
        return r.method == "PUT" && r.target.contains("gameDataTest") && !r.body.contains("\"deleted\"");
    };
    bobDevice.place(bob.design("pc"), "pc", {0, -200});
    ASSERT_TRUE(waitUntil([&] { return relay.heldCount() == 1; }));
    const auto mine = bob.db.callDB(Db::User, "gameData", "id", {"WHERE tokenOwner = ?", {bob.id}});
    ASSERT_EQ(mine.size(), 1u);
    const std::int64_t id = mine.front()["id"].toInt();
    const auto own = bobDevice.tokenOnMap(bob.id, id);
    ASSERT_TRUE(own);
    bobDevice.drag(own, std::nullopt);
    EXPECT_FALSE(placed(bob, bob.id, id));
    Device::settle();

    relay.hold = [](const vellane::testing::ReceivedRequest&) { return false; };
    relay.release(0);
    ASSERT_TRUE(waitUntil([&] { return relay.answers().size() == relay.count(); }));
    quiet(bobDevice);
    hostDevice.word();
    quiet(hostDevice);
    EXPECT_EQ(relay.sent("PUT", "gameDataTest").size(), 2u);
    EXPECT_FALSE(placed(host, bob.id, id)) << "the placing stands at the service";
    EXPECT_FALSE(hostDevice.tokenOnMap(bob.id, id));
    EXPECT_EQ(bob.rows(), host.rows());
}

// The host erases a tile of her game with the tile tools' writer; the
// removal goes through the outgoing queue and is slow to reach the service,
// while the answer to a word, made before it, still holds the tile.
TEST_F(GameTable, AHostsErasedTileStaysOffThoughAnOlderAnswerHoldsIt) {
    Seat& host = seat("hostess", -2 * kHour);
    Seat& bob = seat("bob");
    startGame(host, {&bob});
    host.change(tile(1, 100, 200, "cairn"));
    RecordingRelay relay(service);
    host.rest.setApiBase(relay.base() + "api/");

    const auto send = [&host](net::RestCall c) { host.rest.restAPI(std::move(c)); };
    std::unique_ptr<tiles::RowWriter> writer;
    net::OutgoingQueue queue(host.db, {.now = [&host] { return host.now(); },
                                       .send = send,
                                       .currentUser = [&host] { return host.id; },
                                       .usingMapFor = [] { return net::MapUse::Game; },
                                       .currentMapId = [&host] { return host.mapId; },
                                       .currentGameId = [&host] { return host.gameId; }});
    writer =
        std::make_unique<tiles::RowWriter>(tiles::RowWriterContext{.db = host.db,
                                                                   .queue = queue,
                                                                   .send = send,
                                                                   .currentUser = [&host] { return host.id; },
                                                                   .now = [&host] { return host.now(); }});
    writer->removing().connect(
        [&host](const GameDataRow& row, std::int64_t at) { host.live().noteLocalRemoval(row, at); });
    writer->stored().connect(
        [&host](const QJsonObject& sent, const QByteArray& answer) { host.live().rowStored(sent, answer); });
    int drawn = 0;
    host.live().tileAdded.connect([&drawn](const GameDataRow&) { ++drawn; });

    const auto stored = host.db.callDB(Db::User, "gameData", "*", {"WHERE id = 1 AND blob = 0"});
    ASSERT_EQ(stored.size(), 1u);
    tiles::TileRow erased = tiles::TileRow::fromJson(GameDataRow::fromRow(stored.front()).toJson());
    erased.lastModified = host.now();
    relay.hold = [](const vellane::testing::ReceivedRequest& r) {
        return r.method == "PUT" && r.target.contains("gameDataTest");
    };
    writer->write({.mapId = host.mapId, .gameId = host.gameId, .inGame = true, .owner = host.id},
                  {{tiles::RowChange::Kind::Delete, erased}});
    ASSERT_TRUE(waitUntil([&] { return relay.heldCount() == 1; }));
    host.word();
    const auto tileOne = [&host] {
        return host.db.callDB(Db::User, "gameData", "id", {"WHERE id = 1 AND blob = 0"}).size();
    };
    EXPECT_EQ(tileOne(), 0u) << "the older answer brought the erased tile back";
    EXPECT_EQ(drawn, 0) << "and drew it";

    relay.hold = [](const vellane::testing::ReceivedRequest&) { return false; };
    relay.release(0);
    ASSERT_TRUE(waitUntil([&] { return relay.answers().size() == relay.count() && queue.inFlight() == 0; }));
    host.word();
    bob.word();
    EXPECT_EQ(tileOne(), 0u);
    EXPECT_EQ(host.rows(), bob.rows()) << "the service has it gone too";
}

}  // namespace
}  // namespace vellane::games::testing
