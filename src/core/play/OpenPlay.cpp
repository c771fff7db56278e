/*
 * Keeps the record of what is open and what was built last. Changes go through `change`, which
 * copies the record, applies the lambda and notifies only if the result differs, so setting
 * several fields is announced once and setting equal values not at all. `markBuilt` copies the
 * open ids into the built marks, and `builtIsCurrent` compares the two later.
 */
#include "core/play/OpenPlay.h"

namespace vellane::core {

OpenPlay& OpenPlay::operator=(const OpenPlay& other) {
    if (this != &other) change([&](Open& o) { o = other.open_; });
    return *this;
}

bool OpenPlay::builtIsCurrent() const {
    const Open& o = open_;
    // A default mark matches id 0, so without the test against 0 an empty record would count as
    // built.
    if (!inGame()) return o.mapId != 0 && o.builtMap.is(o.mapId);
    return o.gameId != 0 && o.builtGame.is(o.gameId) && o.builtMap.is(o.mapId);
}

bool OpenPlay::rebuildAsked() const {
    return (inGame() ? open_.builtGame : open_.builtMap).rebuildAsked();
}

void OpenPlay::setUse(net::MapUse use) {
    change([&](Open& o) { o.use = use; });
}

void OpenPlay::chooseMap(std::int64_t id, const QString& name) {
    change([&](Open& o) {
        // Must come before the new id is stored: with map 5 open, choosing 8 marks 5, and
        // `backToBuiltMap` then returns to 5.
        o.builtMap = BuiltMark(o.mapId);
        o.mapId = id;
        o.mapName = name;
    });
}

void OpenPlay::makeMapCurrent(std::int64_t id) {
    change([&](Open& o) { o.mapId = id; });
}

void OpenPlay::renameMap(const QString& name) {
    change([&](Open& o) { o.mapName = name; });
}

void OpenPlay::backToBuiltMap() {
    // A mark that asks for a rebuild gives id 0, which leaves no map open.
    change([](Open& o) { o.mapId = o.builtMap.id(); });
}

void OpenPlay::selectGame(std::int64_t id) {
    change([&](Open& o) { o.gameId = id; });
}

void OpenPlay::describeGame(const QString& name, std::int64_t owner) {
    change([&](Open& o) {
        o.gameName = name;
        o.gameOwner = owner;
    });
}

void OpenPlay::openGame(std::int64_t gameId, std::int64_t mapId) {
    change([&](Open& o) {
        o.gameId = gameId;
        o.mapId = mapId;
    });
}

void OpenPlay::hostGame(std::int64_t gameId, std::int64_t mapId) {
    change([&](Open& o) {
        o.gameId = gameId;
        o.mapId = mapId;
        o.role = Role::Cartographer;
    });
}

void OpenPlay::setRole(Role role) {
    change([&](Open& o) { o.role = role; });
}

void OpenPlay::forget() {
    change([](Open& o) { o.mapId = o.gameId = 0; });
}

void OpenPlay::forgetAll() {
    change([](Open& o) {
        o.mapId = o.gameId = 0;
        o.builtMap = o.builtGame = BuiltMark();
    });
}

void OpenPlay::closeGame() {
    change([](Open& o) {
        o.builtGame = BuiltMark();
        // With no game open, the map's mark stays and its page can still count as current.
        if (o.gameId == 0) return;
        o.gameId = 0;
        o.builtMap = BuiltMark();
    });
}

void OpenPlay::leaveGame() {
    change([](Open& o) {
        o.mapId = o.gameId = 0;
        o.builtGame = BuiltMark();
    });
}

void OpenPlay::forgetBuilt() {
    change([](Open& o) { o.builtMap = o.builtGame = BuiltMark(); });
}

void OpenPlay::forgetBuiltMap() {
    change([](Open& o) { o.builtMap = BuiltMark(); });
}

void OpenPlay::forgetBuiltGame() {
    change([](Open& o) { o.builtGame = BuiltMark(); });
}

void OpenPlay::requestRebuild() {
    change([](Open& o) { o.builtMap = o.builtGame = BuiltMark::rebuild(); });
}

void OpenPlay::requestGameRebuild() {
    change([](Open& o) { o.builtGame = BuiltMark::rebuild(); });
}

void OpenPlay::markBuilt() {
    change([this](Open& o) {
        // Outside a game the game's mark is left alone, so a rebuild asked for it stays pending.
        if (inGame()) o.builtGame = BuiltMark(o.gameId);
        o.builtMap = BuiltMark(o.mapId);
    });
}

}  // namespace vellane::core
