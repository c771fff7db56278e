#pragma once

// Playing a game: the way in (the title page of another's game, the
// acceptance, the full download, the game page), the other players' changes
// drawn live on the open map, the fog of war on it, and the frame-rate watch
// that offers block fog when realistic fog is too slow.

#include "core/hooks/RequiredHooks.h"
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
struct PageEntry;
}

namespace vellane::games {

// What the shell, the account and the neighbouring parts do for a game;
// the start-up wires every one (`listUnset`).
struct InGameScreen {
    std::function<void(core::PageKey key)> setUpPage;
    std::function<shell::PageEntry*(core::PageKey key)> pageEntry;
    // The page content shown (the title page's set-up fills it).
    std::function<stage::ClipPtr()> content;
    std::function<void()> goBack;
    std::function<void()> loadingOn;
    std::function<void(double)> progress;
    std::function<void()> loadingOff;
    // A message in the bottom bar; a tap runs the action.
    std::function<void(const QString& title, const QString& text, std::function<void()> action)> message;
    // The low frame rate's offer: the overlay with "Switch View".
    std::function<void(std::function<void()> switchView)> offerBlockFog;
    std::function<void()> stopInactivity;
    std::function<void()> restartInactivity;
    std::function<bool()> widescreen;
    // The word of a map category, which names the title page's ground.
    std::function<QString(int category)> categoryName;
    // The host is remembered as a common friend, at every entry.
    std::function<void(const QString& host)> commonFriend;
    // The invitation check without a request (one open invitation fewer).
    std::function<void()> inviteCheck;
    // An invitation's slide was tapped: the icon shows one fewer waiting.
    std::function<void()> invitationTapped;
    // The chat of the game starts afresh, and its badge is brought up to date.
    std::function<void()> resetChat;
    std::function<void()> checkChat;
    // The right bar's game icon leads back into the game being opened.
    std::function<void()> gameOpened;
    // The game page's bottom-bar history starts at the role's token list.
    std::function<void(bool host)> startGameBar;
    std::function<bool()> realisticFog;
    std::function<void(bool)> setRealisticFog;
    // The application's area, over which the realistic fog is painted.
    std::function<QRectF()> area;

    void listUnset(core::UnsetHooks& unset) const;
};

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
    std::function<void()> flushStoredGameQueue;
    InGameScreen screen;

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
    FogFacts fogFacts() const;
    void ensureFog();
    void applyRecordToState(const storage::GameRecord& r);
    void downloadFailed(const QString& message);
    void buildMap();
    LiveViewHooks liveView();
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
};

}  // namespace vellane::games
