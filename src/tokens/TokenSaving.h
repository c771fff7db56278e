#pragma once

// Saving a design: a new one is created at the service, which gives its id,
// and then written locally under that id at its place in the kind's list;
// an edited one is sent under its id and then updated locally.

#include "core/hooks/RequiredHooks.h"
#include "net/RestClient.h"
#include "net/Retry.h"
#include "storage/Database.h"
#include "storage/records/TokenRecord.h"
#include "tokens/TokenLook.h"

#include <functional>
#include <memory>
#include <optional>

namespace vellane::tokens {

struct SaveRequest {
    QString kind;  // "pc", "npc" or "foe"
    TokenLook look;
    QString tokenName;  // encoded already
    QString tokenDesc;  // as typed
    int displayOrder = 0;
    bool newToken = true;
    std::optional<std::int64_t> dbID;  // none: a new design
    bool startOver = true;             // the designer begins a new design afterwards
    int childOrder = 0;                // the stacking index of a new list copy
    std::shared_ptr<bool> blockersUp;  // set by the saver while the save holds the input blockers
};

// What a completed save tells the list: the design as it is stored now.
struct SavedDesign {
    storage::TokenRecord record;
    TokenLook look;
    bool wasNew = false;
    bool startOver = false;
    int childOrder = 0;
};

struct SaverHooks {
    std::function<std::int64_t()> now;
    std::function<std::int64_t()> currentUser;
    std::function<void()> blockersOn;
    std::function<void()> blockersOff;
    // Whether the bottom bar shows the kind's list, which a save updates.
    std::function<bool()> listReady;
    std::function<void(const SavedDesign&)> saved;
    // The service refused the save; nothing was written.
    std::function<void(const QString& message)> refused;

    // The token pages wire every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "SaverHooks", now, currentUser, blockersOn, blockersOff, listReady, saved,
                           refused);
    }
};

class TokenSaver {
public:
    TokenSaver(storage::Database& db, net::RestClient& rest, SaverHooks hooks,
               io::Scheduler* scheduler = nullptr);
    const SaverHooks& hooks() const { return hooks_; }

    // Returns at once; the save completes through the service's answers.
    void saveToken(SaveRequest request);
    // Moves every design of the kind at `from` or later one place on (locally).
    void tickUpPositions(const QString& kind, int from, std::int64_t now);

    // The body that a design is sent with.
    static storage::TokenRecord recordOf(const SaveRequest& request, std::int64_t now);

    // The list looked at again every 10 ms, 100 looks in all.
    static constexpr net::RetryPolicy kListWait{.attempts = 99, .delay = std::chrono::milliseconds{10}};
    static constexpr int kListTries = kListWait.attempts + 1;

private:
    void waitForList(SaveRequest request, int made);
    void postNew(const storage::TokenRecord& record, const SaveRequest& request, bool lastTry);
    void putEdited(const storage::TokenRecord& record, const SaveRequest& request);
    void storeNew(const storage::TokenRecord& record, const SaveRequest& request);
    void failed(const SaveRequest& request, const net::RestFailure& failure);
    void lower(const SaveRequest& request);
    QString accountPath() const;

    storage::Database& db_;
    net::RestClient& rest_;
    SaverHooks hooks_;
    io::Scheduler& scheduler_;
};

}  // namespace vellane::tokens
