/*
 * Brings the local rows of one map up to date over one or two requests. Each run lives in a shared
 * Run that the reply handlers hold. The first request sends the stored mark as If-Modified-Since;
 * its answer is a pair of a head and the changed rows, which write() stores together with the new
 * mark. If the device then holds more rows than the head's count, prune() fetches the service's
 * ids and deletes the surplus. A run that succeeds leaves through end(), which hands over, while a
 * refused one calls failed instead.
 */
#include "maps/open/MapRowSync.h"

#include "storage/records/TileRow.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <set>

namespace vellane::maps {

using storage::Db;

namespace {

// One sync in progress. The handlers of both requests share it through a shared_ptr, so the
// options and callbacks outlive the call that started them.
struct Run {
    MapRowSyncOptions o;
    std::function<void()> handOver;
    std::function<void(int)> failed;
    bool ended = false;

    net::RestPath path() const {
        return net::RestPath("accounts") / QString::number(o.currentUser) / "mapData" /
               QString::number(o.mapId);
    }
    storage::Filter ofMap() const {
        return {QStringLiteral("WHERE mapId = ?"), {static_cast<long long>(o.mapId)}};
    }
    // Counted afresh on each call, because write() changes the answer between the start of the
    // reply handler and its end.
    qint64 localRows() const {
        const auto rows = o.db->callDB(Db::User, "mapData", "count(*) [n]", ofMap());
        return rows.empty() ? 0 : rows.front()["n"].toInt();
    }
    // The mark holds only while the device holds the rows it stands for.
    net::HeaderValue mark() const {
        // With no rows held the header value is empty even if a mark is still stored; sending the
        // old mark would bring only later changes and leave the map without its earlier rows.
        if (localRows() == 0) return net::HeaderValue("");
        const auto rows = o.db->callDB(Db::User, "mapRowMarks", "updatedToDB", ofMap());
        if (rows.empty() || rows.front()["updatedToDB"].isNull()) return net::HeaderValue("");
        return net::HeaderValue(rows.front()["updatedToDB"].toInt());
    }
    void keepMark(qint64 stored) {
        o.db->insertOrUpdateDB(Db::User, 0, "mapRowMarks", {"mapId", "updatedToDB"},
                               {static_cast<long long>(o.mapId), static_cast<long long>(stored)},
                               storage::Stamp::Off);
    }
    // Sets the flag before calling out, so a second call returns at once and handOver runs no more
    // than once per run.
    void end() {
        if (ended) return;
        ended = true;
        if (o.progress) o.progress(1);
        handOver();
    }
};

void write(Run& run, const QJsonArray& rows, bool bulk, qint64 now, qint64 stored) {
    auto& db = *run.o.db;
    // The set is taken once before the loop, so one answer is judged against one state of the
    // pending deletions.
    const std::set<qint64> deleted = run.o.deletedHere ? run.o.deletedHere() : std::set<qint64>{};
    auto tx = db.transaction(Db::User);
    for (const auto& v : rows) {
        auto row = storage::MapDataRow::fromJson(v.toObject());
        if (deleted.count(row.id)) continue;
        row.mapId = run.o.mapId;  // rows are always the open map's
        if (bulk)
            db.batchDB(storage::MapDataRow::columns(), row.values());
        else
            db.insertOrUpdateDB(Db::User, now, "mapData", storage::MapDataRow::columns(), row.values());
    }
    // Rows gathered by batchDB in the loop are written here in one go. This path is taken when the
    // device held no rows of the map, so none of them needs an update in place.
    if (bulk) db.batchDBWrite(Db::User, now, "mapData");
    // The mark is kept inside the same transaction as the rows. Were it committed ahead of them, a
    // break in between would make the next sync skip rows that never arrived.
    run.keepMark(stored);
    tx.commit();
}

// Asks the same path again, this time without If-Modified-Since, and reads the list of ids from
// the first element of the answer.
void prune(const std::shared_ptr<Run>& run) {
    run->o.rest->restAPI(
        {.page = run->path(),
         .success =
             [run](const net::RestReply& reply) {
                 const auto answer = net::parseJSON(reply);
                 const QJsonValue ids = answer.front().toObject().value("ids");
                 // An error status or an answer without an id array deletes nothing; the run still
                 // ends and the map opens on the rows it has.
                 if (reply.status < 400 && ids.isArray()) {
                     std::set<qint64> kept;
                     for (const auto& id : ids.toArray()) kept.insert(id.toInteger());
                     // With local ids 1, 2, 3 and 4, service ids 1 and 2, and 4 held for upload,
                     // only 3 is collected. The ids are gathered first and deleted afterwards in
                     // one transaction.
                     std::vector<qint64> gone;
                     for (const auto& r : run->o.db->callDB(Db::User, "mapData", "id", run->ofMap()))
                         if (const qint64 id = r["id"].toInt();
                             !kept.count(id) && !(run->o.heldForUpload && run->o.heldForUpload(id)))
                             gone.push_back(id);
                     auto tx = run->o.db->transaction(Db::User);
                     for (qint64 id : gone)
                         run->o.db->deleteFromDB(
                             0, Db::User, "mapData",
                             {"WHERE mapId = ? AND id = ?",
                              {static_cast<long long>(run->o.mapId), static_cast<long long>(id)}},
                             storage::Stamp::Off);
                     tx.commit();
                 }
                 run->end();
             },
         .turnLoadingOff = false,
         .tag = "syncMapData"});
}

}  // namespace

void MapRowSync::syncMapData(MapRowSyncOptions options, std::function<void()> handOver,
                             std::function<void(int)> failed) {
    auto run = std::make_shared<Run>(Run{std::move(options), std::move(handOver), std::move(failed)});
    // The service's own storage time rather than a time of this device's
    // clock: the answer holds what was stored since, and nothing else.
    const net::HeaderValue since = run->mark();
    if (run->o.loadingOn) run->o.loadingOn();
    if (run->o.progress) run->o.progress(0);
    run->o.rest->restAPI({.page = run->path(),
                          .success =
                              [run](const net::RestReply& reply) {
                                  // Taken before anything is written: it decides whether an error
                                  // is fatal and whether the rows can go in as a batch.
                                  const qint64 local = run->localRows();
                                  if (reply.status >= 400 && local == 0) {
                                      run->ended = true;
                                      if (run->failed) run->failed(reply.status);
                                      return;
                                  }
                                  const auto answer = net::parseJSON(reply);
                                  // An error answer while rows are held also ends up here as no
                                  // pair, so the map opens on the local rows.
                                  const bool pair =
                                      reply.status < 400 && answer.size() >= 2 && answer[1].isArray();
                                  if (!pair) return run->end();  // read as "No Updates": no count, no prune
                                  const QJsonArray rows = answer[1].toArray();
                                  // A changed row is an object, for which toString() gives an
                                  // empty string, so only the literal text or an empty array
                                  // counts as no updates.
                                  const bool noUpdates = rows.isEmpty() || rows.first().toString() ==
                                                                               QLatin1String("No Updates");
                                  const QJsonObject head = answer[0].toObject();
                                  const qint64 stored = head.value("updatedToDB").toInteger();
                                  if (!noUpdates)
                                      write(*run, rows, local == 0, run->o.now ? run->o.now() : 0, stored);
                                  else if (head.contains("updatedToDB") && local > 0)
                                      run->keepMark(stored);
                                  const qint64 count = head.value("count").toInteger();
                                  // Example: 12 rows held and 3 new ones written make 15; a count
                                  // of 14 means at least one must go, so the prune runs. A head
                                  // without a count reads as 0 and leads to the prune whenever
                                  // rows are held.
                                  if (run->localRows() > count) return prune(run);
                                  run->end();
                              },
                          .fail =
                              [run](const net::RestFailure& f) {
                                  // Refused outright: nothing is opened on rows that may be stale.
                                  if (run->ended) return;
                                  run->ended = true;
                                  if (run->failed) run->failed(f.status);
                              },
                          .conditional = {{"If-Modified-Since", since}},
                          .turnLoadingOff = false,
                          .tag = "syncMapData"});
}

}  // namespace vellane::maps
