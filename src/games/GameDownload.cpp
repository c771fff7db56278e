/*
 * Downloads one game into the user database in stages: the placement rows, then the token designs,
 * then, if needed, the list of deleted rows. Each stage starts the next from its answer, and the
 * run ends in finish or fail. A shared Run holds what the stages have in common, and run_ marks
 * the one in progress. Requests and timers keep only a weak pointer to it, so an answer that
 * arrives after its run has ended is dropped.
 */
#include "games/GameDownload.h"

#include "storage/records/JsonFields.h"
#include "storage/records/TileRow.h"
#include "storage/records/TokenRecord.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vellane::games {

using storage::Db;
using storage::GameDataRow;
using storage::Value;
namespace json = storage::json;

namespace {

Value n(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// Gives nothing for a status outside 200 to 299, broken JSON or a body that is no array. An empty
// array is a valid answer, which callers must tell apart from nothing.
std::optional<QJsonArray> arrayOf(int status, const QByteArray& body) {
    if (status < 200 || status >= 300) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    return doc.array();
}

// The rows answer: [{"count": n}, [rows]] (or [{"count": n}, ["No Updates"]]),
// or the rows alone, which give no count.
struct RowsAnswer {
    std::optional<std::int64_t> count;
    std::vector<QJsonObject> rows;
};

RowsAnswer readRows(const QJsonArray& a) {
    RowsAnswer out;
    // Two bare rows also make an array of two, so the "count" key decides which form this is.
    if (a.size() == 2 && a[0].isObject() && a[0].toObject().contains("count")) {
        out.count = json::toInt(a[0].toObject().value("count"));
        // The text "No Updates" is no object and falls away here, which leaves a count without
        // rows.
        for (const auto& v : a[1].toArray())
            if (v.isObject()) out.rows.push_back(v.toObject());
        return out;
    }
    for (const auto& v : a)
        if (v.isObject() && v.toObject().contains("id")) out.rows.push_back(v.toObject());
    return out;
}

}  // namespace

struct GameDownload::Run {
    std::int64_t user = 0;
    std::int64_t game = 0;
    bool loadMap = true;
    // Empty when the answer gave no count; the check for deleted rows is then skipped.
    std::optional<std::int64_t> serviceCount;
};

const QString& GameDownload::failedText() {
    static const QString text =
        QStringLiteral("The game could not be downloaded. Tap here to try again, or come back later.");
    return text;
}

GameDownload::GameDownload(storage::Database& db, DownloadContext context)
    : db_(db), ctx_(std::move(context)) {}

GameDownload::~GameDownload() = default;

QString GameDownload::gamePath(const Run& run, const QString& tail) const {
    // User 7 and game 12 with the tail "Tokens" give "accounts/7/games/12/Tokens".
    return QStringLiteral("accounts/%1/games/%2/").arg(run.user).arg(run.game) + tail;
}

std::int64_t GameDownload::localCount(std::int64_t game) const {
    const auto rows = db_.callDB(Db::User, "gameData", "count(*) AS [n]", {"WHERE gameId = ?", {n(game)}});
    return rows.empty() ? 0 : rows.front()["n"].toInt();
}

bool GameDownload::syncGameData(bool zeroTS, bool loadMap) {
    // One run at a time: a second call changes nothing and returns false until finish or fail has
    // reset run_.
    if (run_) return false;
    auto run = std::make_shared<Run>();
    // User and game are fixed here, so later stages keep to them even if the context moves on to
    // another game.
    run->user = ctx_.currentUser();
    run->game = ctx_.currentGameId();
    run->loadMap = loadMap;
    run_ = run;
    started.notify();

    // Zero asks for everything; otherwise the newest local lastModified goes out as
    // If-Modified-Since, to ask for later changes only.
    std::int64_t syncTime = 0;
    if (zeroTS) {
        auto tx = db_.transaction(Db::User);
        db_.deleteFromDB(ctx_.now(), Db::User, "gameData", {"WHERE gameId = ?", {n(run->game)}});
        // Live fetches start again from what this download brings.
        db_.updateDB(Db::User, ctx_.now(), "games", {{"updateToDB", n(0)}}, {"WHERE id = ?", {n(run->game)}},
                     storage::Stamp::Off);
        tx.commit();
    } else {
        const auto rows = db_.callDB(Db::User, "gameData", "max(lastModified) AS [t]",
                                     {"WHERE gameId = ?", {n(run->game)}});
        syncTime = rows.empty() ? 0 : rows.front()["t"].toInt();
    }
    progressed.notify(0);
    std::weak_ptr<Run> weak = run;
    ctx_.send({.page = gamePath(*run, "gameData"),
               .success =
                   [this, weak](const net::RestReply& r) {
                       if (auto run = weak.lock(); run && run == run_) gotRows(run, r.status, r.body);
                   },
               .conditional = {{"If-Modified-Since", syncTime}},
               .turnLoadingOff = false,
               .tag = QStringLiteral("syncGameData")});
    return true;
}

void GameDownload::gotRows(const std::shared_ptr<Run>& run, int status, const QByteArray& body) {
    // An error answer opens nothing: an empty game would be taken for the
    // real one, and its next edits would overwrite the service's rows.
    const auto answer = arrayOf(status, body);
    if (!answer) return fail(run);
    const RowsAnswer rows = readRows(*answer);
    run->serviceCount = rows.count;

    const std::int64_t now = ctx_.now();
    std::int64_t newest = 0;
    auto tx = db_.transaction(Db::User);
    // This must be read before the loop writes anything, because it picks the path for all rows: a
    // batch when the game has no rows here, or single updates and deletions otherwise.
    const bool empty = localCount(run->game) == 0;
    const double total = double(std::max<std::size_t>(rows.rows.size(), 1));
    std::size_t i = 0;
    for (const QJsonObject& o : rows.rows) {
        // Four rows report 0, 0.25, 0.5 and 0.75; the final 1 comes from finish.
        progressed.notify(double(i++) / total);
        // Deleted rows count too, so the stored time also covers deletions.
        newest = std::max(newest, json::toInt(o.value("updatedToDB")));
        GameDataRow row = GameDataRow::fromJson(o);
        if (!o.contains("gameId")) row.gameId = run->game;
        row.shiftX = row.shiftY = 0;
        const bool deleted = json::toFlag(o.value("deleted"));
        if (empty) {
            // With nothing stored for this game, a deleted row has nothing to remove and is left
            // out.
            if (!deleted) db_.batchDB(GameDataRow::columns(), row.values());
        } else if (deleted) {
            // SQL's = never matches NULL, so IS is needed to find a row without a tokenOwner.
            db_.deleteFromDB(now, Db::User, "gameData",
                             {"WHERE id = ? AND mapId = ? AND gameId = ? AND tokenOwner IS ?",
                              {n(row.id), n(row.mapId), n(run->game),
                               row.tokenOwner ? Value(n(*row.tokenOwner)) : Value()}});
        } else {
            db_.insertOrUpdateDB(Db::User, now, "gameData", GameDataRow::columns(), row.values());
        }
    }
    if (empty) db_.batchDBWrite(Db::User, now, "gameData");
    // The stored time only moves forward: with 500 stored, a newest of 300 changes nothing, while
    // a NULL is filled in.
    db_.updateDB(Db::User, now, "games", {{"updateToDB", n(newest)}},
                 {"WHERE id = ? AND (updateToDB IS NULL OR updateToDB < ?)", {n(run->game), n(newest)}},
                 storage::Stamp::Off);
    tx.commit();
    askDesigns(run);
}

void GameDownload::askDesigns(const std::shared_ptr<Run>& run) {
    progressed.notify(0);
    std::weak_ptr<Run> weak = run;
    ctx_.send({.page = gamePath(*run, "Tokens"),
               .success =
                   [this, weak](const net::RestReply& r) {
                       if (auto run = weak.lock(); run && run == run_) gotDesigns(run, r.status, r.body);
                   },
               .turnLoadingOff = false,
               .tag = QStringLiteral("syncGameData")});
}

void GameDownload::gotDesigns(const std::shared_ptr<Run>& run, int status, const QByteArray& body) {
    // Without the designs the map would drop the placements it cannot draw.
    const auto answer = arrayOf(status, body);
    if (!answer) return fail(run);
    // The time is taken once, so that every design is written with the same one however many ticks
    // the writing takes.
    writeDesign(run, *answer, 0, ctx_.now());
}

// One design a timer tick, so that the bar moves and the screen stays live
// between two of them.
void GameDownload::writeDesign(const std::shared_ptr<Run>& run, const QJsonArray& designs, qsizetype index,
                               std::int64_t answeredAt) {
    // An empty list also ends here, so a game without designs goes straight on.
    if (index >= designs.size()) return designsWritten(run);
    std::weak_ptr<Run> weak = run;
    io::Scheduler& clock = ctx_.scheduler ? *ctx_.scheduler : io::applicationClock();
    clock.after(std::chrono::milliseconds(1), [this, weak, designs, index, answeredAt] {
        // Between ticks run_ holds the only shared pointer to the run. Once the run has ended or
        // this object is gone, lock gives null and no member is touched.
        auto run = weak.lock();
        if (!run || run != run_) return;
        progressed.notify(double(index) / double(designs.size()));
        const QJsonValue v = designs[index];
        // A design marked deleted is skipped, and a copy stored earlier stays; one with id 0 is
        // not written either.
        if (v.isObject() && !json::toFlag(v.toObject().value("deleted"))) {
            storage::TokenRecord design = storage::TokenRecord::fromJson(v.toObject());
            design.deleted = false;
            if (design.id != 0)
                db_.insertOrUpdateDB(Db::User, answeredAt, "Tokens", storage::TokenRecord::columns(),
                                     design.values());
        }
        // This call stands outside the checks, so a skipped design does not stop the chain.
        writeDesign(run, designs, index + 1, answeredAt);
    });
}

void GameDownload::designsWritten(const std::shared_ptr<Run>& run) {
    // Rows the service no longer holds are asked for only when there are more here.
    if (run->serviceCount && localCount(run->game) > *run->serviceCount) {
        std::weak_ptr<Run> weak = run;
        ctx_.send({.page = gamePath(*run, "gameData/deleted"),
                   .success =
                       [this, weak](const net::RestReply& r) {
                           if (auto run = weak.lock(); run && run == run_) gotDeleted(run, r.status, r.body);
                       },
                   .turnLoadingOff = false,
                   .tag = QStringLiteral("syncGameData")});
        return;
    }
    finish(run);
}

void GameDownload::gotDeleted(const std::shared_ptr<Run>& run, int status, const QByteArray& body) {
    // A failed answer does not fail the run: rows and designs are already stored, so only this
    // removal is left out.
    if (const auto answer = arrayOf(status, body)) {
        const std::int64_t now = ctx_.now();
        auto tx = db_.transaction(Db::User);
        for (const auto& v : *answer) {
            const QJsonObject o = v.toObject();
            db_.deleteFromDB(now, Db::User, "gameData",
                             {"WHERE id = ? AND mapId = ? AND gameId = ? AND tokenOwner = ?",
                              {n(json::toInt(o.value("id"))), n(json::toInt(o.value("mapId"))), n(run->game),
                               n(json::toInt(o.value("tokenOwner")))}});
        }
        tx.commit();
    }
    finish(run);
}

void GameDownload::finish(const std::shared_ptr<Run>& run) {
    // The reset comes before the signals, so a listener can start the next download from within
    // them. The run is still read below, so callers must pass their own shared pointer and not
    // run_ itself.
    run_.reset();
    ended.notify();
    progressed.notify(1);
    finished.notify(run->loadMap);
}

void GameDownload::fail(const std::shared_ptr<Run>&) {
    // What earlier stages committed stays in the database; only the run is given up, and a new one
    // may start at once.
    run_.reset();
    ended.notify();
    failed.notify(failedText());
}

}  // namespace vellane::games
