/*
 * Brings the signed-in account's local database up to date through a chain of requests: the list
 * of tables with their change times, then each table that is newer there than here, one at a time,
 * then the games. Each answer starts the next step, and a shared run object carries the start
 * time, the entries and the position between them. Before an answer is used, the run is checked
 * against the account and database file it began with, and a mismatch ends the chain without its
 * closing events. A served row replaces a local one only when it is newer. The chain closes with a
 * little tidying and the final events.
 */
#include "net/DownloadSync.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include "platform/io/Scheduler.h"

#include <cmath>

namespace vellane::net {

void SyncHooks::listUnset(core::UnsetHooks& unset) const {
    VELLANE_NEED_HOOKS(unset, "SyncHooks", now, send, currentUser, mapSort, openGame);
}

using storage::Db;
using storage::Rows;
using storage::Stamp;
using storage::Value;

namespace {

// A sort the account never chose is the room's first.
QString sortOrDefault(const QString& sort) {
    return sort.isEmpty() ? QStringLiteral("chrono") : sort;
}

Value n(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// Nested arrays and objects are kept as compact JSON text in one column, and booleans as the words
// "true" and "false", not as 1 and 0.
Value toValue(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::Double: {
            // JSON has a single number type, so whole numbers are turned back into integers here:
            // 42.0 is stored as 42, while 2.5 stays a double. The limit lies just below 2^53,
            // about 9.007e15, above which a double can no longer hold every integer.
            const double d = v.toDouble();
            if (std::floor(d) == d && std::abs(d) < 9.0e15) return n(static_cast<std::int64_t>(d));
            return Value(d);
        }
        case QJsonValue::String:
            return Value(v.toString());
        case QJsonValue::Bool:
            return Value(v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        case QJsonValue::Array:
            return Value(QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)));
        case QJsonValue::Object:
            return Value(QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)));
        default:
            return Value();
    }
}

// A key of a row, found as the database finds names: without regard to case.
std::optional<QJsonValue> field(const QJsonObject& row, const QString& name) {
    // If two keys differ only in case, the first in the object's order wins.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    // Absent is kept apart from null: a key that is present with null yields a value, so its
    // column is written, while a missing key leaves the column out.
    return std::nullopt;
}

// How a listed name is matched to local rows.
struct Target {
    QString table;        // where the rows go
    QString key;          // the key column
    // Where this is set, a local row whose key the answer's ids leave out is deleted.
    bool deletes = true;  // whether the answer's ids decide deletions
    // The answer is then the rows themselves, without the wrapper that also carries ids.
    bool bareRows = false;
};

std::optional<Target> targetOf(const QString& listed) {
    if (listed == QStringLiteral("tutors")) return Target{"tutors", "page", false, true};
    if (listed == QStringLiteral("commonFriends")) return Target{"commonFriends", "friendName"};
    // Every listed name containing "Tokens" shares the one Tokens table. Only the listing that is
    // that table itself may delete by ids; with any other, ids covering part of the tokens would
    // remove the rest.
    const storage::TableDef* table = storage::schema::findUserTable(listed);
    if (listed.contains(QStringLiteral("Tokens")))
        return Target{"Tokens", "id", table != nullptr && table->name == QStringLiteral("Tokens")};
    if (!table) return std::nullopt;
    return Target{table->name, "id"};
}

// Updates the entry if there is one and inserts it otherwise, so a table synced for the first time
// gets its time too.
void setTableTime(storage::Database& db, const QString& name, std::int64_t start) {
    const Rows entry = db.callDB(Db::User, "lastModifieds", "tableName", {"WHERE tableName = ?", {name}});
    if (entry.empty())
        db.insertDB(Db::User, start, "lastModifieds", {"tableName", "lastModified"}, {name, n(start)},
                    Stamp::Off);
    else
        db.updateDB(Db::User, start, "lastModifieds", {{"lastModified", n(start)}},
                    {"WHERE tableName = ?", {name}}, Stamp::Off);
}

std::int64_t localTime(storage::Database& db, const QString& name) {
    const Rows r =
        db.callDB(Db::User, "lastModifieds", "lastModified", {"WHERE tableName = ? LIMIT 1", {name}});
    // A table without an entry counts as time 0, so any positive time in the list makes it due.
    return r.empty() ? 0 : r.front()["lastModified"].toInt();
}

}  // namespace

