#pragma once

// What a client does when the stream says that the open game changed: it
// fetches the tiles and tokens that changed since its last fetch, merges them
// into gameData and Tokens by the freshness rule, keeps the fog in step with
// revealing tokens, and tells the map view what to draw.
//
// The fetch mark is the newest service time (updatedToDB) seen in answers.
// Local changes never move it. Tiles and tokens are fetched apart and each
// keeps its own mark, raised only by an answer that came back whole; the
// game's row keeps the lower of the two as updateToDB, from which both start
// after a restart. Words that arrive while a fetch is out lead to one further
// fetch once it is back.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "games/rules/Visibility.h"
#include "net/ServiceCall.h"
#include "platform/io/Scheduler.h"
#include "storage/Database.h"
#include "storage/records/TileRow.h"
#include "storage/records/TokenRecord.h"

#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace vellane::net {
class OutgoingQueue;
}

namespace vellane::games {

// A placed token: its row and the design it is drawn from.
struct TokenPlacement {
    storage::GameDataRow row;
    storage::TokenRecord design;
    MapPoint position() const { return {int(row.XX), int(row.YY)}; }
};

// A placement's identity: ids are unique per owner within a game.
struct PlacementKey {
    std::int64_t id = 0;
    std::int64_t owner = 0;
    bool operator==(const PlacementKey&) const = default;
};

// One change of the fog: the vision point that went and the one that came,
// with the squares that darkened and lit. The notes of `Visibility` are
// handed over here and cleared.
struct FogDelta {
    std::optional<MapPoint> lost;
    int lostSize = 100;
    std::optional<MapPoint> gained;
    int gainedSize = 100;
    SquareSet lit;
    SquareSet darkened;
};

struct LiveContext {
    std::function<std::int64_t()> now;
    net::ServiceSend send;
    std::function<std::int64_t()> currentUser;
    std::function<std::int64_t()> currentGameId;
    std::function<std::int64_t()> currentMapId;
    // Game rows stored by an earlier run are sent before anything is fetched.
    net::OutgoingQueue* queue = nullptr;
    // The visibility of the open game; none while fog is off.
    std::function<Visibility*()> fog;
    std::function<FogSettings()> fogSettings;
    std::function<Role()> role;
    // The placement the user drags now; its vision is already taken away.
    std::function<std::optional<PlacementKey>()> heldToken;
    io::Scheduler* scheduler = nullptr;  // unset: the application's clock

    // The game's own part wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "LiveContext", now, send, currentUser, currentGameId, currentMapId, queue,
                           fog, fogSettings, role, heldToken);
    }
};

class LiveGameSync {
public:
    // A fetch whose answers have not both come back by then is given up, so
    // that a lost request never stops later words from fetching.
    static constexpr std::chrono::milliseconds kRoundLimit{30'000};

    LiveGameSync(storage::Database& db, LiveContext context);
    ~LiveGameSync();
    LiveGameSync(const LiveGameSync&) = delete;
    LiveGameSync& operator=(const LiveGameSync&) = delete;
    const LiveContext& context() const { return ctx_; }

    // The stream word "gameData".
    void gameUpdateTimerTick();

    bool fetching() const { return round_ != nullptr; }
    // The mark of a game (0 when it has none or no row).
    std::int64_t fetchMark(std::int64_t gameId) const;
    // A row is being removed here, its copy still stored: an answer made
    // before the removal reached the service still holds it, and must not
    // bring it back. `at`, the device's time, counts only where no copy is
    // stored.
    void noteLocalRemoval(const storage::GameDataRow& row, std::int64_t at);
    // The service stored a change of this device (`sent`, as it went out)
    // and answered the time it gave it: the local row takes that time, so
    // that every copy of the row carries the service's order. A change the
    // service ordered after another that arrived here meanwhile is fetched
    // again, and so is a removed row that an older answer brought back.
    void rowStored(const QJsonObject& sent, const QByteArray& answer);
    // Sign-out, or leaving the game: answers still out are dropped.
    void reset();

    // What the map view must draw. Tiles are found on the map by layer,
    // name and zOrder; tokens by placement id and owner.
    core::Signal<const storage::GameDataRow&> tileAdded;
    core::Signal<const storage::GameDataRow&> tileRemoved;
    core::Signal<const TokenPlacement&> tokenAdded;
    core::Signal<const TokenPlacement&, const TokenPlacement&> tokenMoved;
    core::Signal<const TokenPlacement&> tokenRemoved;
    core::Signal<const FogDelta&> fogChanged;
    // A token that the user holds was removed by its owner: the drag ends.
    core::Signal<> heldTokenRemoved;
    // A round of answers has been applied.
    core::Signal<> settled;

private:
    struct Round;
    void startRound();
    void answered(const std::shared_ptr<Round>& round, bool tiles, int status, const QByteArray& body);
    void finishRound(const std::shared_ptr<Round>& round);
    void applyTiles(Round& round, const std::vector<QJsonValue>& rows);
    void applyTokens(Round& round, const std::vector<QJsonValue>& rows);
    void visionChange(const TokenPlacement* from, const TokenPlacement* to);
    std::optional<TokenPlacement> placementOf(const storage::GameDataRow& row) const;

    struct Marks {
        std::int64_t tiles = 0;
        std::int64_t tokens = 0;
    };

    storage::Database& db_;
    LiveContext ctx_;
    std::map<std::int64_t, Marks> marks_;  // by game
    using RowKey = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, bool>;
    static RowKey keyOf(const storage::GameDataRow& row);
    bool removedHere(const storage::GameDataRow& row, std::int64_t updated);
    // A row removed here: the service's time of the removal once it has
    // answered, until then the time of the copy that was removed.
    struct Removal {
        std::int64_t since = 0;
        bool stored = false;
    };
    std::map<RowKey, Removal> removed_;
    // Rows skipped for a local copy newer by this device's time: key -> the
    // skipped row's service time, fetched again once the service's own
    // time of the local change is known.
    std::map<RowKey, std::int64_t> skipped_;
    void noteSkipped(const storage::GameDataRow& row, std::int64_t updated);
    void fetchAgainFrom(std::int64_t game, bool token, std::int64_t stamp);
    std::shared_ptr<Round> round_;
    bool again_ = false;
};

}  // namespace vellane::games
