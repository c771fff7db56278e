#pragma once

// The game room's rules: which slides its list of games gives, and what
// loading the list, entering a game and leaving one do to the local tables.

#include "games/GameRecord.h"
#include "net/ServiceCall.h"

#include <memory>

namespace vellane::games {

enum class SlideKind { JoinGame, OpenGame, CreateGame };

struct Slide {
    SlideKind kind = SlideKind::CreateGame;
    std::optional<std::size_t> record;  // rSIndex; none for the create slide
    std::int64_t id = 0;                // 0 for the create slide
};

inline constexpr std::size_t kMaxSlides = 4;

// Named records in list order, an invitation or an open game each, then the
// create slide while fewer than four games show.
std::vector<Slide> gameRoomSlides(const std::vector<GameRecord>& records);

// "hosted by <name>", or "hosted by YOU" on one's own game.
QString hostedByText(const GameRecord& record, std::int64_t currentUser);

// The background page of a game: black while it is fogged.
QString gamePageBackground(bool widescreen, int fowType, std::int64_t backgroundColor);

inline const QString kLeaveOthersGameText = QStringLiteral(
    "You would like to leave this game? Your token will be removed from the field of battle, your presence "
    "left "
    "only in the memory of your fellows.");
inline const QString kLeaveOwnGameText =
    QStringLiteral("You are the creator of this game. If you leave it, all players will be removed as well.");
inline const QString kMaxGamesText =
    QStringLiteral("You have the maximum number of open games. Leave one to be able to host another.");

struct RoomContext {
    std::function<std::int64_t()> now;
    net::ServiceSend send;
    std::function<std::int64_t()> currentUser;
};

class GameRoom {
public:
    explicit GameRoom(storage::Database& db, RoomContext context);
    ~GameRoom();

    // Asks for the list; `listed` hears the records once the local rows are
    // refreshed, or nothing when the answer is no list (the local games stay).
    // Without `refreshAtOnce` the caller refreshes them when it is ready;
    // `failed` hears an answer that is no list, or no answer.
    void load(const std::function<void(const std::vector<GameRecord>&)>& listed, bool refreshAtOnce = true,
              const std::function<void()>& failed = {});
    // The game record refresh of every record of the last good list.
    void refreshListed();
    const std::vector<GameRecord>& records() const { return rS_; }
    // The slides came in: local games the list no longer holds go, with their
    // rows. Only ever after a good list.
    void slidesIn();

    // Leaving a game: on the service's word its local rows go.
    void leave(std::int64_t gameId, std::int64_t pressedAt, const std::function<void(bool left)>& done);

    // Entering another's game from its title page: the acceptance, then the
    // local row with the time of entering; `accepted` runs the full download.
    void accept(std::size_t recordIndex, const std::function<void(const GameRecord&)>& accepted);

private:
    storage::Database& db_;
    RoomContext ctx_;
    std::vector<GameRecord> rS_;
    bool listGood_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::games
