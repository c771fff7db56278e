// Dice sets saved into a real user database and sent to the real service.

#include "dice/DiceSetStore.h"
#include "dice/ServiceAccounts.h"
#include "storage/Database.h"
#include "storage/Schema.h"
#include "storage/Text.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

namespace vellane::dice {
namespace {

using storage::Db;
using testing::RealService;

// Each test sets the context, loads lists with getDSValues, edits them by position and saves. It
// then compares the table (rows) with what the service holds (atService). The members are built in
// declaration order and destroyed in reverse, so the database and account that the store points
// into must stay declared above it.
class DiceSets : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no test runs
        // against a service that is absent or not ready.
        ASSERT_TRUE(RealService::program()) << "vellane-service is not beside the test programs";
        ASSERT_TRUE(service.ready()) << "the service did not start";
        db.openUser(dir.filePath("user.db"));
        // The tables are built from the schema's own definitions. The lookup result is
        // dereferenced unchecked, so a name added here must be one the schema knows.
        for (const char* table : {"diceSets", "lastModifieds"})
            db.createTableDB(Db::User, *storage::schema::findUserTable(table));
        account.signUp("roller");
    }

    // A row put straight into the table.
    void store(std::int64_t id, std::int64_t owner, std::int64_t order, const QString& name,
               std::int64_t faces = 6) {
        // The row bypasses the store, so the name has to be put into its stored form here, and the
        // service never hears of the row. An owner of kDefaultSets makes it one of the defaults.
        const storage::DiceSetRecord r{.id = id,
                                       .dsName = storage::dBizeText(name),
                                       .amt = 2,
                                       .dieValue = faces,
                                       .bonus = 1,
                                       .tokenId = owner,
                                       .displayOrder = order,
                                       .lastModified = 5};
        db.insertDB(Db::User, 5, "diceSets", storage::DiceSetRecord::columns(), r.values());
    }

    // Sorting by id makes positions predictable: the first entry has the lowest id and back() the
    // highest.
    std::vector<storage::DiceSetRecord> rows() {
        std::vector<storage::DiceSetRecord> out;
        for (const auto& row : db.callDB(Db::User, "diceSets", "*", {"ORDER BY id", {}}))
            out.push_back(storage::DiceSetRecord::fromRow(row));
        return out;
    }

    // The sets the service holds for the account, by id.
    std::map<std::int64_t, storage::DiceSetRecord> atService() {
        // The client's requests go out without waiting; let them all land.
        EXPECT_TRUE(testing::waitUntil(
            [&] { return account.rest->inFlight() == 0 && account.rest->waiting() == 0; }));
        // A time of zero asks for everything changed since the beginning, so the answer is not cut
        // down to recent sets.
        const QJsonObject table = account.answer(
            {.page = account.path("diceSets"), .conditional = {{"If-Modified-Since", std::int64_t{0}}}});
        std::map<std::int64_t, storage::DiceSetRecord> out;
        for (const auto& v : table.value("results").toArray()) {
            const auto r = storage::DiceSetRecord::fromJson(v.toObject());
            // Keying by id means two results with the same id would count once in size().
            out[r.id] = r;
        }
        return out;
    }

    RealService service;
    io::HttpClient http;
    testing::ServiceAccount account{service, http};
    QTemporaryDir dir;
    storage::Database db;
    // Every reading moves the clock on by one, so stamps differ from each other, exceed the 5 of
    // the prepared rows, and reveal whether a save stamped anything.
    std::int64_t clock = 1000;
    // The account id is read through a callback at each use because signUp runs in SetUp, after
    // this member has been built.
    DiceSetStore sets{{.db = &db,
                       .rest = account.rest.get(),
                       .now = [this] { return ++clock; },
                       .currentUser = [this] { return account.id; }}};
};

TEST_F(DiceSets, TheFirstVisitOfTheDefaultsStoresTheFirstSet) {
    // The sub-page decides whose sets are loaded here: although token 12 is asked for, the row is
    // later stored under kDefaultSets.
    sets.context() = {.tokenDbId = 12, .gameIndex = kDefaultsSubPage, .diceSetsOn = true};
    sets.getDSValues(12);
    ASSERT_EQ(sets.dsValues(), std::vector{firstDiceSet()});
    // With true, the save also empties the lists in memory. Without it they stay for the next
    // roll.
    sets.saveDSValues(true);
    EXPECT_TRUE(sets.dsValues().empty());

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, 1);
    EXPECT_EQ(stored[0].tokenId, kDefaultSets);
    EXPECT_EQ(stored[0].dsName, "Dice Set 1");
    const auto remote = atService();
    ASSERT_EQ(remote.count(1), 1u);
    EXPECT_EQ(remote.at(1).tokenId, kDefaultSets);
    EXPECT_EQ(remote.at(1).dieValue, 20);
}

