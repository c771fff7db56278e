// Saving designs against the real service and a real user database.

#include "tokens/TokenOrder.h"
#include "tokens/TokenSaving.h"

#include "net/rest_support.h"
#include "storage/Schema.h"
#include "storage/Text.h"
#include "support/RealService.h"
#include "support/WaitedCall.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellane::tokens::testing {
namespace {

using net::testing::Ui;
using storage::Db;
using storage::TokenRecord;
using vellane::testing::RealService;
using vellane::testing::waitUntil;

// Joins a running service, a signed-in REST client and a user database in a temporary folder, with
// a saver and an order keeper working on both. The tests then compare what the service keeps with
// what the local tables hold. The hooks count blockers and collect results, because saves and
// reorderings end some time after the call that starts them.
class Saving : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RealService::program()) << "vellane-service is not beside the test programs";
        ASSERT_TRUE(service.ready());
        db.openUser(dir.path() + "/user.db");
        for (const char* table : {"Tokens", "lastModifieds", "mapData"})
            db.createTableDB(Db::User, *storage::schema::findUserTable(table));
        // The account has to exist before the sign-in below, and its ID is what the currentUser
        // hooks hand out later.
        const auto created = call({.method = net::Post,
                                   .page = net::RestPath("accounts") / "tokenmaker" / "create",
                                   .body = QJsonObject{{"password", "1234"}, {"email", "tm@example.net"}},
                                   .withResponse = true});
        account = net::parseJSON(created).front().toObject().value("ID").toInteger();
        const auto signedIn = call({.method = net::Post,
                                    .page = net::RestPath("accounts") / "tokenmaker",
                                    .body = QJsonObject{{"password", "1234"}},
                                    .withResponse = true});
        // Later calls go out under this token; a test that replaces it gets its requests refused.
        rest.setAuthToken(net::parseJSON(signedIn).front().toObject().value("auth_token").toString());
        // A missing ID reads as 0, so this stops the test before it works with an account that was
        // not made.
        ASSERT_GT(account, 0);
    }

    net::RestReply call(net::RestCall request) {
        return vellane::testing::waitedCall(rest, std::move(request));
    }

    // The designs that the service keeps for the account.
    QJsonArray keptDesigns() {
        // Time 0 asks for everything changed since the beginning, so the answer is the whole list
        // and not just recent changes.
        const auto answer = net::parseJSON(call({.page = "accounts/" + QString::number(account) + "/Tokens",
                                                 .conditional = {{"If-Modified-Since", std::int64_t{0}}}}));
        return answer.empty() ? QJsonArray() : answer.front().toObject().value("results").toArray();
    }

    // The clock moves on with each reading, so two rows with equal times must have been stamped
    // from a single reading. The lambdas read the fixture's members only when called, after
    // construction.
    SaverHooks hooks() {
        return {.now = [this] { return ++clock; },
                .currentUser = [this] { return account; },
                .blockersOn = [this] { ++blockers; },
                .blockersOff = [this] { --blockers; },
                .listReady = [] { return true; },
                .saved = [this](const SavedDesign& d) { saved.push_back(d); },
                .refused = [this](const QString& m) { refusals.push_back(m); }};
    }

    // Saves and waits until the save has ended one way or the other.
    void save(SaveRequest request) {
        // Counting successes and refusals together lets either outcome end the wait.
        const std::size_t before = saved.size() + refusals.size();
        saver.saveToken(std::move(request));
        EXPECT_TRUE(waitUntil([&] { return saved.size() + refusals.size() > before; }));
        EXPECT_EQ(blockers, 0) << "the save left the input blocked";
    }

    // Writes straight to the local table, so the service knows nothing of the row. Its time of 5
    // lies far below the clock's start of 1000, which makes any later change to the row visible.
    void seed(const QString& kind, std::int64_t id, int order) {
        TokenRecord r{.id = id, .tokenName = "Old", .typeId = kind, .displayOrder = order, .lastModified = 5};
        db.insertDB(Db::User, 5, "Tokens", TokenRecord::columns(), r.values());
    }

    std::vector<TokenRecord> rows(const QString& kind) {
        std::vector<TokenRecord> out;
        for (const auto& row :
             db.callDB(Db::User, "Tokens", "*", {"WHERE typeId = ? ORDER BY displayOrder", {kind}}))
            out.push_back(TokenRecord::fromRow(row));
        return out;
    }

    // The order of these members matters. The client takes its address from the service while it
    // is being built, the saver and the order keeper need the database and the client, and the
    // folder comes first so that it is removed last.
    QTemporaryDir dir;
    RealService service;
    io::HttpClient http;
    Ui ui;
    net::RestClient rest{{.apiBase = service.base() + "api/", .http = &http, .hooks = ui.hooks()}};
    storage::Database db;
    std::int64_t account = 0, clock = 1000;
    int blockers = 0;
    std::vector<SavedDesign> saved;
    std::vector<QString> refusals;
    TokenSaver saver{db, rest, hooks()};
    TokenOrder order{db,
                     rest,
                     {.now = [this] { return ++clock; },
                      .currentUser = [this] { return account; },
                      .blockersOn = [this] { ++blockers; },
                      .blockersOff = [this] { --blockers; }}};

    // Three PC designs, at places 0, 1 and 2; gives their ids in that order.
    std::vector<std::int64_t> threeDesigns() {
        // Each design goes in behind the ones before it, so no save has to move another row.
        std::vector<std::int64_t> ids;
        for (int i = 0; i < 3; ++i) {
            save({.kind = "pc", .tokenName = QString("Pc%1").arg(i), .displayOrder = i});
            ids.push_back(saved.back().record.id);
        }
        return ids;
    }
    // Keyed by id, so a comparison does not depend on the order in which the service lists the
    // designs.
    std::map<std::int64_t, std::int64_t> keptOrder() {
        std::map<std::int64_t, std::int64_t> out;
        for (const auto& v : keptDesigns()) {
            const TokenRecord r = TokenRecord::fromJson(v.toObject());
            out[r.id] = r.displayOrder;
        }
        return out;
    }
    std::map<std::int64_t, std::int64_t> localOrder() {
        std::map<std::int64_t, std::int64_t> out;
        for (const TokenRecord& r : rows("pc")) out[r.id] = r.displayOrder;
        return out;
    }
    // Adds one placed token, on map 1, that refers to the design. It exists only in the local
    // database.
    void placeOnMap(std::int64_t tokenId) {
        db.insertDB(Db::User, 5, "mapData", {"id", "mapId", "blob", "tileName", "tokenId"},
                    {1, 1, 999, "token", static_cast<long long>(tokenId)});
    }
    bool until(const std::function<bool()>& done) { return waitUntil(done); }
};

