/*
 * Runs the dice roller page: its sub-pages for the defaults, the characters and each stored game,
 * the cross-fade between them, and the scrolling of the list of dice sets. setUpDiceRoller picks
 * the first sub-page, subPageFor records the choice in gameIndex_, gameName_ and play.dice, and
 * setDScontent draws it. Edits live in sets_ and are saved before the sub-page changes or the page
 * is left, so syncContext and the save must run while the old choice still stands. Handlers look
 * up the current clips by name through subPage() and list() instead of keeping pointers to them.
 */
#include "dice/pages/DicePages.h"

#include "FWS/FwsMath.h"
#include "chat/pages/ChatPages.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "dice/rules/TrayLabels.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Timer.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Database.h"
#include "storage/Text.h"

#include <algorithm>

namespace vellane::dice {

using stage::ClipLibrary;
using stage::ClipPtr;
using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {
// A press has to move further than this before it counts as a drag.
constexpr double kDragThreshold = 10;
// How far the list may be pulled past either end before it springs back.
constexpr double kOvershoot = 12;
// A little over a quarter of a second, 0.2625.
constexpr double kSpringSeconds = 0.75 * 0.35;
// Three wheel lines move the list by 30.
constexpr double kWheelStep = 10;
constexpr double kDragSampleMs = 5;
const QString kDefaultsName = QStringLiteral("Set Up Your Dice");
const QString kCharactersName = QStringLiteral("Character Dice Sets");
const QString kDefaultsInstr = QStringLiteral(
    "These Dice Sets will apply to all new Characters. Use the arrows to change a Character's dice or roll "
    "in a "
    "game.");
// helpLine draws an index from 0 to 2, so its upper bound must follow the number of entries here.
const QStringList kExamples{"Tap above '1d' to change to '2d' so you can roll 2 dice.",
                            "Tap below the die to decrease it, such as d20 to d12.",
                            "Tap above '+0' to increase the bonus."};
}  // namespace

DicePages::DicePages(shell::Shell& shell, DiceServices services, fws::RandomSource& random)
    : shell_(shell),
      services_(std::move(services)),
      random_(random),
      sets_({.db = services_.db,
             .rest = services_.rest,
             .now = services_.now,
             .currentUser = services_.currentUser}),
      roller_({.sets = &sets_,
               .chat = services_.chat ? &services_.chat->store() : nullptr,
               .random =
                   [this](std::int64_t high, std::int64_t low) {
                       // getRand takes the high bound before the low one, the same order as this
                       // function's own parameters.
                       return static_cast<std::int64_t>(fws::fwsMath::getRand(
                           random_, static_cast<double>(high), static_cast<double>(low)));
                   },
               .now = services_.now,
               .currentUser = services_.currentUser}),
      overlay_([this](std::int64_t high, std::int64_t low) {
          return static_cast<std::int64_t>(
              fws::fwsMath::getRand(random_, static_cast<double>(high), static_cast<double>(low)));
      }) {
    shell_.pages().registerSetUp(core::PageSetUp::setUpDiceRoller, [this] { setUpDiceRoller(); });
    // diceSetsOn_ is set by setUpDiceRoller and cleared by leaveDicePage, so each visit to the
    // page is saved once, at the first page change after it.
    pageChange_ = shell_.pages().changing.connect([this] {
        if (diceSetsOn_) leaveDicePage();
    });
    shell_.bottomBar().addStripBuilder("diceSetsBB", [this](const QString&) { getDiceSetsBB(); });
    dragTimer_ = std::make_unique<stage::Timer>(kDragSampleMs);
    // The listener stays for the life of the page object; ticks come only between a press on the
    // list and its end.
    shell_.context().registry.addEL(*dragTimer_, EventType::Timer, Handler(this, &DicePages::dragTick),
                                    "dragDiceSets");
}

// The connection goes first, so a page change can no longer reach this object. Tween callbacks
// still waiting find alive_ expired and return.
DicePages::~DicePages() {
    pageChange_.disconnect();
    *alive_ = false;
    dragTimer_->stop();
}

// The store holds a copy of these values and does not follow them, so this runs before each load,
// save or roll that depends on them.
void DicePages::syncContext() {
    sets_.context() = {
        .tokenDbId = services_.play->dice.designKey(), .gameIndex = gameIndex_, .diceSetsOn = diceSetsOn_};
}

ClipPtr DicePages::subPage() const {
    // While two cross-fade, the newer one is the one worked on.
    auto content = shell_.pages().getTheContent("dice sets");
    if (!content) return nullptr;
    // setDScontent names the new clip diceSets_int_next, and finishCrossFade renames it once the
    // old one has gone.
    auto next = std::dynamic_pointer_cast<stage::Clip>(content->find("diceSets_int_next"));
    return next ? next : std::dynamic_pointer_cast<stage::Clip>(content->find("diceSets_int"));
}

ClipPtr DicePages::list() const {
    auto page = subPage();
    return page ? std::dynamic_pointer_cast<stage::Clip>(page->find("diceSets")) : nullptr;
}

void DicePages::setUpDiceRoller() {
    diceSetsOn_ = true;
    auto& layers = shell_.context().layers;
    // The sextant may be absent. While the page is on, neither it nor its children take the mouse;
    // leaveDicePage gives it back.
    if (layers.sextant) {
        layers.sextant->setMouseEnabled(false);
        layers.sextant->setMouseChildren(false);
    }
    // Read again on every visit, the most recently modified game first. With no user open the list
    // stays empty.
    games_.clear();
    if (services_.db->userOpen())
        for (const auto& row : services_.db->callDB(storage::Db::User, "games", "gameName, id",
                                                    {.clause = "ORDER BY lastModified DESC"}))
            games_.push_back({row["id"].toInt(), row["gameName"].toText()});
    auto& play = *services_.play;
    // A selected game takes precedence over the sub-page shown last; -1 counts as no game.
    if (const auto selected = play.selectedGame.id(); selected && *selected != -1)
        play.dice.showSubPage(core::RollerGame::game(*selected));
    const auto at = std::find_if(games_.begin(), games_.end(),
                                 [&](const Game& g) { return play.dice.rollerGame().gameId() == g.id; });
    if (at != games_.end()) {
        // A game's sub-page index is its position in games_, so the third game has index 2.
        subPageFor(at - games_.begin());
    } else if (play.dice.rollerGame().isCharacters()) {
        subPageFor(-1);
    } else {
        // The defaults, also for a game that is not stored here.
        subPageFor(kDefaultsSubPage);
    }
    auto content = shell_.pages().getTheContent("setUpDiceRoller");
    content->child("done_btn")->setVisible(false);
    // The wheel works anywhere over the page, not only over the sub-page's own art.
    if (auto page = content->parentPtr(); page && shell_.context().isDesktop())
        shell_.context().registry.addEL(
            page, EventType::MouseWheel,
            Handler([this](stage::Event& e) { scrollList(e.pointer.wheelLines * kWheelStep); }), "dswheelRB");
    // The first sub-page appears at a tenth of the usual fade time.
    setDScontent(0.1);
    if (auto* tutorials = services_.tutorials) tutorials->showFirstTime("diceSets");
}

// Keeps the index, the header's name and the game in play.dice in step, but draws nothing: the
// caller goes on to setDScontent. An index of 0 or more must be a position in games_, otherwise
// at() throws.
void DicePages::subPageFor(std::int64_t index) {
    auto& play = *services_.play;
    gameIndex_ = index;
    if (index == kDefaultsSubPage) {
        play.dice.showSubPage(core::RollerGame::defaults());
        gameName_ = kDefaultsName;
    } else if (index == -1) {
        play.dice.showSubPage(core::RollerGame::characters());
        gameName_ = kCharactersName;
    } else {
        const auto& game = games_.at(static_cast<std::size_t>(index));
        play.dice.showSubPage(core::RollerGame::game(game.id));
        gameName_ = storage::unDBizeText(game.name);
    }
}

void DicePages::leaveDicePage() {
    // diceSetsOn_ is still true here, so the store saves with the page counted as shown.
    syncContext();
    sets_.saveDSValues(true);
    diceSetsOn_ = false;
    // The number rises when a sub-page is drawn or left and at sign-out, so a value remembered
    // from before no longer matches.
    ++subPageRun_;
    auto& layers = shell_.context().layers;
    if (layers.sextant) {
        layers.sextant->setMouseEnabled(true);
        layers.sextant->setMouseChildren(true);
    }
}

void DicePages::clickPgChange(int step) {
    // The save must come before subPageFor, which changes the index and the roller game and would
    // give the edits of the old sub-page a new owner.
    syncContext();
    sets_.saveDSValues(true);
    subPageFor(stepSubPage(gameIndex_, step, static_cast<std::int64_t>(games_.size())));
    setDScontent(1);
}

// Builds the new sub-page under the old one and cross-fades the two. The fade argument scales the
// time, 1 being the full length.
void DicePages::setDScontent(double fade) {
    auto& registry = shell_.context().registry;
    auto content = shell_.pages().getTheContent("setDScontent");
    auto fresh = ClipLibrary::make("DiceSets_int");
    // With this name the new clip is what subPage() and list() return from here on, although the
    // old one is still visible.
    fresh->setName("diceSets_int_next");
    shell_.pages().formatPgTxt(fresh);
    // Index 0 puts it below the old sub-page, which fades out on top of it.
    content->addChildAt(fresh, 0);
    auto header = fresh->child("pgID");
    header->field("idLine")->setText(gameName_);  // a game's name stands as its host wrote it
    registry.addEL(header->child("pgBck"), EventType::Click, Handler([this] { clickPgChange(-1); }),
                   "clickPgChange");
    registry.addEL(header->child("pgFwd"), EventType::Click, Handler([this] { clickPgChange(1); }),
                   "clickPgChange");
    fresh->field("instr")->setText(gameIndex_ == kDefaultsSubPage ? shell_.context().words(kDefaultsInstr)
                                                                  : QString());

    // Null on the first drawing. Since the new clip has a different name, this can only find the
    // previous one.
    auto old = std::dynamic_pointer_cast<stage::Clip>(content->find("diceSets_int"));
    auto oldList = old ? old->find("diceSets") : nullptr;
    // The old list's scroll position is carried over to the new list by placeList.
    const std::optional<double> rememberedY = oldList ? std::optional<double>(oldList->y()) : std::nullopt;
    if (old) fresh->setPosition(old->x(), old->y());
    fresh->setAlpha(0);
    auto& invisilock = shell_.context().layers.invisilock;
    invisilock->setVisible(true);
    // If pageFadeInTime were 12, a fade of 1 would take 0.5 seconds and one of 0.1 would take
    // 0.05.
    const double seconds = shell::Pages::pageFadeInTime * fade / 24;
    std::weak_ptr<bool> alive = alive_;
    if (old)
        stage::tween(old, {{TweenProperty::Alpha, 0}}, {.seconds = seconds, .ease = stage::Ease::SineIn});
    stage::tween(fresh, {{TweenProperty::Alpha, 1}},
                 {.seconds = seconds, .ease = stage::Ease::SineIn, .onComplete = [this, alive, fresh, old] {
                      if (!alive.expired()) finishCrossFade(fresh, old);
                  }});

    auto tray = fresh->child("dsTokenTray");
    tray->setVisible(false);
    auto holder = tray->child("dsTokenHolder");
    while (holder->numChildren() > 0) registry.killChild(holder->childAt(0));
    // Taken from the fresh art, before anything has moved the holder.
    holderX_ = holder->x();
    auto list = fresh->child("diceSets");
    list->setAlpha(0);
    wireList(list);
    ++subPageRun_;
    // The defaults belong to no character, so the name is blank and the lines are added directly;
    // the other sub-pages go through their token tray.
    if (gameIndex_ == kDefaultsSubPage) {
        list->field("tknNameField")->setText({});
        addDiceSetLines(list);
    } else if (gameIndex_ == -1) {
        charactersTray();
    } else {
        requestGameTray(services_.play->dice.rollerGame().key());
    }
    // placeList measures the list, so it must follow the adding of the lines above.
    placeList(list, rememberedY);
}

void DicePages::finishCrossFade(const ClipPtr& fresh, const ClipPtr& old) {
    shell_.context().layers.invisilock->setVisible(false);
    if (old) shell_.context().registry.killChild(old);
    // Renamed only after the old clip has gone, so two clips never share the name, and the next
    // change finds this one as its old sub-page.
    fresh->setName("diceSets_int");
}

void DicePages::wireList(const ClipPtr& list) {
    auto& registry = shell_.context().registry;
    // Without a viewAgain button, a click on the list itself replays the roll.
    registry.addEL(list->child("viewAgain") ? list->child("viewAgain") : list, EventType::Click,
                   Handler([this] { lookAtRollAgain(); }), "lookAtRollAgain");
    registry.addEL(list, EventType::MouseDown, Handler(this, &DicePages::downDiceSets), "downDiceSets");
    // A roll made on the previous sub-page cannot be replayed on this one.
    roller_.forgetLastRoll();
    helpLine(list);
    setAddDiceSetBtns(list);
}

void DicePages::helpLine(const ClipPtr& list) {
    const int pick = static_cast<int>(fws::fwsMath::getRand(random_, 2, 0));
    list->field("txt")->setText(shell_.context().words(
        "Tap above or below a dice set's parts to change it.\rEx: " + kExamples.at(pick)));
}

// The y at which the list's lower edge meets the end of the visible gap. With listTop 100, gapH
// 300 and a height of 500 it is -100, and the list then ends at 400.
double DicePages::bottomScroll(const ClipPtr& list) const {
    return listTop - list->height() + gapH;
}

void DicePages::placeList(const ClipPtr& list, std::optional<double> rememberedY) {
    const double top = listTop;
    // A list that fits, or one with no earlier position, starts at the top.
    if (list->height() <= gapH || !rememberedY) {
        list->setY(top);
        return;
    }
    // The list is taller than gapH here, so the lower bound is below the upper one, as std::clamp
    // requires. With a range of -100 to 100, a remembered -250 becomes -100.
    list->setY(std::clamp(*rememberedY, bottomScroll(list), top));
}

// A positive amount moves the list down, towards its beginning; a list that fits does not move.
void DicePages::scrollList(double by) {
    auto l = list();
    if (!l || l->height() <= gapH) return;
    l->setY(std::clamp(l->y() + by, bottomScroll(l), listTop));
}

// Only notes where the list was grabbed and starts the timer; dragTick decides whether the press
// becomes a drag.
void DicePages::downDiceSets() {
    auto l = list();
    if (!l || l->height() <= gapH) return;
    auto& stage = shell_.context().stage;
    // Measured in the list's own coordinates, so subtracting it from the pointer later gives the y
    // that keeps the grabbed point under the pointer.
    pressY_ = l->globalToLocal(stage.mousePosition()).y();
    pressListY_ = l->y();
    dragging_ = false;
    // Listens on the stage, so a release outside the list ends the drag too.
    shell_.context().registry.addEL(stage, EventType::MouseUp, Handler(this, &DicePages::upDiceSets),
                                    "upDiceSets");
    dragTimer_->reset();
    dragTimer_->start();
}

void DicePages::dragTick() {
    auto l = list();
    if (!l) return;
    auto& stage = shell_.context().stage;
    const double pointer = l->parentPtr()->globalToLocal(stage.mousePosition()).y();
    if (!dragging_) {
        // The list has not moved yet, so this difference is the pointer's travel. Pressed at 40,
        // with the pointer now at 25, it is 15 and the drag begins.
        if (std::abs(l->globalToLocal(stage.mousePosition()).y() - pressY_) <= kDragThreshold) return;
        dragging_ = true;
        shell_.context().layers.invisilock->setVisible(true);
    }
    const double top = listTop, bottom = bottomScroll(l);
    // With the pointer at 125 in the parent and the list grabbed at 40, the list goes to 85.
    double y = pointer - pressY_;
    if (y > top + kOvershoot || y < bottom - kOvershoot) {
        const bool pastTop = y > top;
        // Held at the limit first, so the spring back covers the same 12 however far the pointer
        // jumped.
        l->setY(pastTop ? top + kOvershoot : bottom - kOvershoot);
        dragTimer_->stop();
        // Without this, releasing the button would run upDiceSets and hide invisilock while the
        // list is still springing back.
        shell_.context().registry.removeEL(stage, EventType::MouseUp, Handler(this, &DicePages::upDiceSets));
        std::weak_ptr<bool> alive = alive_;
        stage::tween(l, {{TweenProperty::Y, pastTop ? top : bottom}},
                     {.seconds = kSpringSeconds, .ease = stage::Ease::SineIn, .onComplete = [this, alive] {
                          if (alive.expired()) return;
                          shell_.context().layers.invisilock->setVisible(false);
                          dragging_ = false;
                      }});
        return;
    }
    l->setY(y);
}

// Ends a drag, and equally a press that never became one.
void DicePages::upDiceSets() {
    dragTimer_->stop();
    shell_.context().registry.removeEL(shell_.context().stage, EventType::MouseUp,
                                       Handler(this, &DicePages::upDiceSets));
    shell_.context().layers.invisilock->setVisible(false);
    dragging_ = false;
}

// Drops everything that belongs to the user without writing it, so edits worth keeping have to be
// saved before this is called.
void DicePages::signOut() {
    sets_.reset();
    roller_.forgetLastRoll();
    overlay_.killRollOverlay();
    services_.play->dice.reset();
    services_.play->selectedGame.forget();
    seenReminder_ = false;
    // With the flag down, the next page change does not call leaveDicePage and so does not save
    // the emptied store.
    diceSetsOn_ = false;
    ++subPageRun_;
}

}  // namespace vellane::dice
