/*
 * Runs a real service and lets several simulated devices play one game against it, so that tests
 * can compare what the devices end up holding. A Seat joins the local databases, REST client and
 * live sync of one device, while GameTable owns the service and the seats. The usual path is
 * seat(), which signs an account up, then startGame(), which creates the game and downloads it to
 * the seats, then change() on one seat, word() on another and a comparison of their rows(). These
 * calls rely on id, gameId and mapId, which signUp() and startGame() fill in.
 */
#pragma once

// Players around one real service: each seat has its own account, its own
// user database in a temporary folder and its own REST client, as separate
// devices would.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

#include "games/GameDownload.h"
#include "games/GameRecord.h"
#include "games/LiveGameSync.h"
#include "net/RestClient.h"
#include "storage/PasscodeCipher.h"
#include "storage/UserDatabase.h"
#include "support/RealService.h"
#include "support/WaitedCall.h"

namespace vellane::games::testing {

using storage::Db;
using storage::GameDataRow;
using vellane::testing::RealService;
using vellane::testing::waitUntil;

// Must stay at one address once live() has run, because the sync keeps lambdas that capture this.
// GameTable therefore holds seats through unique_ptr.
struct Seat {
    Seat(RealService& service, io::HttpClient& http, const QString& name, std::int64_t clockOffset)
        : name(name), offset(clockOffset), rest({.apiBase = service.base() + "api/", .http = &http}) {
        // Only the app database can be opened here. The user database needs the account id, so it
        // waits for signUp().
        db.openApp(dir.filePath("app.db"));
        for (const auto& t : storage::schema::startUpAppTables()) db.createTableDB(Db::App, t);
    }

    // The device's own clock in milliseconds. An offset of 60000 makes a device that runs one
    // minute ahead, and the stamps it writes and sends are shifted with it.
    std::int64_t now() const { return QDateTime::currentMSecsSinceEpoch() + offset; }

    // One request, waited for.
    net::RestReply call(net::RestCall request) {
        request.loadingOverlay = false;
        // Writing requests ask for the reply body too, since signUp(), design(), change() and
        // startGame() read ids or times out of it.
        if (request.method != net::Get) request.withResponse = true;
        return vellane::testing::waitedCall(rest, std::move(request));
    }
    // The reply must hold at least one value, as front() is taken without a check; look at the
    // status first where a request may fail.
    QJsonValue first(const net::RestReply& r) { return net::parseJSON(r).front(); }

    // The steps depend on each other: creating the account gives the id, logging in gives the
    // token for later requests, and the user database is entered under that id. Results are left
    // in members because ASSERT macros need a function that returns void.
    void signUp() {
        const auto created =
            call({.method = net::Post,
                  .page = net::RestPath("accounts") / name / "create",
                  .body = QJsonObject{{"password", "1234"}, {"email", name + "@example.net"}}});
        ASSERT_EQ(created.status, 200) << created.body.toStdString();
        id = first(created).toObject().value("ID").toInteger();
        const auto in = call({.method = net::Post,
                              .page = net::RestPath("accounts") / name,
                              .body = QJsonObject{{"password", "1234"}}});
        rest.setAuthToken(first(in).toObject().value("auth_token").toString());
        storage::enterUserDatabase(db, cipher, dir.filePath("db"), QString::number(id),
                                   {.userName = name, .passcode = "1234", .now = now()});
    }
    // Valid only after signUp(); before that id is 0 and the path would start with accounts/0/.
    QString path(const QString& tail) const { return QStringLiteral("accounts/%1/").arg(id) + tail; }

    // Creates a token design on the service first, because the service hands out the tokenId, then
    // stores the same id in the local Tokens table. The returned id is what token() takes as its
    // design.
    std::int64_t design(const QString& kind, int size = 0) {
        const auto r = call({.method = net::Post,
                             .page = path("tokens"),
                             .body = QJsonObject{{"typeId", kind},
                                                 {"tokenName", name + " " + kind},
                                                 {"tSize", size},
                                                 {"pColor", 1},
                                                 {"iColor", 2},
                                                 {"rStyle", 0},
                                                 {"rColor", 1},
                                                 {"rTexture", 1},
                                                 {"rRotation", 0},
                                                 {"tIcon", "wolf.png"},
                                                 {"tokenDesc", ""},
                                                 {"lastModified", double(now())}}});
        const std::int64_t tokenId = first(r).toObject().value("tokenId").toInteger();
        db.insertOrUpdateDB(Db::User, now(), "Tokens", {"id", "tokenName", "typeId", "tSize", "lastModified"},
                            {tokenId, name + " " + kind, kind, size, now()});
        return tokenId;
    }

