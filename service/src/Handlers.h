/*
 * Declares the functions that answer the service's routes. They share one signature, so a route
 * table can hold them alike: a handler gets the service and the request and returns a Reply. That
 * reply may be the whole answer, may hand slow work on through its deferred call, or may turn the
 * connection into a stream.
 */
#pragma once

#include "Http.h"
#include "Service.h"

// The route handlers; the table in Routes.cpp says who may call each.
namespace vellane::service::handlers {

// Declares one handler, so VELLANE_HANDLER(getFile) becomes Reply getFile(Service&, Request&). The
// request is not const because a handler may read r.query with [], which adds an empty entry for a
// missing key. The macro is undefined below, so it does not reach the files that include this one.
#define VELLANE_HANDLER(name) Reply name(Service&, Request&)

// Start-up, reports and the catalogue.
VELLANE_HANDLER(postVersionCheck);
VELLANE_HANDLER(getVersionCheck);
VELLANE_HANDLER(postError);
VELLANE_HANDLER(getRateUs);
VELLANE_HANDLER(getTileList);
VELLANE_HANDLER(getTileColours);
VELLANE_HANDLER(getTokenIcons);
VELLANE_HANDLER(getFile);
VELLANE_HANDLER(openStream);
VELLANE_HANDLER(postRelayMail);
VELLANE_HANDLER(postUpload);

// Accounts.
VELLANE_HANDLER(lookUpAccount);
VELLANE_HANDLER(lookUpAddress);
VELLANE_HANDLER(createAccount);
VELLANE_HANDLER(signIn);
VELLANE_HANDLER(recoverPasscode);
VELLANE_HANDLER(getAnnouncements);
VELLANE_HANDLER(putAccount);
VELLANE_HANDLER(deleteAccount);
VELLANE_HANDLER(postTutorial);
VELLANE_HANDLER(postFavouriteTile);
VELLANE_HANDLER(deleteFavouriteTile);
VELLANE_HANDLER(deleteFriend);
VELLANE_HANDLER(postInvite);

// Download sync.
VELLANE_HANDLER(getLastSync);
VELLANE_HANDLER(getTable);

// Maps and their rows.
VELLANE_HANDLER(postMap);
VELLANE_HANDLER(putMap);
VELLANE_HANDLER(deleteMap);
VELLANE_HANDLER(cloneMap);
VELLANE_HANDLER(shareMap);
VELLANE_HANDLER(importSharedMap);
VELLANE_HANDLER(getPrebuiltMaps);
VELLANE_HANDLER(getMapRows);
VELLANE_HANDLER(deleteMapRows);
VELLANE_HANDLER(recentreMap);
VELLANE_HANDLER(putSwath);
VELLANE_HANDLER(deleteSwath);

// Token designs.
VELLANE_HANDLER(postToken);
VELLANE_HANDLER(putToken);
VELLANE_HANDLER(deleteToken);

// Games.
VELLANE_HANDLER(listGames);
VELLANE_HANDLER(createGame);
VELLANE_HANDLER(getGame);
VELLANE_HANDLER(putGame);
VELLANE_HANDLER(deleteGame);
VELLANE_HANDLER(getGameData);
VELLANE_HANDLER(getGameDeleted);
VELLANE_HANDLER(getGameTiles);
VELLANE_HANDLER(getGameTokens);
VELLANE_HANDLER(getGameDesigns);
VELLANE_HANDLER(putGameRow);

// Chat and dice.
VELLANE_HANDLER(getChat);
VELLANE_HANDLER(getChatCount);
VELLANE_HANDLER(getChatters);
VELLANE_HANDLER(postChat);
VELLANE_HANDLER(putDiceSet);
VELLANE_HANDLER(deleteDiceSet);

#undef VELLANE_HANDLER

}  // namespace vellane::service::handlers