struct DownloadSync::Run {
    SyncOptions options;
    // Taken once, before the first request, and stored as the time of every table the run applies.
    // A later moment could hide a change made while the run was under way.
    std::int64_t start = 0;
    std::vector<storage::LastSyncEntry> entries;
    // The next entry to handle, not the one whose answer is awaited.
    std::size_t index = 0;
    io::Scheduler::Handle overlayTimer;
    // The account and file the sync began with: an answer that arrives after
    // a sign-out, or after another account signed in, writes nothing.
    std::int64_t user = 0;
    QString userFile;
};

DownloadSync::DownloadSync(storage::Database& db, SyncHooks hooks, QObject* parent)
    : QObject(parent), db_(db), hooks_(std::move(hooks)) {}

DownloadSync::~DownloadSync() = default;

void DownloadSync::syncServer(SyncOptions options) {
    auto run = std::make_shared<Run>();
    run->options = std::move(options);
    run->start = hooks_.now();
    run->user = hooks_.currentUser();
    run->userFile = db_.userPath();
    askChanges(run);
}

// A first unlock announces the wait at once and asks for the full list. Otherwise the wait is
// announced by the answer or by the timer, whichever comes first, and only changes since a given
// time are asked for.
void DownloadSync::askChanges(const std::shared_ptr<Run>& run) {
    const QPointer<DownloadSync> self(this);
    const std::int64_t user = hooks_.currentUser();
    RestCall request{
        .method = Method::Get, .loadingOverlay = true, .turnLoadingOff = false, .tag = "syncServer"};

    if (run->options.firstTimeUnlock) {
        waiting.notify();
        request.page = RestPath(QStringLiteral("accounts/%1/lastsync/all").arg(user));
    } else {
        // The oldest of the table times is sent, so that no table's changes are missed. With
        // tables at 100 and 250 it is 100; a change at 200 to the second is then dropped in
        // nextTable, since 200 is not above 250.
        const Rows oldest = db_.callDB(Db::User, "lastModifieds", "min(lastModified) [min]");
        const std::int64_t since = oldest.empty() ? 0 : oldest.front()["min"].toInt();
        run->overlayTimer = io::applicationClock().after(std::chrono::milliseconds{overlayDelayMs}, [self] {
            if (self) self->waiting.notify();
        });
        request.page = RestPath(QStringLiteral("accounts/%1/lastsync").arg(user));
        request.conditional = {{"If-Modified-Since", since}};
    }
    request.success = answerOnce(this, [self, run](const std::vector<QJsonValue>& answer) {
        if (!self || !self->stillOurs(run)) return;
        self->waiting.notify();
        // Anything but a list of entries counts as no change.
        if (holdsRecords(answer)) {
            for (const QJsonValue& v : answer) {
                auto entry = storage::LastSyncEntry::fromJson(v);
                if (!entry) {
                    // One unreadable entry discards those already read, and the run goes on to the
                    // games as if no table had changed.
                    run->entries.clear();
                    break;
                }
                run->entries.push_back(*entry);
            }
        }
        self->nextTable(run);
    });
    hooks_.send(std::move(request));
    if (run->options.notifyUser) begunAloud.notify();
}

void DownloadSync::nextTable(const std::shared_ptr<Run>& run) {
    // Runs through entries that need nothing without leaving the loop, and returns as soon as one
    // request is out. Progress is reported for skipped entries too: the third of four gives 2 / 4
    // = 0.5.
    while (run->index < run->entries.size()) {
        const storage::LastSyncEntry entry = run->entries[run->index];
        progressed.notify(static_cast<double>(run->index) / static_cast<double>(run->entries.size()));
        // Advanced before the request goes out, so the answer's call to nextTable takes up the
        // following entry and cannot repeat this one.
        ++run->index;
        if (!targetOf(entry.tableName)) continue;  // not ours: as if unchanged
        const std::int64_t local = localTime(db_, entry.tableName);
        if (entry.lastModified <= local) continue;

        const QPointer<DownloadSync> self(this);
        // The listed name is one of the schema's; as a path it is one segment.
        hooks_.send(
            {.method = Method::Get,
             .page = RestPath(QStringLiteral("accounts/%1").arg(hooks_.currentUser())) / entry.tableName,
             .success = answerOnce(this,
                                   [self, run, entry](const std::vector<QJsonValue>& answer) {
                                       if (!self || !self->stillOurs(run)) return;
                                       // The result is not looked at: a table whose answer was
                                       // refused keeps its old time, and the chain moves on.
                                       self->applyTable(entry.tableName, answer, run->start);
                                       self->nextTable(run);
                                   }),
             .loadingOverlay = true,
             .conditional = {{"If-Modified-Since", local}},
             .turnLoadingOff = false,
             .tag = "syncItUp"});
        return;
    }
    // Reached with an empty list as well, where the loop and its division never run.
    progressed.notify(1.0);
    askGames(run);
}