    // The local row written and the change sent, as the tile engine and the
    // token code do; `heard` is the live sync of the device that made it
    // (none: the seat's own).
    void change(GameDataRow row, bool deleted = false, LiveGameSync* heard = nullptr) {
        LiveGameSync& sync = heard ? *heard : live();
        // The game and map are always the seat's own, so rows from tile() and token() can leave
        // them unset.
        row.gameId = gameId;
        row.mapId = mapId;
        // A device's changes are at least the receivers' margin apart.
        lastStamp = std::max(now(), lastStamp + 5);
        // Stamps of one seat rise by at least 5 ms even when the clock has hardly moved: after
        // 1000, a change at 1002 is stamped 1005, while one at 1010 keeps 1010.
        row.lastModified = lastStamp;
        // A row without an owner becomes the seat's own; setting tokenOwner beforehand lets a test
        // change a row that belongs to another player.
        if (!row.tokenOwner) row.tokenOwner = id;
        // Built only after the ids, stamp and owner are filled in, so the service gets the same
        // values as the local row.
        QJsonObject body = row.toJson();
        if (deleted) {
            sync.noteLocalRemoval(row, row.lastModified);
            // The row is matched by id, game, owner and blob together, so a tile and a token that
            // share an id, or equal ids of two owners, are not deleted for each other.
            db.deleteFromDB(now(), Db::User, "gameData",
                            {"WHERE id = ? AND gameId = ? AND tokenOwner = ? AND blob = ?",
                             {row.id, gameId, *row.tokenOwner, row.blob}});
            body["deleted"] = 1;
        } else {
            db.insertOrUpdateDB(Db::User, row.lastModified, "gameData", GameDataRow::columns(), row.values());
        }
        const auto r = call({.method = net::Put, .page = path("gameDataTest"), .body = body});
        EXPECT_LT(r.status, 300) << r.body.toStdString();
        sync.rowStored(body, r.body);  // the device takes the service's time of the change
    }

    // What the device holds of the game, one line a row, ordered.
    std::vector<std::string> rows() {
        // Leaves lastModified out, so two devices compare equal even if their times differ. Token
        // 3 of player 7 at 100,200 with design 5 reads "7/3 token at 100,200 z103 token design 5";
        // a missing owner or design is written as 0. For tokens the kind is replaced by the word
        // "token", so a difference in kind alone does not show here.
        std::vector<std::string> out;
        for (const auto& r : db.callDB(Db::User, "gameData", "*",
                                       {"WHERE gameId = ? ORDER BY blob, tokenOwner, id", {gameId}})) {
            const auto g = GameDataRow::fromRow(r);
            out.push_back(QStringLiteral("%1/%2 %3 at %4,%5 z%6 %7 design %8")
                              .arg(g.tokenOwner.value_or(0))
                              .arg(g.id)
                              .arg(g.tileName)
                              .arg(g.XX)
                              .arg(g.YY)
                              .arg(g.zOrder)
                              .arg(g.blob == 999 ? QString("token") : g.mapObjectType)
                              .arg(g.tokenId.value_or(0))
                              .toStdString());
        }
        return out;
    }

    LiveGameSync& live() {
        // Made on first use and then kept. The callbacks read the seat's members when called, so a
        // test may change role, mapId, fogOn or fogSettings later without rebuilding the sync. Its
        // requests go out through rest without waiting, unlike those of call().
        if (!sync)
            sync = std::make_unique<LiveGameSync>(
                db, LiveContext{.now = [this] { return now(); },
                                .send = [this](net::RestCall c) { rest.restAPI(std::move(c)); },
                                .currentUser = [this] { return id; },
                                .currentGameId = [this] { return gameId; },
                                .currentMapId = [this] { return mapId; },
                                .fog = [this] { return fogOn ? &fog : nullptr; },
                                .fogSettings = [this] { return fogSettings; },
                                .role = [this] { return role; }});
        return *sync;
    }
    // One word handled and its fetch waited for.
    void word() {
        live().gameUpdateTimerTick();
        // The tick only starts the fetch; without this wait a test could read rows() before the
        // answer has been handled.
        ASSERT_TRUE(waitUntil([&] { return !live().fetching(); }));
    }

    // Gives whether the map was built; `failedToo` whether the failure was told.
    bool download(bool* failedToo = nullptr) {
        // These flags are captured by reference, so they have to outlive the wait below. A
        // finished signal with loadMap false does not end the wait; only a built map or a failure
        // does.
        bool built = false, failed = false;
        GameDownload d(db, {.now = [this] { return now(); },
                            .send = [this](net::RestCall c) { rest.restAPI(std::move(c)); },
                            .currentUser = [this] { return id; },
                            .currentGameId = [this] { return gameId; }});
        // Both signals are connected before syncGameData() starts, so an outcome told at once is
        // not missed.
        d.finished.connect([&](bool loadMap) { built = built || loadMap; });
        d.failed.connect([&](const QString&) { failed = true; });
        d.syncGameData(true);
        EXPECT_TRUE(waitUntil([&] { return built || failed; }));
        if (failedToo) *failedToo = failed;
        return built;
    }

