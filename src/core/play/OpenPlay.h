#pragma once

// The map or game open on the map pages, how the user sits at it, and what
// the map page built last. Only the operations below change it; each one
// that changes something announces it once on `changed`.

#include "core/hooks/Signal.h"
#include "core/play/Role.h"
#include "net/MapUse.h"

#include <QString>
#include <cstdint>

namespace vellane::core {

// The map or game whose page the map page built last: its id (0 for none),
// or a rebuild asked for, which is the page of no id at all.
class BuiltMark {
public:
    BuiltMark() = default;
    explicit BuiltMark(std::int64_t id) : id_(id) {}
    static BuiltMark rebuild() {
        BuiltMark mark;
        mark.rebuild_ = true;
        return mark;
    }

    bool rebuildAsked() const { return rebuild_; }
    bool is(std::int64_t id) const { return !rebuild_ && id_ == id; }
    std::int64_t id() const { return rebuild_ ? 0 : id_; }
    bool operator==(const BuiltMark&) const = default;

private:
    std::int64_t id_ = 0;
    bool rebuild_ = false;
};

class OpenPlay {
public:
    OpenPlay() = default;
    // A copy takes the values, never the listeners; an assignment keeps the
    // listeners of the one assigned to and tells them.
    OpenPlay(const OpenPlay& other) : open_(other.open_) {}
    OpenPlay& operator=(const OpenPlay& other);

    Signal<> changed;

    // --- what is open ------------------------------------------------------
    net::MapUse use() const { return open_.use; }
    bool inGame() const { return open_.use == net::MapUse::Game; }
    Role role() const { return open_.role; }
    bool isPlayer() const { return inGame() && open_.role == Role::Player; }
    // The map shown (0 for none or a map not yet created) and the game.
    std::int64_t mapId() const { return open_.mapId; }
    std::int64_t gameId() const { return open_.gameId; }
    // The game whose map the map pages show, 0 on a map of one's own.
    std::int64_t shownGameId() const { return inGame() ? open_.gameId : 0; }
    const QString& mapName() const { return open_.mapName; }
    const QString& gameName() const { return open_.gameName; }
    // The name the bars over the map show: the game's in a game.
    const QString& shownName() const { return inGame() ? open_.gameName : open_.mapName; }
    // The cartographer of the open game.
    std::int64_t gameOwner() const { return open_.gameOwner; }

    // --- what the map page built last ----------------------------------------
    const BuiltMark& builtMap() const { return open_.builtMap; }
    const BuiltMark& builtGame() const { return open_.builtGame; }
    // The page built last serves for what is open now.
    bool builtIsCurrent() const;
    // A rebuild was asked for the kind of page shown.
    bool rebuildAsked() const;

    // --- maps ---------------------------------------------------------------
    void setUse(net::MapUse use);
    // A map chosen in the map room; the one chosen before counts as built.
    void chooseMap(std::int64_t id, const QString& name);
    void makeMapCurrent(std::int64_t id);
    void renameMap(const QString& name);
    // Back from the map's options without entering: the map built last.
    void backToBuiltMap();

    // --- games ---------------------------------------------------------------
    void selectGame(std::int64_t id);
    void describeGame(const QString& name, std::int64_t owner);
    void openGame(std::int64_t gameId, std::int64_t mapId);
    void hostGame(std::int64_t gameId, std::int64_t mapId);
    void setRole(Role role);

    // --- forgetting and rebuilding ---------------------------------------------
    // Nothing is open; the pages built stay marked.
    void forget();
    // Nothing is open nor built.
    void forgetAll();
    // The game is closed for a map of the user's own: the map is built afresh.
    void closeGame();
    // The game was left: neither it nor its map is open.
    void leaveGame();
    void forgetBuilt();
    void forgetBuiltMap();
    void forgetBuiltGame();
    // The next set-up of the page shown builds it afresh.
    void requestRebuild();
    void requestGameRebuild();
    // The map page has built, or shown again, the page of what is open.
    void markBuilt();

private:
    struct Open {
        net::MapUse use = net::MapUse::Map;
        std::int64_t mapId = 0, gameId = 0;
        QString mapName, gameName;
        std::int64_t gameOwner = 0;
        Role role = Role::Cartographer;
        BuiltMark builtMap, builtGame;
        bool operator==(const Open&) const = default;
    };

    template <class F>
    void change(F&& apply) {
        const Open before = open_;
        apply(open_);
        if (!(open_ == before)) changed.notify();
    }

    Open open_;
};

}  // namespace vellane::core
