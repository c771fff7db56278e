// The game options page: its frame, the carousel of its four sheets, the
// name box, the description sheet and Enter, which creates or updates the
// game and hands it to the download.

#include "games/room/GamePages.h"

#include "FWS/Random.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Tween.h"
#include "shell/InputBox.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Text.h"

namespace vellane::games {

using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {

// Builds the frame of the options page and swaps its sheets inside a holder named "subPage". The
// state object carries the choices from sheet to sheet, since each sheet is built anew when it is
// shown and reads its contents from there. A carousel step changes the sheet index and calls
// setSPage, which adds the new sheet on top, sets it up and fades the old one out. Enter gathers
// the state, the name box and the fog settings into one body for the setup object, and gameEntered
// then prepares play and announces the game.
constexpr double kInactiveAlpha = 0.35;
constexpr double kPlaceholderAlpha = 0.45;
constexpr double kSubPageY = 150;

// Gives the library name of each sheet's clip. runSubPageSetUp has a matching switch, so a new
// sheet needs a case in both.
const char* subPageClass(SubPage page) {
    switch (page) {
        case SubPage::ChooseMap:
            return "ChooseAMap_pg";
        case SubPage::FogOfWar:
            return "FogOfWar_pg";
        case SubPage::InvitePlayers:
            return "InvitePlayers_pg";
        case SubPage::Description:
            return "GameDescription_pg";
    }
    return "";
}

// Returns a reference into the list, so the result must be copied before a temporary list dies;
// the callers do so by assigning or setting it in the same expression. The list must not be empty.
const QString& pickFrom(fws::RandomSource& random, const QStringList& list) {
    return list.at(fws::pickIndex(random, static_cast<int>(list.size())));
}

}  // namespace

// Replaces the whole state, so anything meant for the new game has to be set after this call, as
// hostGame does.
void GamePages::freshSetup() {
    state = GameSetupState{};
    play_.fog.take(kNewGameFog);
    setup_.startCreate();
}

void GamePages::hostGame(std::int64_t mapId, std::int64_t backgroundColor) {
    const auto games = services_.db.callDB(storage::Db::User, "games", "id");
    // A count equal to the limit already refuses a further game: the user is sent to the game room
    // with the popup flag raised, and the current setup is left untouched.
    if (games.size() >= kMaxSlides) {
        totalpopup = true;
        shell_.setUpPage(core::PageKey::gameRoom);
        return;
    }
    freshSetup();
    state.currentGameMap = mapId;
    // A background colour of 0 becomes 1, the same value a map card starts with. It must be in the
    // state before setMapBG reads it.
    state.mapBGColor = backgroundColor == 0 ? 1 : backgroundColor;
    setMapBG();
    state.currentGameName = pickFrom(random_, defaultGameNames());
    shell_.setUpPage(core::PageKey::gameOptionsPage);
}

void GamePages::setUpGameOptions() {
    auto page = shell_.pages().getTheContent("gameOptions");
    // Keeps the invitations as they were when the page opened, so that Enter can hand the setup
    // object that earlier list next to the edited one.
    state.alreadyInvited = state.invitedPlayers;
    setup_.setAlreadyInvited(state.alreadyInvited);
    shell_.rightBar().leadToRoom(net::MapUse::Map);
    for (const char* hidden : {"enterBP", "arrowsBlock"}) page->child(hidden)->setVisible(false);
    page->field("mapChosen_txt")->setVisible(false);
    shiningNow_ = false;
    checkGameEnter();
    shell_.context().registry.addEL(page->child("back_btn"), EventType::Click,
                                    Handler([this] { shell_.appGoBack(); }), "appGoBack");
    shell_.context().registry.addEL(page->child("enter_btn"), EventType::Click,
                                    Handler([this] { clickEnter(); }), "enterGameFunction");
    setUpNameBox(page);
    page->child("pgID")->child("idLine")->field("txt")->setText(subPageTitle(state.gameOptionsInd));

    // subPage and setSPage find the holder by this name.
    auto holder = stage::Clip::make("subPage");
    holder->setY(kSubPageY);
    page->addChild(holder);
    // The link of the map choice lies over the sheet, where a tap finds it.
    page->setChildIndex(*page->field("mapChosen_txt"), page->numChildren() - 1);
    auto sheet = stage::ClipLibrary::make(subPageClass(state.gameOptionsInd));
    shell_.context().fixTextFields(sheet);
    // The sheet must be in the holder before its set-up runs, because the set-up finds it through
    // subPage.
    holder->addChild(sheet);
    // Must be set before the set-up below, so that the map choice opens on the page of a map
    // chosen earlier.
    state.firstTimeInMapOptionsMap = true;
    runSubPageSetUp();
    wireCarousel(page);
    if (services_.tutorials) services_.tutorials->showFirstTime("game options");
}

void GamePages::setUpNameBox(const stage::ClipPtr& page) {
    auto box = page->child("gameName");
    if (state.currentGameName.isEmpty()) state.currentGameName = pickFrom(random_, defaultGameNames());
    // A default name is shown dimmed as a placeholder; a name of the user's own goes in as plain
    // text at full strength.
    if (isDefaultGameName(state.currentGameName)) {
        shell::setTextField(shell_.context().registry, box, state.currentGameName, kPlaceholderAlpha);
    } else {
        auto field = box->field("txt");
        field->setText(state.currentGameName);
        field->setAlpha(1);
    }
}

// These listeners sit on the page's header and not on a sheet, so they are wired once for the page
// and outlast each change of sheet.
void GamePages::wireCarousel(const stage::ClipPtr& page) {
    auto header = page->child("pgID");
    auto& registry = shell_.context().registry;
    for (const auto& [hit, light, step] :
         {std::tuple{"pgBck", "overLeft", -1}, std::tuple{"pgFwd", "overRight", 1}}) {
        auto area = header->child(hit);
        std::weak_ptr<stage::Clip> glow = header->child("sectionPicker")->child(light);
        auto show = [glow](double alpha) {
            if (auto g = glow.lock()) g->setAlpha(alpha);
        };
        registry.addEL(area, EventType::MouseOver, Handler([show] { show(1); }), "carouselOver");
        registry.addEL(area, EventType::MouseOut, Handler([show] { show(0); }), "carouselOut");
        registry.addEL(area, EventType::MouseUp, Handler([show] { show(0); }), "carouselUp");
        const int by = step;
        registry.addEL(area, EventType::Click, Handler([this, by] { moveCarousel(by); }), "clickCarousel");
    }
}

void GamePages::moveCarousel(int step) {
    state.gameOptionsInd = stepCarousel(state.gameOptionsInd, step, state.showMapSelect);
    setSPage();
    // Cleared only after setSPage, whose set-up still needs the flag to find the chosen map's
    // page. Later visits then keep the page the user left.
    if (state.gameOptionsInd == SubPage::ChooseMap) state.firstTimeInMapOptionsMap = false;
}

// While two sheets cross-fade, the newest is the last child, and that is the one returned. The
// result is null when there is no page, no holder or no sheet in it, so callers that run late,
// such as after a reply, must check it.
stage::ClipPtr GamePages::subPage() const {
    auto page = shell_.pages().getTheContent("subPage");
    auto holder = page ? std::dynamic_pointer_cast<stage::Clip>(page->find("subPage")) : nullptr;
    if (!holder || holder->numChildren() == 0) return nullptr;
    return std::dynamic_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1));
}