// The tests compare this look with the one read back from a stored row, so a field that was lost
// or mixed up on the way would show.
TokenLook redX2() {
    return {.tSize = "X2",
            .pColor = "Red",
            .iColor = "Teal",
            .rColor = "Gold",
            .rTexture = 3,
            .rRotation = 90,
            .tIcon = "bow.png"};
}

TEST_F(Saving, ANewDesignTakesItsPlaceAndMovesTheOthersOn) {
    for (int i = 0; i < 3; ++i) seed("pc", 900 + i, i);
    seed("npc", 950, 0);
    // The name goes in already encoded and the description as typed, yet both must end up encoded
    // exactly once.
    const QString name = storage::dBizeText("Tom's Bow & Arrow");
    save({.kind = "pc", .look = redX2(), .tokenName = name, .tokenDesc = "A & B", .displayOrder = 0});
    ASSERT_EQ(saved.size(), 1u);
    const TokenRecord& made = saved[0].record;
    EXPECT_GT(made.id, 0);
    EXPECT_TRUE(saved[0].wasNew);

    const auto pcs = rows("pc");
    ASSERT_EQ(pcs.size(), 4u);
    EXPECT_EQ(pcs[0].id, made.id);
    EXPECT_EQ(pcs[0].tokenName, "Tom<SINGLE-QUOTE>s Bow <AMPERSAND> Arrow");
    EXPECT_EQ(pcs[0].tokenDesc, "A <AMPERSAND> B");
    EXPECT_EQ(TokenLook::fromStored(pcs[0]), redX2());
    // Each seeded row has moved one place on: 900 from 0 to 1, 901 from 1 to 2 and 902 from 2 to
    // 3. They carry the time of the new design, which shows that they were changed along with it.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(pcs[i].id, 900 + i - 1);
        EXPECT_EQ(pcs[i].displayOrder, i);
        EXPECT_EQ(pcs[i].lastModified, made.lastModified);
    }
    EXPECT_EQ(rows("npc")[0].displayOrder, 0) << "another kind keeps its places";

    // The service keeps the design, encoded, under the id it gave.
    const QJsonArray kept = keptDesigns();
    // The seeded rows were never sent, so the new design is the only one here.
    ASSERT_EQ(kept.size(), 1);
    const TokenRecord there = TokenRecord::fromJson(kept[0].toObject());
    EXPECT_EQ(there.id, made.id);
    EXPECT_EQ(there.tokenName, pcs[0].tokenName);
    EXPECT_EQ(TokenLook::fromStored(there), redX2());
}

