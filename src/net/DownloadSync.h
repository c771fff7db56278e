#pragma once

// The download sync at unlock: asks the service which tables changed, brings
// each into the user database, refreshes the games, and then opens the
// user's work. Requests go out one at a time; an answer that is an error or
// does not parse changes nothing, and every step moves on once.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "net/ServiceCall.h"
#include "storage/Database.h"
#include "storage/records/SyncRecords.h"

#include <QtCore/QObject>

#include <memory>

namespace vellane::net {

// What the sync asks of the application, wired by the core: every hook
// (`listUnset`).
struct SyncHooks {
    std::function<std::int64_t()> now;
    ServiceSend send;
    std::function<std::int64_t()> currentUser;
    std::function<QString()> mapSort;  // the map room's sort, "chrono" or "alpha"
    // The game whose map a page holds (0: none). Its rows stay under the
    // page; a newer record only has them fetched again.
    std::function<std::int64_t()> openGame;

    void listUnset(core::UnsetHooks& unset) const;
};

// How a run ended: whether it was to unlock, and whether the map queue kept
// in mapDataQueue row 1 holds changes still to send.
struct SyncEnd {
    bool unlockIt = false;
    bool storedMapQueue = false;
};

struct SyncOptions {
    bool firstTimeUnlock = false;
    bool unlockIt = false;
    std::function<void()> complete;
    bool notifyUser = false;
};

class DownloadSync : public QObject {
    Q_OBJECT
public:
    DownloadSync(storage::Database& db, SyncHooks hooks, QObject* parent = nullptr);
    SyncHooks& hooks() { return hooks_; }

    // A run waits on the service: at once on a first unlock, after
    // overlayDelayMs otherwise, and again at the first answer.
    core::Signal<> waiting;
    core::Signal<double> progressed;  // 0 to 1, as the tables are asked for
    core::Signal<> begunAloud;        // a run that tells the user has begun
    // The open game's record was replaced; its rows stay under the page.
    core::Signal<> openGameRenewed;
    // The tables and the games are in. The caller's `complete` runs next,
    // and `settled` after it.
    core::Signal<const SyncEnd&> ended;
    core::Signal<> settled;
    ~DownloadSync() override;

    void syncServer(SyncOptions options);

    // Writes one table's answer; `listed` is the name the service gave.
    // Gives false when the answer was not a reply, which changes nothing.
    bool applyTable(const QString& listed, const std::vector<QJsonValue>& answer, std::int64_t start);
    // A listed record whose local game is missing or older replaces it and
    // empties the game's tile rows, unless a page holds that game's map.
    void refreshGame(const storage::GameRecord& record);

    int overlayDelayMs = 500;

private:
    struct Run;
    void askChanges(const std::shared_ptr<Run>& run);
    void nextTable(const std::shared_ptr<Run>& run);
    void askGames(const std::shared_ptr<Run>& run);
    void finish(const std::shared_ptr<Run>& run);
    bool stillOurs(const std::shared_ptr<Run>& run) const;

    storage::Database& db_;
    SyncHooks hooks_;
};

}  // namespace vellane::net