TEST_F(DiceSets, ATokenWithoutSetsStartsFromCopiesOfTheDefaultsInTheirOrder) {
    // Ids and display orders disagree on purpose. By id the names run C, A, B, and by display
    // order A, B, C, so loading in id order would fail the checks below.
    store(1, kDefaultSets, 3, "Dice Set C");
    store(2, kDefaultSets, 1, "Dice Set A");
    store(3, kDefaultSets, 2, "Dice Set B");
    sets.context() = {.tokenDbId = 7, .gameIndex = -1, .diceSetsOn = true};
    sets.getDSValues(7);
    ASSERT_EQ(sets.dsValues().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sets.dsValues()[i].displayOrder, static_cast<std::int64_t>(i + 1));
        // A copy carries no row id and is marked changed. That makes the save insert it as a new
        // row instead of skipping it or overwriting the default it came from.
        EXPECT_EQ(sets.dsValues()[i].id, kNoRow);
        EXPECT_TRUE(sets.dsValues()[i].changed);
    }
    EXPECT_EQ(sets.dsValues()[0].dsName, "Dice Set A");
    EXPECT_TRUE(rows().size() == 3u) << "loading writes nothing";

    sets.saveDSValues(true);
    const auto stored = rows();
    // Three defaults plus three copies give six rows. The copies take ids 4 to 6 in display order,
    // so stored[3] is A and stored[5] is C.
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored[0].dsName, "Dice Set C") << "the defaults stay as they were";
    EXPECT_EQ(stored[0].tokenId, kDefaultSets);
    for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(stored[i].tokenId, 7);
    EXPECT_EQ(stored[3].dsName, "Dice Set A");
    EXPECT_EQ(stored[5].dsName, "Dice Set C");
    const auto remote = atService();
    EXPECT_EQ(remote.size(), 3u);
    // Each count in a map is 0 or 1, so a sum of 3 means all three new ids arrived. The defaults
    // were unchanged and so were not sent.
    EXPECT_EQ(remote.count(4) + remote.count(5) + remote.count(6), 3u);
}

TEST_F(DiceSets, ASaveWithNothingChangedWritesAndSendsNothing) {
    store(1, 7, 1, "Dice Set 1");
    sets.context() = {.tokenDbId = 7, .gameIndex = -1, .diceSetsOn = true};
    sets.getDSValues(7);
    // Reading the member directly does not advance it. Only the store's callback does, so an equal
    // value afterwards shows that the save never asked for the time.
    const auto before = clock;
    sets.saveDSValues();
    EXPECT_EQ(clock, before) << "no set was stamped";
    EXPECT_TRUE(atService().empty());
}

// Guards the choice of new ids while a deletion is still listed. After row 3 goes, the highest
// remaining id is 2, and taking 2 + 1 = 3 would let the later save delete the new set.
TEST_F(DiceSets, ASetMadeAfterTheHighestWasDeletedIsNotDeletedWithIt) {
    store(1, 7, 1, "Dice Set 1");
    store(2, 7, 2, "Dice Set 2");
    store(3, 7, 3, "Dice Set 3");
    sets.context() = {.tokenDbId = 7, .gameIndex = -1, .diceSetsOn = true};
    sets.getDSValues(7);
    // The argument is a position in the list, not an id: position 2 holds the set with id 3.
    sets.remove(2);       // the highest id
    sets.saveDSValues();  // a roll keeps the lists
    sets.addSet({.amt = 1, .dieValue = 8, .dsName = "Dice Set 4", .displayOrder = 4});
    sets.saveDSValues();

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.back().id, 4) << "the new set takes an id above every deleted one";
    EXPECT_EQ(stored.back().dsName, "Dice Set 4");
    // Id 3 is still listed after two saves, which is why the new set had to take 4.
    EXPECT_EQ(sets.dsToDelete(), std::vector<std::int64_t>{3});

    sets.saveDSValues(true);
    EXPECT_TRUE(sets.dsToDelete().empty());
    const auto remote = atService();
    EXPECT_EQ(remote.count(3), 0u);
    ASSERT_EQ(remote.count(4), 1u);
    EXPECT_EQ(remote.at(4).dieValue, 8);
}