TEST_F(Saving, AnEditedDesignIsSentUnderItsKindAndIdAndChangesOnlyItsRow) {
    save({.kind = "npc", .look = {}, .tokenName = "Guard", .displayOrder = 0});
    const std::int64_t id = saved.at(0).record.id;
    // This neighbour is added after the first save, so only the edit that follows could change it.
    seed("npc", 951, 1);
    save({.kind = "npc",
          .look = redX2(),
          .tokenName = "Captain",
          .tokenDesc = "x",
          .displayOrder = 0,
          .newToken = false,
          .dbID = id});
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_FALSE(saved[1].wasNew);
    const auto npcs = rows("npc");
    ASSERT_EQ(npcs.size(), 2u);
    EXPECT_EQ(npcs[0].tokenName, "Captain");
    EXPECT_EQ(TokenLook::fromStored(npcs[0]), redX2());
    // Still the seeded time, so the edit left the neighbouring row alone.
    EXPECT_EQ(npcs[1].lastModified, 5);
    EXPECT_EQ(TokenRecord::fromJson(keptDesigns().at(0).toObject()).tokenName, "Captain");
}

TEST_F(Saving, ARefusedSaveLowersTheBlockersAndWritesNothing) {
    // No design has this id at the service, so the edit is refused. The helper save() checks that
    // the blockers are down again.
    save({.kind = "foe", .look = {}, .tokenName = "Ghost", .newToken = false, .dbID = 424242});
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(rows("foe").empty());
    EXPECT_TRUE(saved.empty());
}

TEST_F(Saving, ADeletedDesignTakesItsPlacementsOnlyOnceTheServiceConfirms) {
    const auto ids = threeDesigns();
    placeOnMap(ids[1]);
    int removedFromMap = 0;
    bool done = false;

    // Refused: the design and its placements stay, and input is free again.
    rest.setAuthToken("not-a-token");
    // The pair holds the design's id and its present place. The first callback reports that its
    // placements were removed, the second that the whole deletion is done.
    order.deleteDesign(
        "pc", {ids[1], 1}, [&] { ++removedFromMap; }, [&] { done = true; });
    // Neither callback runs after a refusal, so the blocker count falling to 0 is the sign that
    // the attempt has ended.
    ASSERT_TRUE(until([&] { return blockers == 0; }));
    EXPECT_EQ(db.callDB(Db::User, "mapData", "id").size(), 1u);
    EXPECT_EQ(removedFromMap, 0);
    EXPECT_FALSE(done);
    // Cleared so that the second attempt starts with an unlocked Ui.
    ui.locked = false;

    const auto signedIn = call({.method = net::Post,
                                .page = net::RestPath("accounts") / "tokenmaker",
                                .body = QJsonObject{{"password", "1234"}},
                                .withResponse = true});
    rest.setAuthToken(net::parseJSON(signedIn).front().toObject().value("auth_token").toString());
    order.deleteDesign(
        "pc", {ids[1], 1}, [&] { ++removedFromMap; }, [&] { done = true; });
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_EQ(blockers, 0);
    EXPECT_EQ(removedFromMap, 1);
    EXPECT_TRUE(db.callDB(Db::User, "mapData", "id").empty());
    // The first design keeps place 0 and the third closes the gap, moving from 2 to 1.
    const std::map<std::int64_t, std::int64_t> expected{{ids[0], 0}, {ids[2], 1}};
    EXPECT_EQ(localOrder(), expected);
    EXPECT_EQ(keptOrder(), expected);
}

