// The game room: the list of games asked for, refreshed locally once the
// page is fully shown, the slides sliding in one by one, the clean-up of the
// local games that the list no longer holds, and the shine.

#include "games/room/GamePages.h"

#include "FWS/FwsMath.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "games/room/RoomVisit.h"
#include "maps/room/MapLibraryRules.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Tween.h"
#include "shell/After.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Text.h"

namespace vellane::games {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {

// Derived from the page's fade-in time, so changing that constant changes the pace of the slides
// as well.
constexpr double kSlideSeconds = shell::Pages::pageFadeInTime * 1.35 / 24;
// The shine band is put back at the first x before each sweep and tweened to the second, so a
// slide can shine again on a later pass.
constexpr double kShineFrom = 310;
constexpr double kShineTo = 533;
constexpr core::PageKey kRoomPage = core::PageKey::gameRoom;
const QString kListFailedText =
    QStringLiteral("The game room could not hear from the service just now. Open it again in a moment.");

// Holders are named from 1 while slides are counted from 0: slide 0 goes into "grSlider1", slide 1
// into "grSlider2".
stage::ClipPtr holderOf(const stage::ClipPtr& page, std::size_t k) {
    return page->child("grSlider" + std::to_string(k + 1));
}

// How a map category's icon sits on an open game's slide.
struct IconPlace {
    double alpha = 0.2;
    std::optional<double> y;
};
// The tests overlap on purpose of the values they set: category 10 matches both the alpha and the
// height test and gets 0.3 and -30, while category 5 keeps the default 0.2 and gets -20. Without a
// y the icon stays at the height it was made with.
IconPlace iconPlace(std::int64_t category) {
    IconPlace p;
    if (category == 1 || category == 2 || category == 8 || category == 10) p.alpha = 0.3;
    if (category == 4) p.alpha = 0.4;
    if (category == 3 || category == 7 || category == 10) p.y = -30;
    if (category == 0) p.y = -15;
    if (category == 5) p.y = -20;
    return p;
}

}  // namespace

stage::ClipPtr GamePages::content() const {
    return shell_.pages().getTheContent("gameRoom");
}

// Resets the state shared with the rest of the page, opens a new visit and asks for the list. The
// slides come later: the list's answer leads to listAnswered, then to waitForPageShown, which
// calls buildSlides once the page has faded in.
void GamePages::setUpGameRoom() {
    state.currentFOW = 0;
    currentGIds_.clear();
    shell_.pages().mapModes().startGame(true);
    roomSetUp.notify();
    shell_.rightBar().leadIconsToRooms();
    shiningNow_ = false;

    // A visit overtaken before its list came never builds its slides: its
    // blocker goes with it.
    releaseRoomBlocker();
    visit_ = std::make_unique<RoomVisit>();
    // The list, the wait and the tweens carry this number and stop when it no longer matches the
    // current visit, so work begun for an earlier visit cannot touch the slides of a newer one.
    const std::uint64_t visit = visit_->id = ++visits_;
    auto page = content();
    visit_->page = page;

    auto& clock = stage::Clock::current();
    // One loading timer is kept at a time. A timer left from an earlier visit would otherwise
    // raise the loading sign during this one.
    if (loadingTask_) clock.cancel(loadingTask_);
    std::weak_ptr<bool> alive = alive_;
    // The loading sign is delayed, so a list that answers before the timer fires cancels it and
    // the sign never shows.
    loadingTask_ = clock.schedule(750, [this, alive] {
        if (!alive.lock()) return;
        // The task has run, so its number is dropped; later code then has nothing to cancel and
        // can schedule anew.
        loadingTask_ = 0;
        shell_.loading().loadingOn({.where = "gameRoom"});
    });

    // The pages stand centred in a wide window, so the slides keep to the
    // page's own edge rather than the window's.
    visit_->finalX = -75;
    visit_->blocking = shell_.blockers().hold("gameRoom");
    room_.load([this, visit](const std::vector<GameRecord>&) { listAnswered(visit); }, false,
               [this, visit] {
                   // No list: nothing local changes, and the user hears why the room is empty.
                   if (!visit_ || visit_->id != visit) return;
                   if (loadingTask_) stage::Clock::current().cancel(loadingTask_);
                   loadingTask_ = 0;
                   shell_.loading().loadingOff("gameRoom");
                   releaseRoomBlocker();
                   // The message is tied to the page now shown: a user who has moved on while the
                   // request was failing is not interrupted.
                   if (shell_.pages().currentPg() == kRoomPage)
                       shell_.setUpBB("Game Room", "message", kListFailedText, {}, true, true);
               });
    if (services_.tutorials) services_.tutorials->showFirstTime("game room");
}

void GamePages::releaseRoomBlocker() {
    if (!visit_) return;
    shell_.blockers().release(visit_->blocking);
    visit_->blocking.reset();
}

// The answer may come before or after the loading timer fires. Cancelling the task covers the
// first case and switching the sign off covers the second, so both are done before the wait for
// the page begins.
void GamePages::listAnswered(std::uint64_t visit) {
    if (!visit_ || visit_->id != visit) return;
    if (loadingTask_) stage::Clock::current().cancel(loadingTask_);
    loadingTask_ = 0;
    shell_.loading().loadingOff("gameRoom");
    waitForPageShown(visit);
}

// Polls until the clip around the page is fully opaque. The visit and the page are looked up
// afresh on each round, so the polling ends by itself when another visit starts or the page is
// taken off its parent.
void GamePages::waitForPageShown(std::uint64_t visit) {
    if (!visit_ || visit_->id != visit) return;
    auto page = visit_->page.lock();
    auto pageClip = page ? page->parentPtr() : nullptr;
    if (!pageClip || !pageClip->parentPtr()) {
        // The page went before its list came: nothing is written.
        releaseRoomBlocker();
        return;
    }
    if (pageClip->alpha() < 1) {
        std::weak_ptr<bool> alive = alive_;
        // The page is held weakly by the visit and looked up again in the next call, so the wait
        // does not keep a closed page in existence.
        shell::after(100, [this, alive, visit] {
            if (alive.lock()) waitForPageShown(visit);
        });
        return;
    }
    buildSlides(visit);
}

// Reached through waitForPageShown, which has already checked that the visit is current and its
// page still exists; both are used here without another test. The records are refreshed first
// because the slides refer to them by index.
void GamePages::buildSlides(std::uint64_t visit) {
    auto& v = *visit_;
    room_.refreshListed();
    v.slides = gameRoomSlides(room_.records());
    auto page = v.page.lock();
    for (std::size_t k = 0; k < v.slides.size(); ++k) {
        // Holders are pushed in step with the slides, so one index serves both lists. The slide
        // for creating a game has no record and adds no id.
        v.grSliders.push_back(holderOf(page, k));
        if (v.slides[k].record) currentGIds_.push_back(v.slides[k].id);
    }
    releaseRoomBlocker();
    slideIn(visit);
}

// Brings in the slide at grSlidersInd and lets the end of its tween start the next, so the slides
// come one after another. The index must be within the slides; the completion handler tests this
// before calling again.
void GamePages::slideIn(std::uint64_t visit) {
    auto& v = *visit_;
    // The flag is lowered before the dialog opens, so the notice about the number of games appears
    // with one slide and is not repeated for those that follow.
    if (totalpopup) {
        totalpopup = false;
        shell_.dialog("Game Room", kMaxGamesText, {.btnTxt = QString()});
    }
    const Slide& slide = v.slides[v.grSlidersInd];
    // This pointer leads into the room's record list and is meant for building the clip now. The
    // button handlers made in makeSlide keep an index and copies instead, because they run much
    // later.
    const GameRecord* record = slide.record ? &room_.records()[*slide.record] : nullptr;
    auto clip = makeSlide(slide, record);
    auto holder = v.grSliders[v.grSlidersInd];
    // At depth 0 the slide lies beneath whatever else the holder contains. The placeholder is
    // removed only after the slide is in place.
    holder->addChildAt(clip, 0);
    if (auto placeholder = holder->find("placeholder")) shell_.context().registry.killChild(placeholder);

    std::weak_ptr<bool> alive = alive_;
    stage::tween(holder, {{TweenProperty::X, v.finalX}},
                 {.seconds = kSlideSeconds, .ease = stage::Ease::SineOut, .onComplete = [this, alive, visit] {
                      if (!alive.lock() || !visit_ || visit_->id != visit) return;
                      // A page change ends the sequence: no more slides, no deletes, no shine.
                      if (shell_.pages().currentPg() != kRoomPage) return;
                      // The index moves on before the test. With three slides it goes from 0 to 1
                      // and 2, and on reaching 3 it hands over to slidesAllIn.
                      if (++visit_->grSlidersInd < visit_->slides.size())
                          slideIn(visit);
                      else
                          slidesAllIn(visit);
                  }});
}

// Builds the clip for one slide and wires its buttons. The record may be null for CreateGame, but
// the other two kinds read it at once and need a valid one.
stage::ClipPtr GamePages::makeSlide(const Slide& slide, const GameRecord* record) {
    auto& registry = shell_.context().registry;
    const auto& ctx = shell_.context();
    stage::ClipPtr clip;
    switch (slide.kind) {
        case SlideKind::JoinGame: {
            clip = stage::ClipLibrary::make("JoinGame_gme");
            // The inviter's name is shown as stored, while the game's name goes through
            // unDBizeText first, as it does on an open game's slide.
            for (const auto& [name, text] : {std::pair{"inviter", record->ownerName},
                                             std::pair{"gameName", storage::unDBizeText(record->gameName)}}) {
                auto field = clip->field(name);
                ctx.formatTxt(field, &text);
                field->setCacheAsBitmap(true);
            }
            break;
        }
        case SlideKind::OpenGame: {
            clip = stage::ClipLibrary::make("OpenGame_gme");
            clip->field("gameName")->setText(storage::unDBizeText(record->gameName));
            clip->field("hostedBy")->setText(hostedByText(*record, services_.currentUser()));
            ctx.fixTextFields(clip);
            addCategoryIcon(clip, *record);
            break;
        }
        case SlideKind::CreateGame:
            clip = stage::ClipLibrary::make("CreateGame_gme");
            ctx.fixTextFields(clip);
            break;
    }
    // enterShine finds the clip in its holder by this name, so the two must stay the same.
    clip->setName("slide");
    if (slide.kind == SlideKind::CreateGame) {
        registry.addEL(clip->child("enterGame_btn"), EventType::Click, Handler([this] { createNewGame(); }),
                       "createNewGame");
    } else {
        // Copied out of the slide for the click handler. It is a position in the room's records,
        // not a game id, and openTheGame checks it against the list as it stands at the click.
        const std::size_t index = *slide.record;
        const bool invitation = slide.kind == SlideKind::JoinGame;
        registry.addEL(clip->child("enterGame_btn"), EventType::Click,
                       Handler([this, index, invitation] { openTheGame(index, invitation); }),
                       invitation ? "joinTheGame" : "openTheGame");
        const QString owner = record->ownerName;
        registry.addEL(clip->child("deleteGame_btn"), EventType::Click,
                       Handler([this, slide, owner] { deleteTheGame(slide, owner); }), "deleteTheGame");
    }

    // Where masking is off, the shine and its band are both hidden; an unmasked shine would show
    // in full. slidesAllIn asks the same hook before it starts the sweep.
    const bool masking = core::callHook(services_.useMaskingOn);
    auto shine = clip->child("enterShine");
    auto band = clip->child("gr_mask");
    shine->setVisible(masking);
    band->setVisible(masking);
    if (masking) {
        shine->setCacheAsBitmap(true);
        band->setCacheAsBitmap(true);
        shine->setMask(band);
    }
    return clip;
}

// Lays the faint category icon behind the mask of an open game's slide. A record without a
// category counts as category 0.
void GamePages::addCategoryIcon(const stage::ClipPtr& slide, const GameRecord& record) {
    auto catMask = slide->child("catMask");
    const std::int64_t category = record.category.value_or(0);
    const QString word = maps::categoryWord(category).value_or(QString());
    const std::string className = "Icon_" + word.toStdString();
    // Three things must hold for an icon: the category has a word, the library has a clip for that
    // word, and masking is on. Otherwise the mask clip is hidden too, since it would have nothing
    // to cut.
    if (word.isEmpty() || !stage::ClipLibrary::shared().has(className) ||
        !core::callHook(services_.useMaskingOn)) {
        catMask->setVisible(false);
        return;
    }
    auto icon = stage::ClipLibrary::make(className);
    const IconPlace place = iconPlace(category);
    icon->setRotation(4);
    icon->setAlpha(place.alpha);
    if (place.y) icon->setY(*place.y);
    // The factor is applied to the scale the clip arrives with, so an icon drawn at scale 0.8 ends
    // at 0.6.
    icon->setScaleX(icon->scaleX() * 0.75);
    icon->setScaleY(icon->scaleY() * 0.75);
    icon->setX(50);
    slide->addChildAt(icon, 1);
    icon->setMask(catMask);
}

// Runs once the last slide has arrived. The ids sent to listeners are read after slidesIn, so they
// reflect the records as that call leaves them.
void GamePages::slidesAllIn(std::uint64_t) {
    auto& v = *visit_;
    room_.slidesIn();
    // The counter that walked through the arriving slides is used again for the shine, and must
    // restart from 0.
    v.grSlidersInd = 0;
    std::vector<std::int64_t> ids;
    for (const GameRecord& r : room_.records()) ids.push_back(r.id);
    gamesListed.notify(ids);
    if (core::callHook(services_.useMaskingOn)) startShining(0);
}

void GamePages::startShining(std::optional<std::size_t> index) {
    shiningNow_ = true;
    if (!visit_ || visit_->grSliders.empty()) return;
    const auto count = static_cast<double>(visit_->grSliders.size());
    // Without a given index a holder is picked at random; count - 1 is the bound because holders
    // are numbered from 0.
    enterShine(index ? *index : static_cast<std::size_t>(fws::fwsMath::getRand(random_, count - 1, 0)));
}

// Sweeps the band across one slide, then moves on to the next from the tween's end. With three
// holders, starting at 0, it shines 0, 1 and 2 and stops when the counter reaches 3.
void GamePages::enterShine(std::size_t index) {
    auto& v = *visit_;
    if (index >= v.grSliders.size()) return;
    auto slide = v.grSliders[index]->child("slide");
    auto band = slide->child("gr_mask");
    band->setX(kShineFrom);
    std::weak_ptr<bool> alive = alive_;
    const std::uint64_t visit = v.id;
    stage::tween(band, {{TweenProperty::X, kShineTo}},
                 {.seconds = 1, .ease = stage::Ease::SineOut, .onComplete = [this, alive, visit] {
                      // Lowering shiningNow_ does not halt a sweep under way; it keeps the next
                      // one from starting. setUpGameRoom lowers it for each new visit.
                      if (!alive.lock() || !shiningNow_ || !visit_ || visit_->id != visit) return;
                      if (++visit_->grSlidersInd < visit_->grSliders.size()) enterShine(visit_->grSlidersInd);
                  }});
}

// The setup is cleared before the options page is set up, so that the page does not open on the
// values of an earlier game.
void GamePages::createNewGame() {
    freshSetup();
    shell_.setUpPage(core::PageKey::gameOptionsPage);
}

// An owner goes to the options page with the game's settings loaded; for anyone else the choice is
// passed to the gameChosen listeners. Both ways end in gameOpened. An index past the end of the
// list does nothing.
void GamePages::openTheGame(std::size_t index, bool invitation) {
    if (index >= room_.records().size()) return;
    // Taken as a copy, because the calls below could change the list while its values are still
    // being read.
    const GameRecord record = room_.records()[index];
    if (record.owner) {
        shell_.pages().mapModes().startGame(true);
        // Starts from a blank state so that no setting of a previously opened game survives in a
        // field not filled below.
        state = GameSetupState{};
        state.currentGameName = storage::unDBizeText(record.gameName);
        state.currentGameDesc = storage::unDBizeText(record.description);
        state.currentGameMapDesc = record.mapDescription;
        state.mapBGColor = record.currentBackgroundColor.value_or(1);
        // The fog mode is kept in two places, the play state and this page's own state, and both
        // must be given the same number.
        play_.fog.take({.mode = record.fowType, .radius = record.fowRadius, .allyView = record.allyView});
        state.currentFOW = record.fowType;
        setMapBG();
        state.currentGameMap = record.mapId;
        state.invitedPlayers = record.invitedPlayers;
        play_.selectedGame.choose(record.id);
        play_.open.selectGame(record.id);
        play_.view.openAt({record.mapPanX, record.mapPanY}, static_cast<int>(record.lastZoom));
        setup_.startUpdate(record.id, record.invitedPlayers);
        state.gameOptionsInd = SubPage::InvitePlayers;
        state.showMapSelect = false;
        shell_.setUpPage(core::PageKey::gameOptionsPage);
    } else {
        gameChosen.notify(record, index, invitation);
    }
    gameOpened.notify();
}

void GamePages::deleteTheGame(const Slide& slide, const QString& owner) {
    leaveAsked.notify(slide.id);
    auto& counts = check_.counts();
    // Letter case is ignored, so an owner stored as "Rowan" matches a user signed in as "rowan".
    // The result also chooses the wording of the dialog.
    const bool own = owner.compare(services_.currentUserName(), Qt::CaseInsensitive) == 0;
    if (own || slide.kind == SlideKind::OpenGame)
        --counts.openGameAmt;
    else
        --counts.newInviteAmt;
    const std::int64_t id = slide.id;
    // The time is taken at the press, before the dialog opens, so waiting over the answer does not
    // move the time handed to the leave request.
    const std::int64_t pressedAt = services_.now();
    shell_.dialog("Game Options", own ? kLeaveOwnGameText : kLeaveOthersGameText, {.btnTxt = "Leave Game"},
                  [this, id, pressedAt] { leaveGame(id, pressedAt); });
}

// Runs when the dialog is confirmed. The icon is updated at once, while the change of page waits
// for the service to report that the game was left.
void GamePages::leaveGame(std::int64_t gameId, std::int64_t pressedAt) {
    play_.open.selectGame(gameId);
    play_.selectedGame.left(gameId);
    const auto& counts = check_.counts();
    // With no invitations the badge goes; the icon returns to frame 1 only if no open games remain
    // either. With 0 invitations and 2 open games the badge is hidden and the frame stays.
    if (auto icon = gameRoomIcon(); icon && counts.newInviteAmt == 0) {
        if (auto badge = icon->find("numberOf")) badge->setVisible(false);
        if (counts.openGameAmt == 0) icon->gotoAndStop(1);
    }
    shell_.blockers().hitBlockersOn("leaveGame");
    std::weak_ptr<bool> alive = alive_;
    room_.leave(gameId, pressedAt, [this, alive, gameId](bool left) {
        if (!alive.lock()) return;
        // Lifted before the result is looked at, so the failure message and the rebuilt room are
        // both reached with the blocker down.
        shell_.blockers().hitBlockersOff("leaveGame");
        if (!left) {
            shell_.dialog("Game Room", "The game could not be left just now. Try again in a moment.",
                          {.btnTxt = QString()});
            return;
        }
        play_.open.leaveGame();
        gameLeft.notify(gameId);
        shell_.setUpPage(kRoomPage);
    });
}

}  // namespace vellane::games
