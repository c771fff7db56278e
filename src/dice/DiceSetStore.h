#pragma once

// The dice sets of the owner shown: loaded from the user table diceSets,
// edited in memory by the set lines, and written back and sent to the
// service at the fixed save points (a change of sub-page or token, a roll,
// leaving the dice roller page).

#include "dice/rules/DiceSets.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vellane::storage {
class Database;
}
namespace vellane::net {
class RestClient;
}

namespace vellane::dice {

// Who is shown: what the dice roller page and a tapped token set.
struct DiceContext {
    std::int64_t tokenDbId = kNoToken;  // the selected Tokens id
    std::int64_t gameIndex = -1;        // the dice roller's sub-page or game position
    bool diceSetsOn = false;            // the dice roller page is shown
};

struct DiceSetStoreOptions {
    storage::Database* db = nullptr;
    net::RestClient* rest = nullptr;
    std::function<std::int64_t()> now;
    std::function<std::int64_t()> currentUser;
};

class DiceSetStore {
public:
    explicit DiceSetStore(DiceSetStoreOptions options);

    DiceContext& context() { return context_; }

    // Replaces the entries with the sets of `tokenId` (the defaults on the
    // defaults sub-page); an owner without sets gets new copies of the
    // default sets, or the first set. Writes nothing.
    void getDSValues(std::int64_t tokenId, bool forceUpdate = false);

    // Writes the changed entries and the deletions for the owner shown and
    // sends them; with `clear` both lists are emptied afterwards.
    void saveDSValues(bool clear = false);

    // The set lines' edits, by position in the list.
    void addSet(DiceSetEntry entry);
    void change(std::size_t position, const std::function<void(DiceSetEntry&)>& edit);
    void remove(std::size_t position);

    const std::vector<DiceSetEntry>& dsValues() const { return dsValues_; }
    const std::vector<std::int64_t>& dsToDelete() const { return dsToDelete_; }

    // Sign-out: the lists and their pending deletions go.
    void reset();

private:
    std::vector<storage::DiceSetRecord> rowsOf(std::int64_t owner) const;
    std::int64_t highestId() const;
    void write(const SavePlan& plan);
    void send(const SavePlan& plan);

    DiceSetStoreOptions options_;
    DiceContext context_;
    std::vector<DiceSetEntry> dsValues_;
    std::vector<std::int64_t> dsToDelete_;
};

}  // namespace vellane::dice
