/*
 * Carries a save through its stages: wait for the list, build the record, send it, write it
 * locally, then report through the `saved` hook. Each callback takes its own copy of the record
 * and the request, so saves share no state beyond the hooks and the database. The input blockers
 * go up only after the wait, and every ending from there on passes through lower(). Pending timers
 * and requests hold a plain `this`, so the saver must outlive them.
 */
#include "tokens/TokenSaving.h"

#include "storage/Text.h"

#include <QJsonObject>

namespace vellane::tokens {

using storage::Db;
using storage::TokenRecord;

namespace {
// Takes the id from the first value of the answer, as a number or as text, and only if it is
// positive. Both 12 and "12" give 12; 0, 12.5 and "abc" give none, since the Qt conversions yield
// 0 for what they cannot convert.
std::optional<std::int64_t> tokenIdIn(const net::RestReply& reply) {
    const std::vector<QJsonValue> answer = net::parseJSON(reply);
    if (answer.empty() || !answer.front().isObject()) return std::nullopt;
    const QJsonValue id = answer.front().toObject().value("tokenId");
    if (id.isDouble() && id.toInteger() > 0) return id.toInteger();
    if (id.isString() && id.toString().toLongLong() > 0) return id.toString().toLongLong();
    return std::nullopt;
}
}  // namespace

// The scheduler is kept as a reference, so one that is passed in must outlive the saver.
TokenSaver::TokenSaver(storage::Database& db, net::RestClient& rest, SaverHooks hooks,
                       io::Scheduler* scheduler)
    : db_(db),
      rest_(rest),
      hooks_(std::move(hooks)),
      scheduler_(scheduler ? *scheduler : io::applicationClock()) {}

// A new design carries id 0 until the service has named one. The description is encoded here but
// the name is not, because the request brings it encoded and a second pass would encode it twice.
TokenRecord TokenSaver::recordOf(const SaveRequest& request, std::int64_t now) {
    TokenRecord r{.id = request.dbID.value_or(0),
                  .tokenName = request.tokenName,
                  .typeId = request.kind,
                  .tokenDesc = storage::dBizeText(request.tokenDesc),
                  .displayOrder = request.displayOrder,
                  .lastModified = now};
    request.look.toStored(r);
    return r;
}

QString TokenSaver::accountPath() const {
    return "accounts/" + QString::number(hooks_.currentUser());
}

void TokenSaver::saveToken(SaveRequest request) {
    waitForList(std::move(request), 0);
}

// The list that the save updates may still be on its way into the bottom bar.
void TokenSaver::waitForList(SaveRequest request, int made) {
    // Nothing has been sent and no blockers are up at this point, so when the looks run out there
    // is nothing to undo. The looks span about one second.
    if (!core::callHook(hooks_.listReady)) {
        if (kListWait.allowsAfter(made))
            scheduler_.after(kListWait.delay, [this, request = std::move(request), made]() mutable {
                waitForList(std::move(request), made + 1);
            });
        return;
    }
    // Built after the wait, so lastModified is the time of sending, not of the click.
    const TokenRecord record = recordOf(request, hooks_.now());
    hooks_.blockersOn();
    // Lowered once, whichever way the save ends: a local write that fails
    // after the answer also reaches the failure callback.
    request.blockersUp = std::make_shared<bool>(true);
    // A request without an id is created as new even if newToken is false, since there is no id to
    // address it by.
    if (request.newToken || !request.dbID)
        postNew(record, request, false);
    else
        putEdited(record, request);
}

// Sends the design at most twice. The second request goes out only when the first succeeded
// without a usable id; a failed request is not repeated but goes straight to failed().
void TokenSaver::postNew(const TokenRecord& record, const SaveRequest& request, bool lastTry) {
    rest_.restAPI({.method = net::Post,
                   .page = accountPath() + "/tokens/",
                   .success =
                       [this, record, request, lastTry](const net::RestReply& reply) {
                           if (auto id = tokenIdIn(reply)) {
                               // `record` is const inside the callback, so the id goes into a
                               // copy, and that copy is what gets stored and reported.
                               TokenRecord stored = record;
                               stored.id = *id;
                               storeNew(stored, request);
                           } else if (!lastTry) {
                               postNew(record, request, true);
                           } else {
                               // Without an id there is no key for a local row, so nothing is
                               // written.
                               lower(request);
                           }
                       },
                   .body = record.toJson(),
                   .fail = [this, request](const net::RestFailure& f) { failed(request, f); },
                   .withResponse = true,
                   .tag = "saveToken"});
}

void TokenSaver::storeNew(const TokenRecord& record, const SaveRequest& request) {
    // Must come before the insert, or the new row would match the condition and be moved as well.
    // Inserting at place 1 among 0, 1, 2 first gives 0, 2, 3, and the new design then takes 1.
    tickUpPositions(request.kind, request.displayOrder, record.lastModified);
    lower(request);
    db_.insertDB(Db::User, record.lastModified, "Tokens", TokenRecord::columns(), record.values());
    // Runs last, so the hook finds the database already holding the new row and the moved places.
    if (hooks_.saved)
        hooks_.saved({.record = record,
                      .look = request.look,
                      .wasNew = true,
                      .startOver = request.startOver,
                      .childOrder = request.childOrder});
}

// The id appears in the path as well as in the body, and the answer's content is not read: any
// success leads to the local update.
void TokenSaver::putEdited(const TokenRecord& record, const SaveRequest& request) {
    rest_.restAPI({.method = net::Put,
                   .page = accountPath() + "/tokens/" + request.kind + "/" + QString::number(record.id),
                   .success =
                       [this, record, request](const net::RestReply&) {
                           lower(request);
                           using storage::Assignment;
                           using storage::Value;
                           auto text = [](const QString& s) { return Value(s); };
                           auto n = [](std::int64_t v) { return Value(static_cast<long long>(v)); };
                           // Touches this one row only. No other design is moved, so displayOrder
                           // has to be the place the design already holds.
                           db_.updateDB(Db::User, record.lastModified, "Tokens",
                                        {{"tokenName", text(record.tokenName)},
                                         {"tSize", n(record.tSize)},
                                         {"pColor", n(record.pColor)},
                                         {"iColor", n(record.iColor)},
                                         {"rStyle", n(record.rStyle)},
                                         {"rColor", n(record.rColor)},
                                         {"rTexture", n(record.rTexture)},
                                         {"rRotation", n(record.rRotation)},
                                         {"tIcon", text(record.tIcon)},
                                         {"tokenDesc", text(record.tokenDesc)},
                                         {"displayOrder", n(record.displayOrder)},
                                         {"lastModified", n(record.lastModified)}},
                                        {"WHERE id = ? AND typeId = ?", {n(record.id), text(record.typeId)}});
                           if (hooks_.saved)
                               hooks_.saved({.record = record,
                                             .look = request.look,
                                             .wasNew = false,
                                             .startOver = request.startOver,
                                             .childOrder = request.childOrder});
                       },
                   .body = record.toJson(),
                   .fail = [this, request](const net::RestFailure& f) { failed(request, f); },
                   .tag = "saveToken"});
}

// Copies of the request share the flag through its pointer. The first call clears it for all of
// them, and later calls do nothing, which keeps blockersOff paired with the single blockersOn.
void TokenSaver::lower(const SaveRequest& request) {
    if (request.blockersUp && *request.blockersUp) {
        *request.blockersUp = false;
        hooks_.blockersOff();
    }
}

// Lowers the blockers first, so the user can act on whatever the hook shows. A positive status is
// put into the message, as in "(403)"; otherwise the message goes without a number.
void TokenSaver::failed(const SaveRequest& request, const net::RestFailure& failure) {
    lower(request);
    if (hooks_.refused)
        hooks_.refused(failure.status > 0
                           ? QStringLiteral("The token could not be saved (%1).").arg(failure.status)
                           : QStringLiteral("The token could not be saved."));
}

// Moved rows also get `now` as their lastModified. The range includes `from` itself: from 2 on,
// places 2 and 3 become 3 and 4, while 0 and 1 stay.
void TokenSaver::tickUpPositions(const QString& kind, int from, std::int64_t now) {
    db_.updateDB(
        Db::User, now, "Tokens",
        {{"lastModified", storage::Value(static_cast<long long>(now))}, {"displayOrder", storage::Offset{1}}},
        {"WHERE typeId = ? AND displayOrder >= ?", {storage::Value(kind), storage::Value(from)}});
}

}  // namespace vellane::tokens