// Returns false before anything is written when the name is unknown or the answer has the wrong
// shape. Otherwise rows are deleted by id where the target allows it, served rows are merged in,
// and the table's time is set to the start of the run.
bool DownloadSync::applyTable(const QString& listed, const std::vector<QJsonValue>& answer,
                              std::int64_t start) {
    const auto target = targetOf(listed);
    if (!target) return false;

    std::vector<QJsonValue> rows;
    if (target->bareRows) {
        // A bare list of rows; "No Updates" and error objects are no rows.
        const bool empty =
            answer.size() == 1 && answer.front().isArray() && answer.front().toArray().isEmpty();
        if (!empty) {
            // All rows are checked before the first is used, so one without its key refuses the
            // whole answer.
            for (const QJsonValue& v : answer)
                if (!v.isObject() || !field(v.toObject(), target->key)) return false;
            rows = answer;
        }
    } else {
        const auto reply = storage::TableSyncReply::fromAnswer(answer);
        if (!reply) return false;
        rows = reply->results;
        if (target->deletes) {
            const Rows local = db_.callDB(Db::User, target->table, target->key);
            for (const storage::Row& r : local) {
                const Value& key = r[target->key];
                // Keys are compared as text, so an id served as 12 matches a local key stored as
                // "12". An empty id list matches nothing and clears the table.
                const bool held =
                    std::any_of(reply->ids.begin(), reply->ids.end(),
                                [&](const QJsonValue& id) { return toValue(id).toText() == key.toText(); });
                if (!held)
                    db_.deleteFromDB(
                        start, Db::User, target->table,
                        {QStringLiteral("WHERE %1 = ?").arg(sqlite::quoteName(target->key)), {key}});
            }
        }
    }

    // Only columns that the local table has are written.
    const std::vector<QString> columns = db_.connection(Db::User).columnsOf(target->table);
    const QString keyFilter = QStringLiteral("WHERE %1 = ?").arg(sqlite::quoteName(target->key));
    int written = 0;
    auto transaction = db_.transaction(Db::User);
    for (const QJsonValue& v : rows) {
        if (!v.isObject()) continue;  // the empty list that stands for none
        const QJsonObject row = v.toObject();
        // Counts every object in the answer, even one that has no column in common with the local
        // table.
        ++written;
        QStringList names;
        std::vector<Value> values;
        for (const QString& column : columns)
            if (const auto value = field(row, column)) {
                names << column;
                values.push_back(toValue(*value));
            }
        if (names.isEmpty()) continue;
        const auto key = field(row, target->key);
        // A row without a key cannot be looked up, so it is treated as new and inserted.
        const Rows local =
            key ? db_.callDB(Db::User, target->table, "lastModified", {keyFilter, {toValue(*key)}}) : Rows{};
        if (local.empty()) {
            db_.insertDB(Db::User, start, target->table, names, values, Stamp::Off);
            continue;
        }
        const auto theirs = field(row, "lastModified");
        // Equal times leave the local row alone: at 500 here and 500 there nothing happens, at 501
        // there the row is updated. A served row without a time never overwrites.
        if (!theirs || local.front()["lastModified"].toInt() >= toValue(*theirs).toInt()) continue;
        std::vector<storage::Assignment> set;
        for (qsizetype i = 0; i < names.size(); ++i)
            set.push_back({names[i], values[static_cast<std::size_t>(i)]});
        db_.updateDB(Db::User, start, target->table, set, {keyFilter, {toValue(*key)}}, Stamp::Off);
    }
    const bool tokens = listed.contains(QStringLiteral("Tokens"));
    // Set before the commit, so the time and the rows it vouches for are stored together.
    setTableTime(db_, tokens && written > 0 ? QStringLiteral("Tokens") : listed, start);
    transaction.commit();
    return true;
}

