/*
 * Turns stored dice set rows into entries that can be edited, and edited entries into a plan of
 * inserts, updates and deletes. Nothing is written here; the caller carries the plan out. An
 * entry's changed mark decides whether it is saved, and an id of kNoRow decides that it is
 * inserted. planSave clears the marks as it goes, so a plan that is dropped loses those edits for
 * the next save.
 */
#include "dice/rules/DiceSets.h"

#include <algorithm>

namespace vellane::dice {

DiceSetEntry firstDiceSet() {
    return {.amt = 1,
            .dieValue = 20,
            .bonus = 0,
            .dieVisible = 1,
            .dsName = QStringLiteral("Dice Set 1"),
            .id = kNoRow,
            .color = 0,
            .displayOrder = 1,
            .changed = true};
}

// Copies lose their row id and are marked as changed, so a save inserts them as new rows and
// leaves the source rows alone.
std::vector<DiceSetEntry> entriesFromRows(const std::vector<storage::DiceSetRecord>& rows, AsCopies copies) {
    std::vector<DiceSetEntry> out;
    out.reserve(rows.size());
    const bool copy = copies == AsCopies::Yes;
    for (const auto& r : rows)
        out.push_back({.amt = r.amt,
                       .dieValue = r.dieValue,
                       .bonus = r.bonus,
                       .dieVisible = r.dieVisible,
                       .dsName = r.dsName,
                       .id = copy ? kNoRow : r.id,
                       .color = r.color,
                       .displayOrder = r.displayOrder,
                       .changed = copy});
    return out;
}

// The default sets apply only while the page is open; with it closed, gameIndex is ignored.
std::int64_t diceSetOwner(std::int64_t tokenDbId, std::int64_t gameIndex, bool diceSetsOn) {
    return diceSetsOn && gameIndex == kDefaultsSubPage ? kDefaultSets : tokenDbId;
}

namespace {
storage::DiceSetRecord recordOf(const DiceSetEntry& e, std::int64_t owner, std::int64_t time) {
    return {.id = e.id,
            .dsName = e.dsName,
            .amt = e.amt,
            .dieValue = e.dieValue,
            .bonus = e.bonus,
            .dieVisible = e.dieVisible,
            .tokenId = owner,
            .color = e.color,
            .displayOrder = e.displayOrder,
            .lastModified = time};
}
}  // namespace

SavePlan planSave(std::vector<DiceSetEntry>& entries, const std::vector<std::int64_t>& toDelete,
                  std::int64_t owner, std::int64_t highestStoredId,
                  const std::function<std::int64_t()>& now) {
    SavePlan plan;
    // New ids start above the ids being deleted as well: a highest id of 7 and deletions of 3 and
    // 9 make the first insert 10.
    std::int64_t nextId = std::max<std::int64_t>(highestStoredId, 0);
    for (std::int64_t gone : toDelete) nextId = std::max(nextId, gone);
    for (auto& entry : entries) {
        if (!entry.changed) continue;
        const std::int64_t time = now();
        entry.changed = false;
        plan.lastChange = time;
        if (entry.id == kNoRow) {
            // Kept in the entry, so its next edit becomes an update.
            entry.id = ++nextId;
            plan.inserts.push_back(recordOf(entry, owner, time));
        } else {
            plan.updates.push_back(recordOf(entry, owner, time));
        }
    }
    // Sets deleted before they were ever saved have no row to delete.
    std::copy_if(toDelete.begin(), toDelete.end(), std::back_inserter(plan.deletes),
                 [](std::int64_t id) { return id != kNoRow; });
    return plan;
}

}  // namespace vellane::dice