void GamePages::setSPage() {
    auto page = shell_.pages().getTheContent("setSPage");
    auto holder = page->child("subPage");
    // Input is blocked until the fade ends, so taps cannot reach a sheet that is on its way out.
    shell_.blockers().hitBlockersOn("setSPage");
    page->child("pgID")->child("idLine")->field("txt")->setText(subPageTitle(state.gameOptionsInd));
    auto old = holder->numChildren() > 0 ? holder->childAt(0) : nullptr;
    auto sheet = stage::ClipLibrary::make(subPageClass(state.gameOptionsInd));
    shell_.context().fixTextFields(sheet);
    holder->addChild(sheet);
    runSubPageSetUp();
    sheet->setAlpha(0);
    const double seconds = shell::Pages::pageFadeInTime / 48;
    stage::tween(sheet, {{TweenProperty::Alpha, 1}}, {.seconds = seconds, .ease = stage::Ease::SineIn});
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<stage::Clip> weakHolder = holder;
    auto done = [this, alive, weakHolder, old] {
        if (!alive.lock()) return;
        shell_.blockers().hitBlockersOff("setSPage");
        auto h = weakHolder.lock();
        if (!h) return;
        // Calls can overlap when a reply redraws the sheet in mid-fade. With A, B and C in the
        // holder, the first to finish removes A, then B, and leaves C; the second finds A without
        // this parent and only one child left, so it removes nothing.
        if (old && old->parentPtr() == h) shell_.context().registry.killChild(old);
        while (h->numChildren() > 1) shell_.context().registry.killChild(h->childAt(0));
    };
    // An empty holder has nothing to fade out, so the clean-up that lifts the block runs at once.
    if (old)
        stage::tween(old, {{TweenProperty::Alpha, 0}},
                     {.seconds = seconds, .ease = stage::Ease::SineIn, .onComplete = done});
    else
        done();
}

void GamePages::runSubPageSetUp() {
    switch (state.gameOptionsInd) {
        case SubPage::ChooseMap:
            return setUpChooseAMap();
        case SubPage::FogOfWar:
            return setUpFogOfWar();
        case SubPage::InvitePlayers:
            return setUpInvitePlayers();
        case SubPage::Description:
            return setUpGameDescription();
    }
}

