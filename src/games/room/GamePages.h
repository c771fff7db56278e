#pragma once

// The game room and the game options page on screen: the slides of the
// games that concern the user, leaving them, the right bar's game-room icon
// with the invitation check, and the set-up of a game on its four sheets
// (map, fog of war, invitations, description) up to Enter.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "games/GameRoom.h"
#include "games/GameSetup.h"
#include "games/InvitationCheck.h"
#include "games/rules/GameOptions.h"

#include "platform/stage/Clip.h"
#include "platform/stage/Clock.h"
#include "platform/stage/Handler.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellane::fws {
class RandomSource;
}
namespace vellane::shell {
class Shell;
class Tutorials;
}  // namespace vellane::shell
namespace vellane::core {
struct PlayState;
}

namespace vellane::games {

// What the pages reach outside the shell.
struct GamePagesServices {
    storage::Database& db;
    net::ServiceSend send;
    std::function<std::int64_t()> now;
    std::function<std::int64_t()> currentUser;
    std::function<QString()> currentUserName;
    std::function<bool()> useMaskingOn;
    // The pages' first-visit tutorials ("game room", "game options"); none: no tutorial.
    shell::Tutorials* tutorials = nullptr;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "GamePagesServices", send, now, currentUser, currentUserName, useMaskingOn,
                           tutorials);
    }
};

// The fields of a game's set-up that the sub-pages share and the openers set.
struct GameSetupState {
    SubPage gameOptionsInd = SubPage::ChooseMap;
    bool showMapSelect = true;
    QString goSubPage;
    QString currentGameName;
    QString currentGameDesc;
    QString currentGameMapDesc;
    std::optional<std::int64_t> currentGameMap;
    std::int64_t mapBGColor = 1;
    QStringList invitedPlayers;
    int invitedPlayersIndex = 1;
    QStringList alreadyInvited;
    int gameMapsInd = 1;
    bool firstTimeInMapOptionsMap = false;
    int currentFOW = 0;  // the fog mode shown on its sheet
};

class GamePages {
public:
    GamePages(shell::Shell& shell, core::PlayState& play, fws::RandomSource& random,
              GamePagesServices services);
    ~GamePages();
    GamePages(const GamePages&) = delete;
    GamePages& operator=(const GamePages&) = delete;

    // Another's game chosen on a slide, to be entered by its title page (the
    // record is `room().records()[index]`); `invitation`: from an invitation.
    core::Signal<const GameRecord&, std::size_t, bool> gameChosen;
    // A game created or updated by its host, to be downloaded and shown.
    core::Signal<const EnteredGame&> gameReady;
    // The game shown was deleted by its host: a token held in a drag drops.
    core::Signal<> shownGameGone;
    // The game room is set up: nothing of a map's tools stays in hand.
    core::Signal<> roomSetUp;
    // The room's slides are all in, for these games (its whole list).
    core::Signal<const std::vector<std::int64_t>&> gamesListed;
    // A slide's game was opened: set up again by its host, or chosen.
    core::Signal<> gameOpened;
    // Leaving a game was asked; its dialog is up and nothing is left yet.
    core::Signal<std::int64_t> leaveAsked;
    // The service let the user leave the game, and it is open no more.
    core::Signal<std::int64_t> gameLeft;
    // A game was created by its host here, before it is downloaded.
    core::Signal<> gameCreated;
    // The hooks of the pages and of the parts they build.
    void listUnset(core::UnsetHooks& unset) const;

    // The set-ups that the page table names.
    void setUpGameRoom();
    void setUpGameOptions();

    // The map room's host button: a fresh set-up on that map, or, with four
    // games already, the game room with its notice.
    void hostGame(std::int64_t mapId, std::int64_t backgroundColor);
    // The invitation check: after the sync at unlock, on the stream's word,
    // and (without a request) from a game's title page.
    void checkInviteChatStatus(bool doRest = true);
    // An invitation's slide was tapped: one waiting invitation fewer on the
    // icon; the count itself is lowered once, when the game is entered.
    void invitationTapped();