TEST_F(Saving, ASwapIsStoredTokenFirstAtTheServiceAndLocally) {
    const auto ids = threeDesigns();
    bool done = false;
    // Each pair gives an id and the place it is to take, not the one it has: the second design
    // goes to 0 and the first to 1, while the third stays at 2.
    order.storeSwap("pc", {ids[1], 0}, {ids[0], 1}, [&] { done = true; });
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_EQ(blockers, 0);
    const std::map<std::int64_t, std::int64_t> expected{{ids[1], 0}, {ids[0], 1}, {ids[2], 2}};
    EXPECT_EQ(localOrder(), expected);
    EXPECT_EQ(keptOrder(), expected);
}

TEST_F(Saving, AGapInTheOrderIsRenumberedEverywhereWithOneTime) {
    const auto ids = threeDesigns();
    // Only the local row changes, so the places here read 0, 1, 3 while the service still has 0,
    // 1, 2.
    db.updateDB(Db::User, 5, "Tokens", {{"displayOrder", 3}},
                {"WHERE id = ?", {static_cast<long long>(ids[2])}});
    bool done = false;
    order.repairOrder("pc", [&] { done = true; });
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_EQ(blockers, 0);
    const std::map<std::int64_t, std::int64_t> expected{{ids[0], 0}, {ids[1], 1}, {ids[2], 2}};
    EXPECT_EQ(localOrder(), expected);
    EXPECT_EQ(keptOrder(), expected);
    const auto pcs = rows("pc");
    // The first row already had its right place, yet it shares its time with the last one. The
    // repair therefore stamps all the rows from one reading of the clock, not just the row that
    // was out of place.
    EXPECT_EQ(pcs[0].lastModified, pcs[2].lastModified);
}

TEST(TokenRecordBody, CarriesIndicesAndTheRingAsText) {
    const TokenRecord r =
        TokenSaver::recordOf({.kind = "pc", .look = {.rTexture = 3, .rRotation = 90}, .tokenName = "A"}, 77);
    const QJsonObject body = r.toJson();
    // Texture and rotation travel as strings although the look holds them as numbers, while the
    // size below travels as a numeric index. The default size has index 0.
    EXPECT_EQ(body.value("rTexture"), QJsonValue("3"));
    EXPECT_EQ(body.value("rRotation"), QJsonValue("90"));
    EXPECT_EQ(body.value("tSize"), QJsonValue(0));
    EXPECT_EQ(body.value("typeId"), QJsonValue("pc"));
    EXPECT_EQ(body.value("lastModified"), QJsonValue(77));
    // Encoding twice must equal encoding once, since a save may be given a name that is already
    // encoded, as in the first test above.
    EXPECT_EQ(storage::dBizeText(storage::dBizeText("Tom's & co")), storage::dBizeText("Tom's & co"));
    EXPECT_EQ(storage::unDBizeText(storage::dBizeText("Tom's & co")), "Tom's & co");
}

TEST(TokenSaverList, ASaveWaitsForTheListAndIsDroppedWhenItNeverComes) {
    storage::Database db;
    io::HttpClient http;
    net::RestClient rest{{.apiBase = "http://127.0.0.1:9/api/", .http = &http}};
    // Time passes only when the test advances it, so five seconds of retries take no real waiting.
    // It is declared before the saver, which holds a pointer to it, and so outlives it.
    io::ManualScheduler clock;
    int checks = 0, sends = 0;
    TokenSaver saver{db,
                     rest,
                     {.now = [] { return std::int64_t{1}; },
                      .currentUser = [] { return std::int64_t{1}; },
                      .blockersOn = [&] { ++sends; },
                      .blockersOff = [] {},
                      .listReady = [&] { return ++checks > 1000; }},
                     &clock};
    saver.saveToken({.kind = "pc", .tokenName = "A"});
    clock.advance(std::chrono::milliseconds(5000));
    // An exact match shows both that the saver keeps trying up to its limit and that it stops
    // there, within the five seconds advanced.
    EXPECT_EQ(checks, TokenSaver::kListTries);
    EXPECT_EQ(sends, 0);
}

}  // namespace
}  // namespace vellane::tokens::testing
