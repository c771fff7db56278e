/*
 * Changes the order of designs at the service first and in the user database only from the success
 * callbacks, so a refused request leaves the local rows alone. Swaps and renumbering both go
 * through storePlaces, which sends one design, stores it, and calls itself for the next. The
 * callbacks hold a plain `this`, so the object must outlive its requests.
 */
#include "tokens/TokenOrder.h"

#include <QJsonObject>

#include <algorithm>

namespace vellane::tokens {

using storage::Db;
using storage::Value;

namespace {
Value n(std::int64_t v) {
    return Value(static_cast<long long>(v));
}
}  // namespace

// User 7, kind "pc" and id 12 give "accounts/7/tokens/pc/12".
QString TokenOrder::designPath(const QString& kind, std::int64_t id) const {
    return "accounts/" + QString::number(hooks_.currentUser()) + "/tokens/" + kind + "/" +
           QString::number(id);
}

void TokenOrder::deleteDesign(const QString& kind, Placed design, const std::function<void()>& removeFromMap,
                              const std::function<void()>& done) {
    hooks_.blockersOn();
    rest_.restAPI(
        {.method = net::Delete,
         .page = designPath(kind, design.id),
         .success =
             [=, this](const net::RestReply& reply) {
                 // The service's time of the deletion, or ours when it gave none.
                 const std::vector<QJsonValue> answer = net::parseJSON(reply);
                 // Only a numeric lastModified in the first value counts. An empty answer, a
                 // missing field or a string all lead to the local clock.
                 const QJsonValue stamp =
                     answer.empty() ? QJsonValue() : answer.front().toObject().value("lastModified");
                 const std::int64_t when = stamp.isDouble() ? stamp.toInteger() : hooks_.now();
                 // Placements go only once the design is gone at the service.
                 db_.deleteFromDB(when, Db::User, "mapData", {"WHERE tokenId = ?", {n(design.id)}});
                 if (removeFromMap) removeFromMap();
                 db_.deleteFromDB(when, Db::User, "Tokens",
                                  {"WHERE id = ? AND typeId = ?", {n(design.id), kind}});
                 // Closes the gap: after deleting place 1 of 0, 1, 2, 3, the designs at 2 and 3
                 // move to 1 and 2. The row itself has to be gone by now, or this would move it
                 // too.
                 db_.updateDB(Db::User, when, "Tokens",
                              {{"lastModified", n(when)}, {"displayOrder", storage::Offset{-1}}},
                              {"WHERE typeId = ? AND displayOrder >= ?", {kind, design.displayOrder}});
                 // Lowered before `done`, which may then start another request that raises the
                 // blockers again.
                 hooks_.blockersOff();
                 if (done) done();
             },
         .fail = [this](const net::RestFailure&) { hooks_.blockersOff(); },
         .withResponse = true,
         .tag = "deleteToken"});
}

void TokenOrder::storeSwap(const QString& kind, Placed token, Placed neighbour,
                           const std::function<void()>& done) {
    // The clock is read once, so both designs carry the same lastModified.
    storePlaces(kind, {token, neighbour}, 0, hooks_.now(), done);
}

void TokenOrder::repairOrder(const QString& kind, const std::function<void()>& done) {
    std::vector<Placed> places;
    for (const auto& row : db_.callDB(Db::User, "Tokens", "id, displayOrder", {"WHERE typeId = ?", {kind}}))
        places.push_back({row["id"].toInt(), static_cast<int>(row["displayOrder"].toInt())});
    // A stable sort keeps designs that share a place in the order the query gave them. Places 0,
    // 2, 2, 5 thus become 0, 1, 2, 3. Every design is sent again, including those whose place was
    // right already.
    std::stable_sort(places.begin(), places.end(),
                     [](const Placed& a, const Placed& b) { return a.displayOrder < b.displayOrder; });
    for (std::size_t i = 0; i < places.size(); ++i) places[i].displayOrder = static_cast<int>(i);
    storePlaces(kind, std::move(places), 0, hooks_.now(), done);
}

// One design after the other: each request waits for the one before it.
void TokenOrder::storePlaces(const QString& kind, std::vector<Placed> places, std::size_t next,
                             std::int64_t now, const std::function<void()>& done) {
    // Reached after the last design has been stored, or at once when the kind has no designs.
    if (next >= places.size()) {
        if (done) done();
        return;
    }
    const Placed place = places[next];
    hooks_.blockersOn();
    // A failure ends the chain here: designs stored before it keep their new places, the rest keep
    // their old ones, and `done` does not run.
    rest_.restAPI({.method = net::Put,
                   .page = designPath(kind, place.id),
                   .success =
                       [=, this](const net::RestReply&) {
                           db_.updateDB(Db::User, now, "Tokens",
                                        {{"displayOrder", place.displayOrder}, {"lastModified", n(now)}},
                                        {"WHERE id = ? AND typeId = ?", {n(place.id), kind}});
                           hooks_.blockersOff();
                           // The blockers were just lowered, so the next round's raise keeps the
                           // calls in pairs. The callback holds copies of its arguments because
                           // the caller's references may be gone when the answer comes.
                           storePlaces(kind, places, next + 1, now, done);
                       },
                   .body = QJsonObject{{"displayOrder", place.displayOrder},
                                       {"lastModified", static_cast<qint64>(now)}},
                   .fail = [this](const net::RestFailure&) { hooks_.blockersOff(); },
                   .tag = "tokenOrder"});
}

}  // namespace vellane::tokens
