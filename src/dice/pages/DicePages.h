#pragma once

// The dice roller page and the in-game dice bar. The page shows one
// sub-page at a time (the default sets, every character, each game): a
// header with arrows through them, a tray of up to five tokens, and a
// scrolling list of dice sets, one editable line each. The bar shows the
// sets of a token tapped on a game's map. Every roll shows in the roll
// overlay and, for a game, goes to that game's chat.

#include "chat/pages/ChatContext.h"
#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "core/play/DiceChoice.h"
#include "dice/DiceRoller.h"
#include "dice/DiceSetStore.h"
#include "dice/RollOverlay.h"
#include "storage/records/TokenRecord.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vellane::chat {
class ChatPages;
}
namespace vellane::stage {
class Timer;
}

namespace vellane::dice {

struct DiceServices {
    net::RestClient* rest = nullptr;
    storage::Database* db = nullptr;
    core::PlayState* play = nullptr;
    chat::ChatPages* chat = nullptr;
    std::function<std::int64_t()> currentUser;
    std::function<QString()> currentUserName;
    std::function<std::int64_t()> now;
    std::function<stage::ClipPtr(const chat::TokenFace&, const stage::ClipPtr& dest, double x, double y)>
        makeToken;
    // The first visit's tutorial of the dice sets; none shows none.
    shell::Tutorials* tutorials = nullptr;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "DiceServices", currentUser, currentUserName, now, makeToken, tutorials);
    }
};

class DicePages {
public:
    static constexpr double gapH = 475;
    static constexpr double lineX = 240.5;
    static constexpr double firstLineY = 95;
    static constexpr double listTop = 196;  // the list's place in its sub-page: its top scroll position

    DicePages(shell::Shell& shell, DiceServices services, fws::RandomSource& random);
    ~DicePages();

    // The page's set-up, run by the page framework.
    void setUpDiceRoller();
    bool diceSetsOn() const { return diceSetsOn_; }
    // The page framework leaves the page: the sets are saved.
    void leaveDicePage();
    // The dice sets' strip comes over the map, or a roll begins (the map's
    // tools make way: the brush, the token layer).
    core::Signal<> overMap;

    // The in-game dice bar of the selected token.
    void getDiceSetsBB();
    // A tap on one of the user's own tokens on a game's map: that token
    // rolls, and the bar shows its sets under "<name>'s Dice".
    void showTokenDice(std::int64_t placementId, std::int64_t tokenDbId, const QString& displayName);

    // A set line's roll button, on the page or in the bar.
    void clickRollIt(const stage::ClipPtr& line);
    void lookAtRollAgain();
    void killRollOverlay() { overlay_.killRollOverlay(); }

    // Sign-out: the sets held, their deletions and the last roll go.
    void signOut();

    // For the screens and their tests.
    DiceServices& services() { return services_; }
    DiceSetStore& sets() { return sets_; }
    DiceRoller& roller() { return roller_; }
    RollOverlay& overlay() { return overlay_; }
    std::int64_t gameIndex() const { return gameIndex_; }
    const QString& gameName() const { return gameName_; }
    const QStringList& trayLabels() const { return trayLabels_; }
    bool seenReminder() const { return seenReminder_; }
    stage::ClipPtr subPage() const;  // the sub-page on show
    stage::ClipPtr list() const;     // its list of sets

    // The steps a user takes on the page.
    void clickPgChange(int step);
    void clickDSTTArrow(int step);
    void clickTkn(int slot);
    void makeNewDiceSet(std::int64_t sides);
    void deleteDS(int position);
    void spin(int position, const char* value, int step);
    void clickVisible(int position);
    void rename(int position, const QString& typed);
    void scrollList(double by);

private:
    struct Game {
        std::int64_t id = 0;
        QString name;  // stored form
    };
    struct TrayEntry {
        storage::TokenRecord design;
        std::int64_t id = core::DiceChoice::kCharacterEntry;
    };

    // The page and its sub-pages.
    void setDScontent(double fade);
    void subPageFor(std::int64_t index);
    void finishCrossFade(const stage::ClipPtr& fresh, const stage::ClipPtr& old);
    void wireList(const stage::ClipPtr& list);
    void helpLine(const stage::ClipPtr& list);
    void placeList(const stage::ClipPtr& list, std::optional<double> rememberedY);
    double bottomScroll(const stage::ClipPtr& list) const;
    void downDiceSets();
    void dragTick();
    void upDiceSets();
    bool onGameSubPage() const { return gameIndex_ >= 0; }
    void syncContext();

    // The lines.
    void addDiceSetLines(const stage::ClipPtr& list);
    void addDiceSetLine(const stage::ClipPtr& list, int position);
    void setDSHeight(const stage::ClipPtr& list);
    void setAddDiceSetBtns(const stage::ClipPtr& list);
    stage::ClipPtr lineAt(int position) const;
    void animateValue(const stage::ClipPtr& line, const char* childName, const stage::ClipPtr& fresh,
                      int step);
    void fadeListIn(const stage::ClipPtr& list);
    void showReminder();

    // The tray.
    void charactersTray();
    void requestGameTray(std::int64_t gameId);
    void doDiceSetsTokenArray();
    void setTokenTrayTokens();
    void replaceList();
    void nameLine(const stage::ClipPtr& list);

    // Rolling.
    void showOverlay(Replay replay);
    void killRollOverlayOnStage();

    shell::Shell& shell_;
    DiceServices services_;
    fws::RandomSource& random_;
    DiceSetStore sets_;
    DiceRoller roller_;
    RollOverlay overlay_;
    bool diceSetsOn_ = false;
    core::Connection pageChange_;  // the sets are saved and left at every change of page
    bool seenReminder_ = false;
    std::int64_t gameIndex_ = -1;
    QString gameName_;
    std::vector<Game> games_;
    std::map<QString, TrayEntry> tray_;
    QStringList trayLabels_;
    int trayStart_ = 0;
    double holderX_ = 0;
    std::uint64_t subPageRun_ = 0;  // answers for a sub-page that has gone are dropped
    // The list's drag.
    std::unique_ptr<stage::Timer> dragTimer_;
    double pressY_ = 0, pressListY_ = 0;
    bool dragging_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::dice
