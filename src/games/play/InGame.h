#pragma once

// Playing a game: the way in (the title page of another's game, the
// acceptance, the full download, the game page), the other players' changes
// drawn live on the open map, the fog of war on it, and the frame-rate watch
// that offers block fog when realistic fog is too slow.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "core/pages/PageKey.h"
#include "core/play/PlayState.h"
#include "core/watch/FrameRateWatch.h"
#include "games/GameDownload.h"
#include "games/GameRecord.h"
#include "games/GameSetup.h"
#include "games/LiveGameSync.h"
#include "games/play/FogPainter.h"
#include "games/play/GameFog.h"
#include "platform/stage/Clip.h"
#include "tiles/rules/SceneChange.h"
#include "tiles/rules/TileRow.h"

#include <memory>

namespace vellane::maps {
class MapView;
}
namespace vellane::tokens {
class TokenPlacing;
}
namespace vellane::fws {
class RandomSource;
}
namespace vellane::shell {
class Shell;
class Showing;
struct PageEntry;
}  // namespace vellane::shell
namespace vellane::net {
class OutgoingQueue;
}

namespace vellane::games {

struct InGameContext {
    storage::Database* db = nullptr;
    std::function<std::int64_t()> now;
    std::function<std::int64_t()> currentUser;
    core::PlayState* play = nullptr;
    net::ServiceSend send;
    fws::RandomSource* random = nullptr;
    tokens::TokenPlacing* placing = nullptr;
    stage::ClipPtr fogLayer;
    io::Scheduler* scheduler = nullptr;
    // Game rows stored by an earlier run go out before a live fetch.
    net::OutgoingQueue* queue = nullptr;
    // The pages, bars and overlays around the game.
    shell::Shell* shell = nullptr;
    // The page, the loading bar and the messages of the way in: the shell,
    // or a stand-in where the game is built on its own.
    shell::Showing* showing = nullptr;
    std::function<bool()> realisticFog;
    // The application's area, over which the realistic fog is painted.
    std::function<QRectF()> area;

    // The start-up wires every one; a scheduler left unset is the application's clock.
    void listUnset(core::UnsetHooks& unset) const;
};

// A stored row of the game as the tile engine and the token drawing take it.
tiles::TileRow tileRowOf(const storage::GameDataRow& r);
// The clip layer of a tile row's kind.
tiles::Layer layerOfBlob(std::int64_t blob);

class InGame {
public:
    explicit InGame(InGameContext context);
    ~InGame();
    InGame(const InGame&) = delete;
    InGame& operator=(const InGame&) = delete;
    // The hooks of the game and of the parts it builds.
    void listUnset(core::UnsetHooks& unset) const;

    // Another's game chosen in the game room leads to its title page (the
    // room opens one's own for update itself). The record stays with the
    // entry until its acceptance is answered.
    void enterGame(const storage::GameRecord& record, bool invitation = false);
    // "game title page".
    void setUpGameTitlePage();
    // The title page's enter button: accept, store the game, download it.
    void joinGameActual();
    // The full download of the game named in the play state, then its page.
    // The host's way in after creating or updating a game.
    bool syncGameData();
    // The host created or updated the game: it is downloaded and shown.
    void enterAsHost(const EnteredGame& game);

    // The stream's "gameData".
    void gameUpdateTimerTick() { live_->gameUpdateTimerTick(); }
    // The game whose map a page holds, shown or kept behind other pages; 0: none.
    std::int64_t openGameId() const;
    // Whether the fog of war shows a square to this user (always, without fog).
    bool revealed(MapPoint square);

    // The map page's extension: a game map was built, shown, or let go.
    void mapBuilt(maps::MapView& view);
    void mapShown(maps::MapView& view);
    void mapDropped(maps::MapView& view);
    // The map content moved (drags, glides, a new build).
    void mapMoved(QPointF contentPos);
    // A page other than the map pages is set up.
    void pageLeft();
    // Once a frame while a map page shows.
    void frame();

    double squareAlpha(MapPoint square);
    bool tokenSeen(QPointF display, int sizeNumber);

    // `clickSwitchFOW`.
    void clickSwitchFOW();

    // Another's game was chosen and its title page shown; `invitation`: from
    // an invitation's slide. The host is remembered as a common friend.
    core::Signal<const storage::GameRecord&, bool> titleShown;
    // The title page's Enter was tapped: one open invitation fewer.
    core::Signal<> joining;
    // The service took the acceptance: the game's chat starts afresh.
    core::Signal<> joined;
    // The full download of the open game begins.
    core::Signal<> syncing;
    // The low frame rate's offer was taken: realistic fog is switched off.
    core::Signal<> blockFogChosen;
    // Sign-out.
    void reset();

    GameFog& fog() { return fog_; }
    LiveGameSync& live() { return *live_; }
    GameDownload& download() { return *download_; }
    FogPainter& painter() { return *painter_; }
    const std::optional<storage::GameRecord>& entering() const { return entering_; }
    // A game is being entered: from the acceptance sent until its page shows
    // or the way in fails. The invitation check waits meanwhile.
    bool enteringGame() const { return enteringGame_; }

private:
    games::Role role() const;
    void loadingOn();
    void loadingOff();
    void message(const QString& text, std::function<void()> action);
    void leadBackIntoGame();
    void startGameBar(bool host);
    shell::PageEntry* pageEntry(core::PageKey key);
    bool widescreen() const;
    void offerBlockFog();
    FogFacts fogFacts() const;
    void ensureFog();
    void applyRecordToState(const storage::GameRecord& r);
    void downloadFailed(const QString& message);
    void buildMap();
    void watchLive();
    void drawLiveTile(const storage::GameDataRow& row);
    void undrawLiveTile(const storage::GameDataRow& row);
    void drawLiveToken(const TokenPlacement& p);
    void undrawLiveToken(const TokenPlacement& p);
    bool inWindow(MapPoint p) const;

    InGameContext ctx_;
    GameFog fog_;
    std::unique_ptr<FogPainter> painter_;
    std::unique_ptr<GameDownload> download_;
    std::unique_ptr<LiveGameSync> live_;
    core::FrameRateWatch watch_;
    bool watching_ = false;
    std::optional<storage::GameRecord> entering_;
    bool enteringGame_ = false;
    bool fogStale_ = true;
    maps::MapView* view_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<core::Connection> placingLinks_;
};

}  // namespace vellane::games