    QString name;
    std::int64_t offset = 0;
    std::int64_t lastStamp = 0;
    // Member order matters from here on: dir is built from tmp and cipher from dir. Destruction
    // runs backwards, so the sync goes first, then the client and the database, and the temporary
    // folder is removed after them.
    QTemporaryDir tmp;
    QDir dir{tmp.path()};
    storage::Database db;
    storage::PasscodeCipher cipher{dir.filePath("cnfg/passcode.key")};
    net::RestClient rest;
    std::int64_t id = 0;
    std::int64_t gameId = 0;
    std::int64_t mapId = 0;
    Role role = Role::Player;
    // While this is false the live sync gets a null fog pointer. startGame() does not set it, so a
    // test that wants fog on a device turns it on here as well as passing fowType.
    bool fogOn = false;
    FogSettings fogSettings{.mode = 1, .radius = 2, .allyView = 1};
    Visibility fog;
    std::unique_ptr<LiveGameSync> sync;
};

// Builds a map tile row with blob 0. Owner, game, map and time stay unset until Seat::change()
// fills them.
inline GameDataRow tile(std::int64_t id, int x, int y, const QString& name, std::int64_t z = 1) {
    GameDataRow r;
    r.id = id;
    r.XX = x;
    r.YY = y;
    r.tileName = name;
    r.zOrder = z;
    r.blob = 0;
    r.tType = "x";
    r.whichTile = 1;
    return r;
}

// Builds a token row, which blob 999 tells apart from a tile. The z order follows the id, so token
// 3 gets 103, well over the default 1 of tile().
inline GameDataRow token(std::int64_t id, int x, int y, std::int64_t design, const QString& kind = "pc") {
    GameDataRow r;
    r.id = id;
    r.XX = x;
    r.YY = y;
    r.tileName = "token";
    r.zOrder = 100 + id;
    r.blob = 999;
    r.tType = "NULL";
    r.mapObjectType = kind;
    r.tokenId = design;
    r.whichTile = 1;
    return r;
}

// A host with a map and a game that the players have joined.
class GameTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RealService::program()) << "vellane-service is not beside the test programs";
        ASSERT_TRUE(service.ready()) << "the service did not start";
    }

    Seat& seat(const QString& name, std::int64_t clockOffset = 0) {
        // The vector may move its pointers as it grows, but the seats stay where they are, so
        // references returned earlier remain valid. The Seat takes the service's base address when
        // built, which is why SetUp() checks readiness first.
        seats.push_back(std::make_unique<Seat>(service, http, name, clockOffset));
        seats.back()->signUp();
        return *seats.back();
    }

    // The host makes map 1 and a game on it for the players, who accept;
    // everyone downloads it.
    void startGame(Seat& host, const std::vector<Seat*>& players, int fowType = 0) {
        // Can be run once for a given seat, since the game list read back below must hold exactly
        // one game. The order is fixed: the game refers to the map, and players accept with the
        // gameId that the service returned.
        host.role = Role::Cartographer;
        host.mapId = 1;
        auto made = host.call({.method = net::Post,
                               .page = host.path("maps"),
                               .body = QJsonObject{{"mapId", 1}, {"mapName", "Keep"}, {"category", 1}}});
        ASSERT_LT(made.status, 300) << made.body.toStdString();
        QJsonArray invited;
        for (Seat* p : players) invited.append(p->name);
        made = host.call({.method = net::Post,
                          .page = host.path("games"),
                          .body = QJsonObject{{"gameName", "Raid"},
                                              {"mapId", 1},
                                              {"gameDesc", ""},
                                              {"invitedPlayers", invited},
                                              {"currentBackgroundColor", 1},
                                              {"fowType", fowType},
                                              {"fowRadius", 2},
                                              {"allyView", 1}}});
        ASSERT_EQ(made.status, 201) << made.body.toStdString();
        host.gameId = host.first(made).toObject().value("gameId").toInteger();
        for (Seat* p : players) {
            p->gameId = host.gameId;
            p->mapId = 1;
            const auto accepted = p->call({.method = net::Put,
                                           .page = p->path(QStringLiteral("games/%1").arg(p->gameId)),
                                           .body = QJsonObject{{"accept", true}}});
            ASSERT_LT(accepted.status, 300);
        }
        for (Seat* s : seats_of(host, players)) {
            const auto list = gameListFrom(200, s->call({.page = s->path("games")}).body);
            ASSERT_TRUE(list && list->size() == 1);
            // The game's own row comes from the list, while its tiles and tokens come through
            // download().
            writeLocalGame(s->db, s->now(), LocalGameRow::fromRecord(list->front(), s->now()));
            ASSERT_TRUE(s->download());
        }
    }

    static std::vector<Seat*> seats_of(Seat& host, std::vector<Seat*> players) {
        // The list is taken by value, so the caller's vector is untouched; the host comes first
        // and so downloads before the players.
        players.insert(players.begin(), &host);
        return players;
    }

    RealService service;
    io::HttpClient http;
    // Declared last so that seats are destroyed before the service and the HTTP client that their
    // REST clients point to.
    std::vector<std::unique_ptr<Seat>> seats;
};

}  // namespace vellane::games::testing