void DownloadSync::askGames(const std::shared_ptr<Run>& run) {
    const QPointer<DownloadSync> self(this);
    hooks_.send({.method = Method::Get,
                 .page = RestPath(QStringLiteral("accounts/%1/games").arg(hooks_.currentUser())),
                 .success = answerOnce(this,
                                       [self, run](const std::vector<QJsonValue>& answer) {
                                           if (!self || !self->stillOurs(run)) return;
                                           if (holdsRecords(answer)) {
                                               std::vector<storage::GameRecord> games;
                                               for (const QJsonValue& v : answer) {
                                                   auto game = storage::GameRecord::fromJson(v);
                                                   if (!game) {
                                                       games.clear();  // an error answer changes no game
                                                       break;
                                                   }
                                                   games.push_back(*game);
                                               }
                                               // Games are refreshed one by one; a local game that
                                               // the answer does not name is left as it is.
                                               for (const auto& game : games) self->refreshGame(game);
                                           }
                                           self->finish(run);
                                       }),
                 .loadingOverlay = false,
                 .turnLoadingOff = false,
                 .tag = "syncComplete"});
}

// Does nothing if the local game is at least as new. Otherwise its row is replaced and its
// gameData rows are dropped, to be absent until fetched again, except for the open game, which
// keeps them.
void DownloadSync::refreshGame(const storage::GameRecord& g) {
    const Rows local =
        db_.callDB(Db::User, "games", "lastModified",
                   {"WHERE id = ? AND lastModified >= ? LIMIT 1", {n(g.id), n(g.lastModified)}});
    if (!local.empty()) return;
    const std::int64_t when = hooks_.now();
    // The open game's page shows its rows: emptied, its next live change
    // would be drawn beside what the page still shows.
    const bool open = g.id != 0 && g.id == core::callHook(hooks_.openGame);
    // Kept rows keep the mark of the live fetches that brought them.
    const Rows mark =
        open ? db_.callDB(Db::User, "games", "updateToDB", {"WHERE id = ?", {n(g.id)}}) : Rows{};
    auto transaction = db_.transaction(Db::User);
    if (!open) db_.deleteFromDB(when, Db::User, "gameData", {"WHERE gameId = ?", {n(g.id)}});
    db_.deleteFromDB(when, Db::User, "games", {"WHERE id = ?", {n(g.id)}});
    auto opt = [](const std::optional<std::int64_t>& v) { return v ? n(*v) : Value(); };
    // The mark is 0 for a game that is not open, matching its emptied gameData. A missing colour
    // or category is stored as an empty value.
    db_.insertOrUpdateDB(
        Db::User, when, "games",
        {"id", "ownerId", "gameName", "currentMap", "gameDescription", "mapPanX", "mapPanY", "lastZoom",
         "lastModified", "ownerName", "currentBackgroundColor", "currentMapCategory", "updateToDB"},
        {n(g.id), n(g.ownerId), g.gameName, n(g.mapId), g.description, n(g.mapPanX), n(g.mapPanY),
         n(g.lastZoom), n(g.lastModified), g.ownerName, opt(g.currentBackgroundColor), opt(g.category),
         mark.empty() ? n(0) : mark.front()["updateToDB"]});
    transaction.commit();
    // Told only after the commit, so that a listener reading the game finds the new row.
    if (open) openGameRenewed.notify();
}

// Has to be asked first in every answer handler. On a mismatch it also cancels the timer, and as
// the handler then returns, neither the completion callback nor the ended and settled events
// follow.
bool DownloadSync::stillOurs(const std::shared_ptr<Run>& run) const {
    if (hooks_.currentUser() == run->user && db_.userOpen() && db_.userPath() == run->userFile) return true;
    run->overlayTimer.cancel();
    return false;
}

void DownloadSync::finish(const std::shared_ptr<Run>& run) {
    run->overlayTimer.cancel();
    db_.deleteFromDB(run->start, Db::User, "Tokens",
                     {"WHERE typeId = ? AND tokenName = ?", {"pc", "mapActualTokenExample"}}, Stamp::Off);
    db_.updateDB(
        Db::User, run->start, "userData",
        {{"mapSort", Value(sortOrDefault(core::callHook(hooks_.mapSort)))}, {"lastModified", n(run->start)}});
    const Rows queue = db_.callDB(Db::User, "mapDataQueue", "jSON", {"WHERE id = 1", {}});
    // The order is fixed: ended first, then the caller's callback, then settled, so work done in
    // the callback comes before settled is heard.
    ended.notify({.unlockIt = run->options.unlockIt,
                  .storedMapQueue = !queue.empty() && !queue.front()["jSON"].toText().isEmpty()});
    if (run->options.complete) run->options.complete();
    settled.notify();
}

}  // namespace vellane::net