// Called from several places whenever the choice of map may have changed, and does nothing if the
// page shown has no Enter button.
void GamePages::checkGameEnter() {
    auto page = shell_.pages().getTheContent("checkGameEnter");
    if (!page || !page->find("enter_btn")) return;
    const bool on = enterEnabled(state.currentGameMap);
    page->child("enter_btn")->setAlpha(on ? 1 : kInactiveAlpha);
    page->child("enterDim")->setVisible(!on);
}

void GamePages::clickEnter() {
    // The button keeps its listener even while dimmed, so the condition is tested again here.
    if (!enterEnabled(state.currentGameMap)) return;
    const bool creating = setup_.mode() == GameSetup::Mode::Create;
    setGamePageBackground();
    if (creating) {
        play_.open.setUse(net::MapUse::Game);
        // The name lives only in its box until now; gameEntered later reads it from the state to
        // describe the game.
        state.currentGameName = body().gameName;
    }
    setup_.setAlreadyInvited(state.alreadyInvited);
    setup_.enter(body());
}

// The name is read from the box, the rest from the state and the fog settings, so the page must
// still be showing. Without a map the id is 0, which clickEnter keeps out by testing enterEnabled
// first.
GameSetupBody GamePages::body() const {
    auto page = shell_.pages().getTheContent("gameBody");
    return {.gameName = shell::boxText(page->child("gameName")),
            .mapId = state.currentGameMap.value_or(0),
            .gameDesc = state.currentGameDesc,
            .invitedPlayers = state.invitedPlayers,
            .backgroundColor = state.mapBGColor,
            .fog = play_.fog.settings()};
}

void GamePages::setGamePageBackground() {
    shell_.pages().pageDict[core::PageKey::gameActual].page = gamePageBackground(
        shell_.context().layout.widescreenAspect, play_.fog.settings().mode, state.mapBGColor);
}

// The map page's background is worked out with fog mode 0, the game page's with the mode in force.
// Both depend on the colour, so both are renewed.
void GamePages::setMapBG() {
    const bool wide = shell_.context().layout.widescreenAspect;
    shell_.pages().pageDict[core::PageKey::mapActual].page = gamePageBackground(wide, 0, state.mapBGColor);
    setGamePageBackground();
}

// Chooses and describes the game and places its view before notifying, so that listeners find the
// state complete. For a created game, gameCreated goes out before gameReady.
void GamePages::gameEntered(const EnteredGame& game) {
    if (game.created) shell_.pages().mapModes().startGame(true);
    // The bars over the game's map are titled with its name.
    play_.selectedGame.choose(game.gameId);
    play_.open.hostGame(game.gameId, game.mapId);
    play_.open.describeGame(state.currentGameName, services_.currentUser());
    play_.view.openAt({game.mapPanX, game.mapPanY}, static_cast<int>(game.lastZoom));
    if (game.created) gameCreated.notify();
    shell_.rightBar().leadBackInto(net::MapUse::Game);
    gameReady.notify(game);
}

void GamePages::setUpGameDescription() {
    state.goSubPage = QStringLiteral("gameDescription");
    auto box = subPage()->child("desc");
    auto field = box->field("txt");
    // The default is stored in the state and not just shown, so it is sent with the game unless
    // the user replaces it.
    if (state.currentGameDesc.isEmpty()) state.currentGameDesc = pickFrom(random_, defaultGameDescriptions());
    // A placeholder is recognised by its text alone, so typing exactly the wording of a default
    // makes it count as one.
    const bool placeholder = isDefaultGameDescription(state.currentGameDesc);
    field->setText(state.currentGameDesc);
    field->setAlpha(placeholder ? kPlaceholderAlpha : 1);
    auto& registry = shell_.context().registry;
    std::weak_ptr<stage::TextField> weak = field;
    // A default shows dimmed and goes when the box is entered; the text may hold line breaks.
    registry.addEL(field, EventType::FocusIn, Handler([weak] {
                       auto f = weak.lock();
                       if (!f) return;
                       if (isDefaultGameDescription(f->text())) f->setText({});
                       f->setAlpha(1);
                   }),
                   "gameDescFocusIn");
    registry.addEL(field, EventType::FocusOut, Handler([this, weak] {
                       auto f = weak.lock();
                       if (!f) return;
                       // A box left empty gets a new random default, dimmed again. The state then
                       // takes whatever the box holds, so after a visit it is not left empty.
                       if (f->text().isEmpty()) {
                           f->setText(pickFrom(random_, defaultGameDescriptions()));
                           f->setAlpha(kPlaceholderAlpha);
                       }
                       state.currentGameDesc = f->text();
                   }),
                   "gameDescFocusOut");
    shell_.context().formatTxt(field);
}

}  // namespace vellane::games
