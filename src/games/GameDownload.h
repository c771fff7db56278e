#pragma once

// The full download of a game: its tiles and token placements replace the
// local ones, the designs of the tokens placed in it come in, and the map can
// be built. Every way into a game ends here.

#include "core/hooks/Signal.h"
#include "net/ServiceCall.h"
#include "platform/io/Scheduler.h"
#include "storage/Database.h"

#include <memory>

namespace vellane::games {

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

    GameDownload(storage::Database& db, DownloadContext context);
    ~GameDownload();
    GameDownload(const GameDownload&) = delete;
    GameDownload& operator=(const GameDownload&) = delete;

    // A run began: the user is not idle while it lasts, and it shows.
    core::Signal<> started;
    // The share of the run done, 0 to 1.
    core::Signal<double> progressed;
    // The run is over, whether it brought the rows or failed.
    core::Signal<> ended;
    // The rows are in; with `loadMap` the game's map is built afresh and shown.
    core::Signal<bool> finished;
    // Nothing was opened. The text is for the user.
    core::Signal<const QString&> failed;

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
    std::shared_ptr<Run> run_;
};

}  // namespace vellane::games