    GameRoom& room() { return room_; }
    GameSetup& setup() { return setup_; }
    InvitationCheck& invitationCheck() { return check_; }
    GameSetupState state;
    bool totalpopup = false;  // the map room refused a fifth game
    bool gameDeletedMsgUp = false;
    const std::vector<std::int64_t>& currentGIds() const { return currentGIds_; }

    // Sign-out: the set-up, the counts and the addresses mailed are forgotten.
    void signOut();

private:
    struct RoomVisit;

    // The game room (GameRoomPage.cpp).
    stage::ClipPtr content() const;
    void releaseRoomBlocker();
    void listAnswered(std::uint64_t visit);
    void waitForPageShown(std::uint64_t visit);
    void buildSlides(std::uint64_t visit);
    void slideIn(std::uint64_t visit);
    stage::ClipPtr makeSlide(const Slide& slide, const GameRecord* record);
    void addCategoryIcon(const stage::ClipPtr& slide, const GameRecord& record);
    void slidesAllIn(std::uint64_t visit);
    void startShining(std::optional<std::size_t> index);
    void enterShine(std::size_t index);
    void createNewGame();
    void openTheGame(std::size_t index, bool invitation);
    void deleteTheGame(const Slide& slide, const QString& owner);
    void leaveGame(std::int64_t gameId, std::int64_t pressedAt);

    // The icon and the dialog of the invitation check (InviteIcon.cpp).
    stage::ClipPtr gameRoomIcon() const;
    void applyCheck(const CheckOutcome& outcome);
    void showIcon(const IconLook& look);
    void tapGameRoomIcon();
    void showGameGone();

    // The options page (GameOptionsPage.cpp).
    void freshSetup();
    void setUpNameBox(const stage::ClipPtr& page);
    void wireCarousel(const stage::ClipPtr& page);
    void moveCarousel(int step);
    void setSPage();
    void runSubPageSetUp();
    stage::ClipPtr subPage() const;
    void checkGameEnter();
    void clickEnter();
    GameSetupBody body() const;
    void setGamePageBackground();
    void setMapBG();
    void gameEntered(const EnteredGame& game);
    void setUpGameDescription();

    // The sheets (ChooseMapPage.cpp, FogOfWarPage.cpp, InvitePlayersPage.cpp).
    void setUpChooseAMap();
    void pickMap(const stage::ClipPtr& holder);
    void dimCards(const stage::ClipPtr& sheet);
    void switchMapSort(const QString& sort);
    void noMaps(const stage::ClipPtr& sheet);
    void setUpFogOfWar();
    void clickChangeVar(const stage::ClipPtr& selector, int step, bool allyView);
    void rollLabel(const stage::ClipPtr& label, const QString& text, int step);
    void clickInactiveFog();
    void setUpInvitePlayers();
    void drawInvitePlayers(const stage::ClipPtr& sheet);
    void outInvitePlayer(const stage::ClipPtr& sheet, int slot);
    void redrawInvites(const stage::ClipPtr& sheet);
    void buildFriendRows(const stage::ClipPtr& sheet);
    void askToForgetFriend(const QString& name);
    void checkBadNames();
    void wireSetup();
    void wirePageArrows(const stage::ClipPtr& sheet, bool backActive, bool forwardActive,
                        const std::function<void(int)>& step, const char* name);

    shell::Shell& shell_;
    core::PlayState& play_;
    fws::RandomSource& random_;
    GamePagesServices services_;
    GameRoom room_;
    GameSetup setup_;
    InvitationCheck check_;

    std::unique_ptr<RoomVisit> visit_;
    std::uint64_t visits_ = 0;
    std::vector<std::int64_t> currentGIds_;
    bool shiningNow_ = false;
    stage::Clock::TaskId loadingTask_ = 0;
    stage::Clock::TaskId friendPress_ = 0;         // the long press on a common friend under way
    std::unique_ptr<stage::Handler> goneHandler_;  // on the overlay while the notice of a gone game shows
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::games