// A statement that fails (here every insert, refused by the table) leaves
// the save's other statements to be written.
TEST_F(DiceSets, AFailedStatementOfASaveSkipsNoneOfTheOthers) {
    store(1, 7, 1, "Dice Set 1");
    store(2, 7, 2, "Dice Set 2");
    // The trigger refuses inserts only, so updates and deletes still work. It has to come after
    // the two store calls, which are inserts themselves.
    db.connection(Db::User).exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON diceSets BEGIN SELECT RAISE(ABORT, 'refused'); END");
    sets.context() = {.tokenDbId = 7, .gameIndex = -1, .diceSetsOn = true};
    sets.getDSValues(7);
    // The save now has one statement of each kind: an update of row 1, a delete of row 2 and an
    // insert that the trigger aborts.
    sets.change(0, [](DiceSetEntry& e) { e.amt = 5; });
    sets.remove(1);
    sets.addSet({.amt = 1, .dieValue = 8, .dsName = "Dice Set 3", .displayOrder = 3});
    sets.saveDSValues(true);

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u) << "the new set was refused, the deleted one is gone";
    EXPECT_EQ(stored.front().id, 1);
    EXPECT_EQ(stored.front().amt, 5);
}

TEST_F(DiceSets, AStoredNewSetIsUpdatedAfterwardsAndItsNameKeepsItsMarks) {
    sets.context() = {.tokenDbId = 7, .gameIndex = -1, .diceSetsOn = true};
    sets.getDSValues(7);  // no sets, no defaults: the first set
    sets.saveDSValues();
    // The save writes the new row id back into the kept list. Without that, the next save would
    // see a set with no row and insert it a second time.
    ASSERT_EQ(sets.dsValues().front().id, 1);
    sets.change(0, [](DiceSetEntry& e) {
        e.dsName = "Bors' Axe & Shield";
        e.bonus = -2;
    });
    sets.saveDSValues(true);

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u) << "no second row";
    // The name has two forms. The table holds the converted text, while loading turns it back and
    // the service receives it as typed.
    EXPECT_EQ(stored[0].dsName, storage::dBizeText("Bors' Axe & Shield"));
    EXPECT_EQ(stored[0].bonus, -2);
    sets.getDSValues(7);
    EXPECT_EQ(sets.dsValues().front().dsName, "Bors' Axe & Shield");
    const auto remote = atService();
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote.at(1).dsName, "Bors' Axe & Shield") << "sent as typed";
    EXPECT_EQ(remote.at(1).bonus, -2);
}

TEST_F(DiceSets, TheDefaultsSpeakForAnyTokenOnlyWhileTheRollerPageIsShown) {
    // The face counts tell the two rows apart, since both have the same name and order: 20 means
    // the default was loaded, 4 the token's own set.
    store(1, kDefaultSets, 1, "Dice Set 1", 20);
    store(2, 7, 1, "Dice Set 1", 4);
    sets.context() = {.tokenDbId = 7, .gameIndex = kDefaultsSubPage, .diceSetsOn = true};
    sets.getDSValues(7);
    EXPECT_EQ(sets.dsValues().front().dieValue, 20);
    sets.saveDSValues(true);

    // Left on the defaults sub-page: the in-game bar shows the token's own.
    sets.context().diceSetsOn = false;
    sets.getDSValues(7);
    EXPECT_EQ(sets.dsValues().front().dieValue, 4);
}

// With both tables empty the list holds just the first set, which has no row yet. Removing it
// lists kNoRow for deletion, and the save must not turn that into a statement or a request.
TEST_F(DiceSets, ADeletedSetThatNeverHadARowSendsNothing) {
    sets.context() = {.tokenDbId = 7, .gameIndex = -1, .diceSetsOn = true};
    sets.getDSValues(7);
    sets.remove(0);
    EXPECT_EQ(sets.dsToDelete(), std::vector<std::int64_t>{kNoRow});
    sets.saveDSValues(true);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(atService().empty());
}

}  // namespace
}  // namespace vellane::dice
