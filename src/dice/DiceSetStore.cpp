/*
 * Keeps the dice sets being shown in memory and carries their changes to the user database and the
 * server. Sets are loaded for an owner worked out from the token and the game, then edited by
 * position, with changes and deletions only noted. A save turns those notes into one plan, which
 * is written locally first and then sent. Neither step reports a failure to the caller.
 */
#include "dice/DiceSetStore.h"

#include "net/RestClient.h"
#include "storage/Database.h"
#include "storage/Text.h"

#include <QtCore/QJsonArray>

namespace vellane::dice {

using storage::Db;
using storage::DiceSetRecord;

namespace {
constexpr const char* kTable = "diceSets";

sqlite::Value n(std::int64_t v) {
    return sqlite::Value(static_cast<long long>(v));
}

// Takes the records as planned, so the server receives names without the database text form that
// stored() applies for the local write.
QJsonArray asJson(const std::vector<DiceSetRecord>& records) {
    QJsonArray out;
    for (const auto& r : records) out.append(r.toJson());
    return out;
}

// The stored form: the name in the database text form, colour 0.
DiceSetRecord stored(DiceSetRecord r) {
    r.dsName = storage::dBizeText(r.dsName);
    r.color = 0;
    return r;
}
}  // namespace

DiceSetStore::DiceSetStore(DiceSetStoreOptions options) : options_(std::move(options)) {}

// Undoes the database text form of the names, so callers work with plain text. The rows come in
// display order.
std::vector<DiceSetRecord> DiceSetStore::rowsOf(std::int64_t owner) const {
    std::vector<DiceSetRecord> out;
    const auto rows = options_.db->callDB(
        Db::User, kTable, "*", {.clause = "WHERE tokenId = ? ORDER BY displayOrder", .values = {n(owner)}});
    for (const auto& row : rows) {
        auto r = DiceSetRecord::fromRow(row);
        r.dsName = storage::unDBizeText(r.dsName);
        out.push_back(std::move(r));
    }
    return out;
}

// An answer without rows counts as 0. saveDSValues hands the result to planSave as the highest id
// in use.
std::int64_t DiceSetStore::highestId() const {
    const auto rows = options_.db->callDB(Db::User, kTable, "max(id) [top]");
    return rows.empty() ? 0 : rows.front()["top"].toInt();
}

void DiceSetStore::getDSValues(std::int64_t tokenId, bool forceUpdate) {
    const std::int64_t owner = diceSetOwner(tokenId, context_.gameIndex, context_.diceSetsOn);
    const auto rows = rowsOf(owner);
    // The owner's own rows win. Failing those, the default sets are taken as copies, so that they
    // do not stand for the default rows themselves; if there are none either, a single first set
    // is shown. When the owner is already the default one, the second lookup would repeat the
    // first and is skipped.
    if (!rows.empty()) {
        dsValues_ = entriesFromRows(rows, forceUpdate ? AsCopies::Yes : AsCopies::No);
        return;
    }
    if (owner == kDefaultSets) {
        dsValues_ = {firstDiceSet()};
        return;
    }
    const auto defaults = rowsOf(kDefaultSets);
    dsValues_ = defaults.empty() ? std::vector{firstDiceSet()} : entriesFromRows(defaults, AsCopies::Yes);
}

void DiceSetStore::saveDSValues(bool clear) {
    // The owner comes from the context, not from the token last given to getDSValues, so the
    // context must be right at the moment of saving.
    const std::int64_t owner = diceSetOwner(context_.tokenDbId, context_.gameIndex, context_.diceSetsOn);
    const SavePlan plan = planSave(dsValues_, dsToDelete_, owner, highestId(), options_.now);
    // An empty plan touches neither the database nor the server, so saving without changes costs
    // only the planning.
    if (!plan.empty()) {
        write(plan);
        send(plan);
    }
    if (clear) {
        dsValues_.clear();
        dsToDelete_.clear();
    }
}

void DiceSetStore::write(const SavePlan& plan) {
    auto& db = *options_.db;
    // Each statement stands alone: one that fails changes nothing and says
    // nothing, and the others are written all the same. The entries are
    // marked saved either way.
    auto alone = [](const auto& statement) {
        // Only database errors are swallowed; any other exception still leaves write and keeps
        // send from running.
        try {
            statement();
        } catch (const storage::DbError&) {
        }
    };
    for (const auto& u : plan.updates) {
        const auto r = stored(u);
        alone([&] {
            db.updateDB(Db::User, r.lastModified, kTable,
                        {{"dsName", r.dsName},
                         {"amt", n(r.amt)},
                         {"dieValue", n(r.dieValue)},
                         {"bonus", n(r.bonus)},
                         {"dieVisible", n(r.dieVisible)},
                         {"tokenId", n(r.tokenId)},
                         {"color", n(0)},
                         {"displayOrder", n(r.displayOrder)},
                         {"lastModified", n(r.lastModified)}},
                        {.clause = "WHERE id = ?", .values = {n(r.id)}});
        });
    }
    if (!plan.inserts.empty()) {
        // The new rows are gathered first and written by one call, so for error handling the whole
        // batch counts as one statement, unlike the updates and deletions.
        for (const auto& i : plan.inserts) db.batchDB(DiceSetRecord::columns(), stored(i).values());
        alone([&] { db.batchDBWrite(Db::User, plan.lastChange, kTable); });
    }
    // When the plan carries no change time, its value is 0 and the deletions take the current time
    // instead.
    const std::int64_t deleteTime = plan.lastChange ? plan.lastChange : options_.now();
    for (std::int64_t id : plan.deletes)
        alone([&] {
            db.deleteFromDB(deleteTime, Db::User, kTable, {.clause = "WHERE id = ?", .values = {n(id)}});
        });
}

void DiceSetStore::send(const SavePlan& plan) {
    // Without a REST client the changes stay local.
    if (!options_.rest) return;
    const QString base = "accounts/" + QString::number(options_.currentUser()) + "/diceSets";
    // The calls show no loading overlay and ignore a successful reply, so the user is not held up
    // by a save.
    auto quiet = [](net::Method method, const QString& path, std::optional<QJsonValue> body) {
        return net::RestCall{.method = method,
                             .page = path,
                             .success = [](const net::RestReply&) {},
                             .body = std::move(body),
                             .loadingOverlay = false,
                             .tag = "diceSets"};
    };
    // Each deletion is a call of its own: for account 7 and set 12 the path is
    // accounts/7/diceSets/12. Inserts and updates go as arrays, in at most one call each.
    for (std::int64_t id : plan.deletes)
        options_.rest->restAPI(quiet(net::Delete, base + "/" + QString::number(id), std::nullopt));
    if (!plan.inserts.empty()) options_.rest->restAPI(quiet(net::Post, base, asJson(plan.inserts)));
    if (!plan.updates.empty()) options_.rest->restAPI(quiet(net::Put, base, asJson(plan.updates)));
}

void DiceSetStore::addSet(DiceSetEntry entry) {
    // Any id the entry brought along is dropped, so a copy of a saved set cannot overwrite the row
    // it came from.
    entry.id = kNoRow;
    entry.changed = true;
    dsValues_.push_back(std::move(entry));
}

void DiceSetStore::change(std::size_t position, const std::function<void(DiceSetEntry&)>& edit) {
    if (position >= dsValues_.size()) return;
    edit(dsValues_[position]);
    // Set after the edit, so the edit itself cannot leave the entry unmarked. A position past the
    // end is ignored.
    dsValues_[position].changed = true;
}

void DiceSetStore::remove(std::size_t position) {
    if (position >= dsValues_.size()) return;
    auto& entry = dsValues_[position];
    // The entry stays in the list, so the other positions do not shift: after removing 0 of three
    // sets, the rest are still at 1 and 2. Only its id is noted for the next save, and clearing
    // the mark drops its pending edit.
    entry.changed = false;
    dsToDelete_.push_back(entry.id);
}

// Discards unsaved edits and noted deletions without writing or sending them.
void DiceSetStore::reset() {
    dsValues_.clear();
    dsToDelete_.clear();
}

}  // namespace vellane::dice
