#pragma once

// The download sync at unlock: asks the service which tables changed, brings
// each into the user database, refreshes the games, and then opens the
// user's work. Requests go out one at a time; an answer that is an error or
// does not parse changes nothing, and every step moves on once.

#include "core/hooks/RequiredHooks.h"
#include "net/ServiceCall.h"
#include "storage/Database.h"
#include "storage/records/SyncRecords.h"

#include <QtCore/QObject>

#include <memory>

namespace vellane::net {

// The application's side of the sync, wired by the core: every hook
// (`listUnset`).
struct SyncHooks {
    std::function<std::int64_t()> now;
    ServiceSend send;
    std::function<std::int64_t()> currentUser;
    std::function<void()> showLoading;        // the loading overlay with its bar
    std::function<void(double)> setProgress;  // 0 to 1
    std::function<void()> showAnnals;         // "Transcribing Annals" in the bottom bar
    std::function<void()> setUpRbIcons;
    std::function<QString()> mapSort;  // the map room's sort, "chrono" or "alpha"
    std::function<void()> checkInviteChatStatus;
    std::function<bool()> mapLockDeviceOn;
    std::function<void()> setUpMapLocker;
    std::function<void()> sendStoredQueue;  // the map queue kept in mapDataQueue row 1
    std::function<void()> unlock;           // leave the lock page or show the home page
    std::function<void()> firstUnlockDone;  // firstTimeUnlocking becomes false
    std::function<void()> loadingOff;
    // The game whose map a page holds (0: none). Its rows stay under the
    // page; a newer record only has them fetched again.
    std::function<std::int64_t()> openGame;
    std::function<void()> refreshOpenGame;

    void listUnset(core::UnsetHooks& unset) const;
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
    // Parts built after the sync fill theirs (the queue, the map lock device,
    // the invitation check at its end).
    SyncHooks& hooks() { return hooks_; }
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
