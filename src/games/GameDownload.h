#pragma once

// The full download of a game: its tiles and token placements replace the
// local ones, the designs of the tokens placed in it come in, and the map can
// be built. Every way into a game ends here.

#include "core/hooks/RequiredHooks.h"
#include "net/ServiceCall.h"
#include "platform/io/Scheduler.h"
#include "storage/Database.h"

#include <memory>

namespace vellane::games {

struct DownloadHooks {
    std::function<void()> stopInactivity;
    std::function<void()> restartInactivity;
    // The loading overlay with a tip and its bar; the bar at a fraction.
    std::function<void()> loadingOn;
    std::function<void(double)> progress;
    std::function<void()> loadingOff;
    // The rows are in: the game's map is built afresh and "game actual" shown.
    std::function<void()> buildMap;
    // The download stopped: nothing was opened. The text is for the user.
    std::function<void(const QString& message)> failed;

    // The game's own part wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "DownloadHooks", stopInactivity, restartInactivity, loadingOn, progress,
                           loadingOff, buildMap, failed);
    }
};

struct DownloadContext {
    std::function<std::int64_t()> now;
    net::ServiceSend send;
    std::function<std::int64_t()> currentUser;
    std::function<std::int64_t()> currentGameId;
    io::Scheduler* scheduler = nullptr;  // the timer ticks between writes; unset: the application's clock
};

class GameDownload {
public:
    static const QString& failedText();

    GameDownload(storage::Database& db, DownloadContext context, DownloadHooks hooks = {});
    ~GameDownload();
    GameDownload(const GameDownload&) = delete;
    GameDownload& operator=(const GameDownload&) = delete;
    const DownloadHooks& hooks() const { return hooks_; }

    // `syncGameData`. With `zeroTS` the game's local rows are wiped first and
    // everything is asked for. A second call while one runs is refused.
    bool syncGameData(bool zeroTS = true, bool loadMap = true);
    bool running() const { return run_ != nullptr; }
    void reset() { run_.reset(); }

private:
    struct Run;
    void gotRows(const std::shared_ptr<Run>& run, int status, const QByteArray& body);
    void askDesigns(const std::shared_ptr<Run>& run);
    void gotDesigns(const std::shared_ptr<Run>& run, int status, const QByteArray& body);
    void writeDesign(const std::shared_ptr<Run>& run, const QJsonArray& designs, qsizetype index,
                     std::int64_t answeredAt);
    void designsWritten(const std::shared_ptr<Run>& run);
    void gotDeleted(const std::shared_ptr<Run>& run, int status, const QByteArray& body);
    void finish(const std::shared_ptr<Run>& run);
    void fail(const std::shared_ptr<Run>& run);
    std::int64_t localCount(std::int64_t game) const;
    QString gamePath(const Run& run, const QString& tail) const;

    storage::Database& db_;
    DownloadContext ctx_;
    DownloadHooks hooks_;
    std::shared_ptr<Run> run_;
};

}  // namespace vellane::games
