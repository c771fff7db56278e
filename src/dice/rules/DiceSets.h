#pragma once

// Dice sets held in memory for the one owner shown, and the plan of what a
// save writes and sends. Plain data: the store applies the plan.

#include "storage/records/DiceSetRecord.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace vellane::dice {

// Owners of dice sets besides a token's own id.
inline constexpr std::int64_t kDefaultSets = -99;
inline constexpr std::int64_t kNoToken = -1;
// The dice roller's sub-pages, as its game index.
inline constexpr std::int64_t kDefaultsSubPage = -2;
inline constexpr std::int64_t kNoRow = -1;

struct DiceSetEntry {
    std::int64_t amt = 1;
    std::int64_t dieValue = 20;
    std::int64_t bonus = 0;
    std::int64_t dieVisible = 1;
    QString dsName;  // plain text
    std::int64_t id = kNoRow;
    std::int64_t color = 0;
    std::int64_t displayOrder = 1;
    bool changed = true;
    bool operator==(const DiceSetEntry&) const = default;
};

// The one set that an owner without sets starts from when there are no
// default sets either.
DiceSetEntry firstDiceSet();

// Entries from stored rows in their order; as copies they are new sets that
// leave their rows untouched.
enum class AsCopies { No, Yes };
std::vector<DiceSetEntry> entriesFromRows(const std::vector<storage::DiceSetRecord>& rows, AsCopies copies);

// Whose sets are loaded and saved: the defaults sub-page speaks for the
// default sets, but only while the dice roller page is shown; elsewhere the
// tapped token's own sets count.
std::int64_t diceSetOwner(std::int64_t tokenDbId, std::int64_t gameIndex, bool diceSetsOn);

struct SavePlan {
    std::vector<storage::DiceSetRecord> updates;  // stored sets changed, in list order
    std::vector<storage::DiceSetRecord> inserts;  // new sets, in list order
    std::vector<std::int64_t> deletes;            // rows to delete, in order of deletion
    std::int64_t lastChange = 0;                  // time of the last changed set, 0 for none
    bool empty() const { return updates.empty() && inserts.empty() && deletes.empty(); }
};

// Marks the changed entries saved, gives new sets their ids and says what
// goes where. New ids lie above both the table's highest id and every id
// still waiting for deletion, so a deletion never takes a fresh set with it.
SavePlan planSave(std::vector<DiceSetEntry>& entries, const std::vector<std::int64_t>& toDelete,
                  std::int64_t owner, std::int64_t highestStoredId, const std::function<std::int64_t()>& now);

}  // namespace vellane::dice
