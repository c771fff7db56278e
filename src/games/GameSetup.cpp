/*
 * Sends the game options to the service and acts on the status that comes back. enter leads to
 * send, directly or through the noInvitees listener, and both success and failure pass through
 * answered. An accepted game gets its local row, then its invitees are counted as common friends,
 * and entered is notified last. A 206 goes to badNameHandler instead, which reports unknown
 * invitees and offers to mail the addresses among them. mode_ and gameId_ decide whether the next
 * Enter creates or updates, so startCreate or startUpdate comes before enter.
 */
#include "games/GameSetup.h"

#include "games/GameRecord.h"
#include "games/rules/InviteList.h"
#include "storage/Text.h"
#include "storage/records/JsonFields.h"

#include <QJsonArray>

namespace vellane::games {

using storage::Db;
using storage::Value;
namespace json = storage::json;

namespace {

Value n(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

}  // namespace

QJsonObject GameSetupBody::toJson() const {
    return {{"gameName", storage::dBizeText(gameName)},
            {"mapId", json::num(mapId)},
            {"gameDesc", storage::dBizeText(gameDesc)},
            {"invitedPlayers", QJsonArray::fromStringList(invitedPlayers)},
            {"currentBackgroundColor", json::num(backgroundColor)},
            {"fowType", fog.mode},
            {"fowRadius", fog.radius},
            {"allyView", fog.allyView}};
}

// Passed along with the body because QJsonObject keeps its keys sorted and not in the order of
// insertion. A key added to toJson belongs here as well.
const QStringList& GameSetupBody::keyOrder() {
    static const QStringList keys{
        "gameName", "mapId",     "gameDesc", "invitedPlayers", "currentBackgroundColor",
        "fowType",  "fowRadius", "allyView"};
    return keys;
}

GameSetup::GameSetup(storage::Database& db, SetupContext context) : db_(db), ctx_(std::move(context)) {}

// The mailed addresses survive this, so opening the page for another game does not mail them
// again; reset is what clears them.
void GameSetup::startCreate() {
    mode_ = Mode::Create;
    gameId_ = 0;
    badNames_.clear();
    alreadyInvited_.clear();
}

void GameSetup::startUpdate(std::int64_t gameId, const QStringList& invitedBefore) {
    mode_ = Mode::Update;
    gameId_ = gameId;
    badNames_.clear();
    // setCommonFriends passes over these names, so saving the same game repeatedly does not raise
    // their invite counts each time.
    alreadyInvited_ = invitedBefore;
}

void GameSetup::reset() {
    startCreate();
    sentAnEmailInvite_.clear();
}

void GameSetup::enter(const GameSetupBody& body) {
    if (body.invitedPlayers.isEmpty()) {
        // Nothing is sent unless the listener calls the function it is given. The function holds
        // its own copy of the body, so it can be called later.
        noInvitees.notify([this, body] { send(body); });
        return;
    }
    send(body);
}

void GameSetup::send(const GameSetupBody& body) {
    sending.notify();
    // The mode is fixed at sending: the answer is judged by the request it belongs to, even if
    // mode_ has changed by then.
    const Mode mode = mode_;
    const QString user = QString::number(ctx_.currentUser());
    const QString page = mode == Mode::Create ? "accounts/" + user + "/games"
                                              : QStringLiteral("accounts/%1/games/%2").arg(user).arg(gameId_);
    auto settle = [this, body, mode](int status, const QByteArray& answer) {
        // Notified before the answer is examined, so whatever was put up on sending can come down
        // for every status.
        settled.notify();
        answered(body, mode, status, answer);
    };
    ctx_.send({.method = mode == Mode::Create ? net::Post : net::Put,
               .page = page,
               .success = [settle](const net::RestReply& r) { settle(r.status, r.body); },
               .body = body.toJson(),
               .bodyKeyOrder = GameSetupBody::keyOrder(),
               // The blockers must not stay up when the request fails.
               .fail = [settle](const net::RestFailure& f) { settle(f.status, f.body); },
               .withResponse = true,
               .turnLoadingOff = false,
               .tag = QStringLiteral("gameSetup")});
}

void GameSetup::answered(const GameSetupBody& body, Mode mode, int status, const QByteArray& answer) {
    const auto list = net::parseJSON(answer);
    const QJsonObject a = list.empty() ? QJsonObject{} : list.front().toObject();
    // Only 201 completes a create and only 200 an update. A 206 is therefore not done: stayed is
    // notified first, then the bad names are handled. Any other status leaves the mode, the game
    // id and the local row untouched.
    const bool done = mode == Mode::Create ? status == 201 : status == 200;
    if (!done) stayed.notify();
    if (status == 206) {
        // The game exists now: Enter updates it from here on.
        mode_ = Mode::Update;
        badNameHandler(a);
        return;
    }
    if (!done) return;
    accepted.notify();
    EnteredGame game{.gameId = mode == Mode::Create ? json::toInt(a.value("gameId")) : gameId_,
                     .mapId = body.mapId,
                     .mapPanX = json::toInt(a.value("mapPanX")),
                     .mapPanY = json::toInt(a.value("mapPanY")),
                     .lastZoom = json::toInt(a.value("lastZoom")),
                     .backgroundColor = body.backgroundColor,
                     .created = mode == Mode::Create};
    std::int64_t category = json::toInt(a.value("category"));
    if (mode == Mode::Update) {
        game.backgroundColor = json::toInt(a.value("currentBackgroundColor"), body.backgroundColor);
        // An update may be answered without the view settings. A missing key or a zero zoom marks
        // the answer as partial, and pan, zoom and category are then taken together from the local
        // row, if there is one.
        const bool partial =
            !a.contains("currentBackgroundColor") || !a.contains("category") || game.lastZoom == 0;
        if (partial) {
            if (const auto local = LocalGameRow::read(db_, game.gameId)) {
                game.mapPanX = local->mapPanX;
                game.mapPanY = local->mapPanY;
                game.lastZoom = local->lastZoom;
                game.backgroundColor = local->currentBackgroundColor;
                category = local->currentMapCategory;
            }
        }
    }
    // Reached with zero when a create answer carries no zoom, or when a partial update finds no
    // usable local row.
    if (game.lastZoom == 0) game.lastZoom = 1;
    // Once created, the game is the one that Enter updates from here on: a
    // way back to these options must not make it a second time.
    mode_ = Mode::Update;
    // After a create this is the id from the answer; send puts it into the page of the next PUT.
    gameId_ = game.gameId;
    // The body holds the texts as typed, so name and description are converted here just as toJson
    // does for the request.
    writeLocalGame(db_, ctx_.now(),
                   {.id = game.gameId,
                    .ownerId = ctx_.currentUser(),
                    .ownerName = ctx_.currentUserName(),
                    .gameName = storage::dBizeText(body.gameName),
                    .currentMap = body.mapId,
                    .gameDescription = storage::dBizeText(body.gameDesc),
                    .mapPanX = game.mapPanX,
                    .mapPanY = game.mapPanY,
                    .lastZoom = game.lastZoom,
                    .lastModified = ctx_.now(),
                    .currentBackgroundColor = game.backgroundColor,
                    .currentMapCategory = category});
    written(body, game);
}

// The friends are stored before entered is notified, so listeners start with the local writes
// finished.
void GameSetup::written(const GameSetupBody& body, EnteredGame game) {
    setCommonFriends(body.invitedPlayers);
    entered.notify(game);
}

void GameSetup::badNameHandler(const QJsonObject& answer) {
    // An answer without a gameId keeps the id already known, which matters for an update.
    gameId_ = json::toInt(answer.value("gameId"), gameId_);
    badNames_.clear();
    for (const auto& v : answer.value("failedPlayers").toArray()) badNames_ << json::toText(v);
    unknownInvitees.notify(badNames_);

    QStringList addresses;
    for (const QString& name : badNames_)
        if (isEmailAddress(name)) addresses << name;
    if (addresses.isEmpty()) return;
    // With two unknown addresses of which one was mailed before, the offer is still made and only
    // the other is mailed. When both were mailed, allAddressesMailed is notified instead.
    const bool someNew = std::any_of(addresses.begin(), addresses.end(),
                                     [&](const QString& a) { return !sentAnEmailInvite_.contains(a); });
    if (!someNew) {
        allAddressesMailed.notify();
        return;
    }
    unmailedAddresses.notify([this, addresses] {
        const QString page = QStringLiteral("accounts/%1/invite").arg(ctx_.currentUser());
        for (const QString& address : addresses) {
            if (sentAnEmailInvite_.contains(address)) continue;
            // Noted before the request goes out, so calling the function again does not mail the
            // address twice.
            sentAnEmailInvite_ << address;
            ctx_.send({.method = net::Post,
                       .page = page,
                       .body = QJsonObject{{"emailAddress", address}},
                       .loadingOverlay = false,
                       .tag = QStringLiteral("mailInvite")});
        }
    });
}

void GameSetup::setCommonFriends(const QStringList& names) {
    const std::int64_t now = ctx_.now();
    const QString self = ctx_.currentUserName();
    auto tx = db_.transaction(Db::User);
    for (const QString& name : names) {
        // One's own name is matched in any case, while names invited before must match exactly.
        if (name.compare(self, Qt::CaseInsensitive) == 0) continue;
        if (alreadyInvited_.contains(name, Qt::CaseSensitive)) continue;
        // A dot alone is enough to count as an address, so a player name containing one is not
        // kept either.
        if (name.contains('@') || name.contains('.')) continue;
        const auto rows =
            db_.callDB(Db::User, "commonFriends", "inviteCount", {"WHERE friendName = ? LIMIT 1", {name}});
        // A new friend is inserted without an inviteCount, leaving it to the table; a known one
        // goes up by one, say from 3 to 4. Both get the same time stamp.
        if (rows.empty())
            db_.insertDB(Db::User, now, "commonFriends", {"friendName", "lastModified"}, {name, n(now)});
        else
            db_.updateDB(
                Db::User, now, "commonFriends",
                {{"inviteCount", n(rows.front()["inviteCount"].toInt() + 1)}, {"lastModified", n(now)}},
                {"WHERE friendName = ?", {name}});
    }
    tx.commit();
}

}  // namespace vellane::games
