/*
 * Works out the slides and texts of the game room and carries its requests to the service,
 * changing the local tables only after a successful answer. load fills rS_ and sets listGood_;
 * refreshListed and slidesIn then work from that pair and do nothing until a good list is in.
 * leave and accept send their own requests and write once these succeed. Callbacks hold a weak
 * pointer to alive_, so an answer that arrives after the room is destroyed is ignored.
 */
#include "games/GameRoom.h"

namespace vellane::games {

using storage::Db;
using storage::Value;

std::vector<Slide> gameRoomSlides(const std::vector<GameRecord>& records) {
    std::vector<Slide> slides;
    // The slide keeps the index into records, not its own position, since unnamed records are
    // passed over without using up a place. With five records of which the second is unnamed, the
    // slides point at 0, 2, 3 and 4, and no create slide follows.
    for (std::size_t i = 0; i < records.size() && slides.size() < kMaxSlides; ++i) {
        const GameRecord& r = records[i];
        if (!r.named) continue;
        slides.push_back({r.pendingInvite ? SlideKind::JoinGame : SlideKind::OpenGame, i, r.id});
    }
    if (slides.size() < kMaxSlides) slides.push_back({});
    return slides;
}

QString hostedByText(const GameRecord& record, std::int64_t currentUser) {
    return QStringLiteral("hosted by ") +
           (record.ownerId == currentUser ? QStringLiteral("YOU") : record.ownerName);
}

// A widescreen page with color 3 and no fog gives Blank_wsNoVignette_3; a nonzero fowType gives
// Blank_wsNoVignette_Black whatever the color.
QString gamePageBackground(bool widescreen, int fowType, std::int64_t backgroundColor) {
    const QString base = QStringLiteral("Blank_") + (widescreen ? "ws" : "pg") + "NoVignette_";
    return fowType != 0 ? base + "Black" : base + QString::number(backgroundColor);
}

GameRoom::GameRoom(storage::Database& db, RoomContext context) : db_(db), ctx_(std::move(context)) {}

GameRoom::~GameRoom() {
    *alive_ = false;
}

void GameRoom::load(const std::function<void(const std::vector<GameRecord>&)>& listed, bool refreshAtOnce,
                    const std::function<void()>& failed) {
    rS_.clear();
    // Cleared before the request goes out: with rS_ empty and the flag still true, slidesIn would
    // take the room for one without games and delete every local game.
    listGood_ = false;
    std::weak_ptr<bool> alive = alive_;
    ctx_.send({.page = QStringLiteral("accounts/%1/games").arg(ctx_.currentUser()),
               .success =
                   [this, alive, listed, refreshAtOnce, failed](const net::RestReply& r) {
                       if (auto a = alive.lock(); !a || !*a) return;
                       const auto list = gameListFrom(r.status, r.body);
                       if (!list) {
                           if (failed) failed();
                           return;
                       }
                       rS_ = *list;
                       listGood_ = true;
                       // The refresh runs before the caller hears the list, so a listener that
                       // reads the local rows finds them up to date.
                       if (refreshAtOnce) refreshListed();
                       if (listed) listed(rS_);
                   },
               .fail =
                   [alive, failed](const net::RestFailure&) {
                       if (auto a = alive.lock(); a && *a && failed) failed();
                   },
               .loadingOverlay = false,
               .turnLoadingOff = false,
               .tag = QStringLiteral("gameRoom")});
}

void GameRoom::refreshListed() {
    if (!listGood_) return;
    const std::int64_t now = ctx_.now();
    for (const GameRecord& record : rS_) refreshGameRecord(db_, now, record);
}

void GameRoom::slidesIn() {
    if (listGood_) dropUnlistedGames(db_, ctx_.now(), rS_);
}

void GameRoom::leave(std::int64_t gameId, std::int64_t pressedAt, const std::function<void(bool)>& done) {
    std::weak_ptr<bool> alive = alive_;
    // Both outcomes end here, and done hears which it was; a refusal leaves the local rows as they
    // are. The deletes carry the time of the press, not that of the answer.
    auto settle = [this, alive, gameId, pressedAt, done](bool ok) {
        if (auto a = alive.lock(); !a || !*a) return;
        if (ok) {
            auto tx = db_.transaction(Db::User);
            db_.deleteFromDB(pressedAt, Db::User, "games",
                             {"WHERE id = ?", {Value(static_cast<long long>(gameId))}});
            db_.deleteFromDB(pressedAt, Db::User, "gameData",
                             {"WHERE gameId = ?", {Value(static_cast<long long>(gameId))}});
            tx.commit();
        }
        if (done) done(ok);
    };
    ctx_.send({.method = net::Delete,
               .page = QStringLiteral("accounts/%1/games/%2").arg(ctx_.currentUser()).arg(gameId),
               .success = [settle](const net::RestReply&) { settle(true); },
               .fail = [settle](const net::RestFailure&) { settle(false); },
               .withResponse = true,
               .tag = QStringLiteral("leaveGame")});
}

void GameRoom::accept(std::size_t recordIndex, const std::function<void(const GameRecord&)>& accepted) {
    if (recordIndex >= rS_.size()) return;
    // A copy, because another load may clear rS_ before the answer comes.
    const GameRecord record = rS_[recordIndex];
    std::weak_ptr<bool> alive = alive_;
    ctx_.send({.method = net::Put,
               .page = QStringLiteral("accounts/%1/games/%2").arg(ctx_.currentUser()).arg(record.id),
               .success =
                   [this, alive, record, accepted](const net::RestReply&) {
                       if (auto a = alive.lock(); !a || !*a) return;
                       // Stamped with the current time, the row outlasts later list refreshes
                       // until the service sends a record with a newer stamp.
                       writeLocalGame(db_, ctx_.now(), LocalGameRow::fromRecord(record, ctx_.now()));
                       if (accepted) accepted(record);
                   },
               .body = QJsonObject{{"accept", true}},
               .loadingOverlay = false,
               .turnLoadingOff = false,
               .tag = QStringLiteral("acceptGame")});
}

}  // namespace vellane::games
