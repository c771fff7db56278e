#pragma once

// Accounts at the real service, each with its own REST client, for the chat
// and dice tests: sign up, one request waited for, a game of several.

#include "net/RestClient.h"
#include "support/RealService.h"
#include "support/WaitedCall.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vellane::testing {

struct ServiceAccount {
    ServiceAccount(const RealService& service, io::HttpClient& http)
        : ServiceAccount(service.apiBase(), http) {}
    ServiceAccount(const QByteArray& apiBase, io::HttpClient& http)
        : rest(std::make_unique<net::RestClient>(net::RestOptions{.apiBase = apiBase, .http = &http})) {}

    std::int64_t id = 0;
    QString name;
    std::unique_ptr<net::RestClient> rest;

    QString path(const QString& below = {}) const {
        return "accounts/" + QString::number(id) + (below.isEmpty() ? "" : "/" + below);
    }

    // One request, waited for; a failure gives its status and body.
    net::RestReply call(net::RestCall request) {
        request.loadingOverlay = false;
        return vellane::testing::waitedCall(*rest, std::move(request));
    }

    QJsonObject answer(net::RestCall request) {
        request.withResponse = true;
        const auto reply = call(std::move(request));
        const auto list = net::parseJSON(reply);
        return list.empty() ? QJsonObject{} : list.front().toObject();
    }

    void signUp(const QString& userName) {
        name = userName;
        const QJsonObject created =
            answer({.method = net::Post,
                    .page = net::RestPath("accounts") / name / "create",
                    .body = QJsonObject{{"password", "1234"}, {"email", name + "@example.net"}}});
        id = created.value("ID").toInteger();
        rest->setAuthToken(created.value("auth_token").toString());
        ASSERT_GT(id, 0) << "could not sign up " << name.toStdString();
    }
};

// The service and the three accounts that a game's tests sit down with:
// the host and two players, the game once it is made, and a clock of stamps.
struct ThreeAtTheTable {
    RealService service;
    io::HttpClient http;
    ServiceAccount host{service, http}, mira{service, http}, odo{service, http};
    std::int64_t game = 0;
    std::int64_t clock = 1'000'000;
};

// The host's map "Hall" and the game "Raid" on it, which every guest has
// accepted: the game's id, or 0 when the service refused a step. `options`
// go into the game's set-up (its fog, say).
inline std::int64_t hostRaid(ServiceAccount& host, const std::vector<ServiceAccount*>& guests,
                             const QJsonObject& options = {}) {
    if (host.call({.method = net::Post,
                   .page = host.path("maps"),
                   .body = QJsonObject{{"mapId", "1"}, {"mapName", "Hall"}, {"category", 3}}})
            .status >= 300)
        return 0;
    QJsonArray names;
    for (const ServiceAccount* g : guests) names.append(g->name);
    QJsonObject setUp{{"gameName", "Raid"}, {"mapId", 1}, {"gameDesc", "d"}, {"invitedPlayers", names}};
    for (auto option = options.begin(); option != options.end(); ++option)
        setUp.insert(option.key(), *option);
    const std::int64_t game = host.answer({.method = net::Post, .page = host.path("games"), .body = setUp})
                                  .value("gameId")
                                  .toInteger();
    for (ServiceAccount* g : guests)
        if (game <= 0 || g->call({.method = net::Put,
                                  .page = g->path("games/" + QString::number(game)),
                                  .body = QJsonObject{{"accept", true}}})
                                 .status >= 300)
            return 0;
    return game;
}

// A chat message posted in the game as one of its players says it: to all,
// or secretly to `to`, as the account or (`asToken`) as one of its tokens.
inline int sayInGame(ServiceAccount& from, std::int64_t game, const QString& text, const QString& to,
                     bool secret, std::int64_t asToken, std::int64_t stamp) {
    return from
        .call({.method = net::Post,
               .page = from.path("chat"),
               .body = QJsonObject{{"fromId", static_cast<qint64>(from.id)},
                                   {"fromTokenId", static_cast<qint64>(asToken)},
                                   {"to", to},
                                   {"toAll", !secret},
                                   {"gameId", QString::number(game)},
                                   {"private", secret},
                                   {"verb", "says to"},
                                   {"text", text},
                                   {"ts", static_cast<qint64>(stamp)}}})
        .status;
}

// A placed token's row of the game's map "Hall" as a device stores it: copy
// `copy` of the owner's design, on the square (x, y).
inline QJsonObject gameTokenRow(std::int64_t game, std::int64_t rowId, std::int64_t copy, const QString& type,
                                std::int64_t design, std::int64_t owner, std::int64_t stamp, std::int64_t x,
                                std::int64_t y) {
    return QJsonObject{{"gameId", QString::number(game)},
                       {"id", static_cast<qint64>(rowId)},
                       {"mapId", 1},
                       {"XX", static_cast<qint64>(x)},
                       {"YY", static_cast<qint64>(y)},
                       {"tileName", "token"},
                       {"zOrder", 1},
                       {"blob", 999},
                       {"rotationInt", 0},
                       {"whichTile", static_cast<qint64>(copy)},
                       {"tType", type},
                       {"mapObjectType", "token"},
                       {"tokenId", static_cast<qint64>(design)},
                       {"tokenOwner", static_cast<qint64>(owner)},
                       {"lastModified", static_cast<qint64>(stamp)}};
}

// The owner's PC row `rowId` on the game's map, 100 × `rowId` across, stored
// at the service as a device stores a placed token: the status.
inline int placePc(ServiceAccount& owner, std::int64_t game, std::int64_t rowId, std::int64_t copy,
                   std::int64_t design, std::int64_t stamp) {
    return owner
        .call({.method = net::Put,
               .page = owner.path("gameDataTest"),
               .body = gameTokenRow(game, rowId, copy, "pc", design, owner.id, stamp, 100 * rowId, 0)})
        .status;
}

}  // namespace vellane::testing
