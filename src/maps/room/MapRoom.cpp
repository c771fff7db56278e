/*
 * Draws the board of saved maps and makes a map current when its sheaf is used. setUpMapRoom is
 * the centre: it reads categories and sort, wires the page's lasting buttons once and has
 * buildMapSaveFiles draw the sheaves from baseMSF on. Sorting, chip taps and a deletion made from
 * this page come back to it, while paging only redraws the board. A sheaf leads to the map page,
 * the options page, deletion or hosting. The first three pass the map on through play_.open, so it
 * is made current there before the page or request that needs it.
 */
#include "maps/room/MapRoom.h"

#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "maps/options/MapOptionsPage.h"
#include "maps/share/SharedMapImport.h"
#include "net/RestClient.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/Random.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Database.h"
#include "storage/Text.h"

#include <QJsonObject>

namespace vellane::maps {

using stage::ClipPtr;
using stage::EventType;
using stage::Handler;

namespace {
constexpr double kInactiveAlpha = 0.35;
constexpr double kFade = 8.0 / 48;
constexpr int kMaxGames = 4;

// Which content a page's lasting handlers were put on, so that a set-up run
// again on the same page does not put them on twice.
// A control's own size: that of its hit area, without the glow and shadow
// that its pictures spread beyond it.
double bodyWidth(const ClipPtr& clip, std::string_view hitArea) {
    const auto hit = clip->find(hitArea);
    return hit ? hit->width() : clip->width();
}

// Tells whether the page still needs its handlers, and remembers it if so. The weak pointer
// neither keeps an old page alive nor takes a new page at a reused address for it.
bool firstWiring(std::weak_ptr<stage::Clip>& wired, const ClipPtr& page) {
    if (wired.lock() == page) return false;
    wired = page;
    return true;
}
}  // namespace

// The database must be set: table_ is built from *services_.db, after services_ because members
// are initialised in the order of their declaration.
MapRoom::MapRoom(shell::Shell& shell, core::PlayState& play, MapRoomServices services,
                 MapOpeningServices opening)
    : shell_(shell),
      play_(play),
      services_(std::move(services)),
      table_(*services_.db),
      opening_(shell, play, std::move(opening)),
      options_(std::make_unique<MapOptionsPage>(*this)),
      import_(std::make_unique<SharedMapImport>(*this)) {}

// Pending callbacks hold a weak pointer to alive_. Once the room and its shared pointer are gone,
// lock() gives null and they return before touching the room.
MapRoom::~MapRoom() {
    *alive_ = false;
}

ClipPtr MapRoom::content() const {
    return shell_.pages().getTheContent("map room");
}

void MapRoom::wire(const ClipPtr& target, std::function<void()> action, const char* name) {
    target->setButtonMode(true);
    shell_.context().registry.addEL(target, EventType::Click, Handler(std::move(action)), name);
}

void MapRoom::setUpMapRoom2() {
    options_->setUp();
}

void MapRoom::setUpGetSharedMap() {
    import_->setUp();
}

void MapRoom::requestGivenUp() {
    import_->requestGivenUp();
}

const QString& MapRoom::importCode() const {
    return import_->theCode();
}

void MapRoom::signOut() {
    baseMSF = 0;
    sortRead_ = false;  // the next account lists its maps in its own order
    play_.open.forgetAll();
    mapBGColor_ = 1;
}

void MapRoom::setBackground(std::int64_t stored) {
    mapBGColor_ = backgroundNumber(stored);
    setMapBG();
}

void MapRoom::setMapBG() {
    const QString n = QString::number(mapBGColor_);
    // Background 3 gives "Blank_wsNoVignette_3" on a wide screen and "Blank_pgNoVignette_3"
    // otherwise.
    const QString cls = QStringLiteral("Blank_") + (shell_.context().layout.widescreenAspect ? "ws" : "pg") +
                        "NoVignette_" + n;
    for (const auto key : {core::PageKey::mapActual, core::PageKey::gameActual})
        shell_.pages().pageDict[key].page = cls;
}

// The id stays 0, which loadMap takes as a map with no stored row to look up.
MapRoom::Holder MapRoom::blankHolder() {
    return {.name = shell::pickOne(shell_.context().random, defaultMapNames())};
}

void MapRoom::firstVisitTutorial(const QString& page) {
    auto* tutorials = services_.tutorials;
    if (!tutorials || tutorials->seen(page)) return;
    tutorials->showFirstTime(page);
}

// --- the page ---------------------------------------------------------------

void MapRoom::setUpMapRoom() {
    if (play_.open.gameId() != 0) play_.open.forgetAll();
    shell_.pages().mapModes().startMap();
    opened.notify();
    play_.open.setRole(core::Role::Cartographer);
    shell_.rightBar().leadIconsToRooms();

    // Read on each visit, since a deletion may have emptied a category, and before the push below,
    // which needs the list.
    mapC = table_.categoriesWithMaps();
    if (!sortRead_) {
        mapSort = table_.storedSort();
        sortRead_ = true;
    }
    if (mapRoomFirstTime) {
        // The flag is still true during this push, which keeps populateLiveMapCategories from
        // calling back into this method; once it is cleared, later pushes redraw the room.
        populateLiveMapCategories({.kind = ChipPush::Kind::All});
        mapRoomFirstTime = false;
    }
    auto page = content();
    const bool first = firstWiring(wiredRoom_, page);
    if (first) {
        for (MapSort sort : {MapSort::Chrono, MapSort::Alpha})
            wire(
                page->child(("sort_" + sortText(sort)).toStdString()),
                [this, sort] {
                    if (sort != mapSort) clickSort(sort);  // the active order's button does nothing
                },
                "clickSort");
        auto newMap = page->child("createNewMap_btn");
        // The name is drawn at the click, so each press may bring another default name; a blank
        // sheaf keeps the one drawn when its board was built.
        wire(
            newMap->child("hit")->child("hit"), [this] { loadMap(blankHolder()); }, "loadMap");
        wire(
            page->child("getSharedMap_btn"), [this] { shell_.setUpPage(core::PageKey::getSharedMap); },
            "getSharedMap");
        auto header = page->child("pgID");
        wire(
            header->child("pgFwd"),
            [this] {
                // Checked here as well because turning the button mode off does not remove the
                // listener. With 14 maps at 6 a page, 0 moves to 6 and 6 to 12, and at 12 the
                // press does nothing.
                if (!boardPage(baseMSF, static_cast<int>(mapList.size()), mfpp).canGoForward) return;
                baseMSF += mfpp;
                buildMapSaveFiles(baseMSF);
            },
            "msf_fwd");
        wire(
            header->child("pgBck"),
            [this] {
                if (baseMSF <= 0) return;
                baseMSF = std::max(0, baseMSF - mfpp);
                buildMapSaveFiles(baseMSF);
            },
            "msf_bck");
        for (int n = 0; n < kCategoryCount; ++n)
            wire(
                page->child("mapCategories")->child("category_" + std::to_string(n)),
                [this, n] {
                    // Another selection is another list, so the board starts at its first page.
                    // From all, a tap on chip 3 leaves only 3, and a tap on 5 then adds 5.
                    baseMSF = 0;
                    populateLiveMapCategories(chipTap(liveMapCategories, n));
                },
                "clickMapFileCategory");
    }
    showSortButtons(page);
    page->child("createNewMap_btn")->setAlpha(1);
    page->child("getSharedMap_btn")->setAlpha(1);
    buildMapSaveFiles(baseMSF);
    showChips(page);
    firstVisitTutorial("map room");
}

void MapRoom::showSortButtons(const ClipPtr& page) {
    for (MapSort sort : {MapSort::Chrono, MapSort::Alpha}) {
        auto button = page->child(("sort_" + sortText(sort)).toStdString());
        const bool active = sort == mapSort;
        button->setAlpha(active ? 1 : 1.25 * kInactiveAlpha);
        button->setButtonMode(!active);
    }
}

void MapRoom::clickSort(MapSort sort) {
    baseMSF = 0;
    mapSort = sort;
    sortChosen.notify(sortText(sort));
    // Draws the room before the sort is stored; sortRead_ is already true by now, so the old
    // stored sort is not read back over the new one.
    setUpMapRoom();
    // Kept on the device whatever the service answers, and also when no
    // answer ever comes: a connection that is down leaves the request to be
    // resent from the bar and calls neither callback.
    const std::int64_t now = services_.now();
    table_.storeSort(sort, now);
    services_.rest->restAPI({.method = net::Put,
                             .page = "accounts/" + QString::number(services_.currentUser()),
                             .success = [](const net::RestReply&) {},
                             .body = QJsonObject{{"mapSort", sortText(sort)}},
                             .fail = [](const net::RestFailure&) {},
                             .loadingOverlay = false,
                             .tag = "clickSort"});
}

void MapRoom::showChips(const ClipPtr& page) {
    auto row = page->child("mapCategories");
    const int present = static_cast<int>(mapC.size());
    int k = 0;
    for (int n = 0; n < kCategoryCount; ++n) {
        auto chip = row->child("category_" + std::to_string(n));
        const bool live = liveMapCategories.count(n) > 0;
        // Category 8 stays at 0.35 whether live or not; another chip gets 0.75 when its maps are
        // listed and 0.231 when not.
        chip->setAlpha(n == 8 ? kInactiveAlpha : live ? 0.75 : 0.66 * kInactiveAlpha);
        const bool has = std::find(mapC.begin(), mapC.end(), n) != mapC.end();
        chip->setVisible(has);
        if (!has) continue;
        const double w = bodyWidth(chip, "hit");
        // Centres the row on 0, with k counting only the visible chips. Three chips 40 wide get x
        // = -60, -20 and 20, one width apart.
        chip->setX(k * w - w / 2 - (present - 1) / 2.0 * w);
        ++k;
    }
}

void MapRoom::populateLiveMapCategories(ChipPush push) {
    liveMapCategories = pushCategories(std::move(liveMapCategories), push, mapC);
    if (!mapRoomFirstTime) setUpMapRoom();
}

// --- the board ----------------------------------------------------------------

void MapRoom::buildMapSaveFiles(int first) {
    shell_.blockers().hitBlockersOn("buildMapSaveFiles");
    const bool wide = shell_.context().layout.widescreenAspect;
    mfpp = wide ? 12 : 6;
    auto page = content();
    auto board = stage::ClipLibrary::make(wide ? "MapFiles_ws" : "MapFiles");
    board->setName("mapFiles");
    // Looked up before the new board joins the page, since both carry the same name.
    auto old = page->child("mapFiles");

    const auto maps = table_.listMaps(liveMapCategories, mapSort);
    mapList.clear();
    for (const auto& m : maps) mapList << m.name;
    const BoardPage shown = boardPage(first, static_cast<int>(maps.size()), mfpp);
    // Keeps the index as corrected: if a deletion leaves 12 maps while the board stood at 12 with
    // 6 a page, it becomes 6.
    baseMSF = shown.first;

    auto header = page->child("pgID");
    QString headerText = boardHeader(shown);
    shell_.context().formatTxt(header->child("idLine")->field("txt"), &headerText);
    header->child("fwdArrow")->setAlpha(shown.canGoForward ? 1 : kInactiveAlpha);
    header->child("pgFwd")->setButtonMode(shown.canGoForward);
    header->child("bckArrow")->setAlpha(shown.canGoBack ? 1 : kInactiveAlpha);
    header->child("pgBck")->setButtonMode(shown.canGoBack);

    const int holders = wide ? 12 : 6;
    for (int h = 0; h < holders; ++h) {
        auto holderClip = board->child("msh_" + std::to_string(h));
        // With 14 maps and a first index of 12 at 6 a page, holders 0 and 1 get maps 12 and 13,
        // and holders 2 to 5 become blank sheaves.
        const int i = shown.first + h;
        if (i < shown.last) {
            const auto& m = maps[static_cast<std::size_t>(i)];
            fillSheaf(holderClip, {.name = m.name,
                                   .category = categoryWord(m.category).value_or("generic"),
                                   .id = m.id,
                                   .background = m.background});
        } else {
            // A blank sheaf starts a new map under a name of its own.
            const Holder blank = blankHolder();
            wire(
                holderClip->child("msf_none")->child("loadMapBtn"), [this, blank] { loadMap(blank); },
                "loadMap");
        }
    }

    board->setAlpha(0);
    page->addChild(board);
    stage::tween(board, {{stage::TweenProperty::Alpha, 1}}, {.seconds = kFade, .ease = stage::Ease::SineIn});
    // The old board stays captured until its fade ends; only then is it removed and the blockers
    // lifted, and neither happens here if the room is gone by then.
    stage::tween(old, {{stage::TweenProperty::Alpha, 0}},
                 {.seconds = kFade,
                  .ease = stage::Ease::SineIn,
                  .onComplete = [this, old, alive = std::weak_ptr<bool>(alive_)] {
                      if (!alive.lock()) return;
                      shell_.context().registry.killChild(old);
                      shell_.blockers().hitBlockersOff("buildMapSaveFiles");
                  }});
}

void MapRoom::fillSheaf(const ClipPtr& holderClip, const Holder& holder) {
    holderClip->setAlpha(1);
    holderClip->removeChildAt(0);
    auto sheaf = stage::ClipLibrary::make("MapSaveFile");
    sheaf->setX(-bodyWidth(sheaf, "loadMapBtn") / 2);
    holderClip->addChild(sheaf);
    shell_.context().fixTextFields(sheaf);
    auto name = sheaf->field("txt");
    name->setText(holder.name);
    // A name taller than 35 moves up by a quarter of its height, so a height of 48 raises it by
    // 12.
    if (name->textHeight() > 35) name->setY(name->y() - name->textHeight() / 4);
    sheaf->removeChildAt(0);
    sheaf->addChildAt(stage::ClipLibrary::make(("MSF_" + holder.category).toStdString()), 0);

    wire(
        sheaf->child("loadMapBtn"), [this, holder] { loadMapActual(holder); }, "loadMapActual");
    wire(
        sheaf->child("deleteMap"), [this, holder] { deleteMSF(holder); }, "deleteMSF");
    wire(
        sheaf->child("optionsMap"), [this, holder] { loadMap(holder); }, "loadMap");
    sheaf->child("downloadMap")->setVisible(true);
    sheaf->child("downloadMapVisual")->setVisible(true);
    wire(
        sheaf->child("downloadMap"),
        [this, holder] {
            // Set before loadMap, which already sets up the options page; this flag is the only
            // difference from the options button.
            exportFirst = true;
            loadMap(holder);
        },
        "downloadMSF");
    sheaf->child("hostGame")->setVisible(true);
    sheaf->child("hostGameMapVisual")->setVisible(true);
    wire(
        sheaf->child("hostGame"), [this, holder] { hostGameOn(holder); }, "hostGame");
}

// --- making a map current -----------------------------------------------------

void MapRoom::loadMapActual(const Holder& holder) {
    play_.open.chooseMap(holder.id, holder.name);
    current.category = holder.category;
    setBackground(holder.background);
    // The stored pan and zoom bring the map back as it was left; a map with no row opens at the
    // default position and zoom 1.
    const auto row = table_.row(holder.id);
    if (row)
        play_.view.openAt({row->mapPanX, row->mapPanY}, static_cast<int>(row->lastZoom));
    else
        play_.view.openAt({}, 1);
    play_.open.setUse(net::MapUse::Map);
    // Comes last: the sync reads the current map's id, and the preload after it uses the view
    // opened above.
    opening_.syncMapData();
}

void MapRoom::loadMap(const Holder& holder) {
    if (!play_.view.zooming()) mapChosen.notify();
    play_.open.chooseMap(holder.id, holder.name);
    current.category = holder.category;
    setBackground(holder.background);
    const auto row = holder.id ? table_.row(holder.id) : std::nullopt;
    current.description = row ? storage::unDBizeText(row->mapDescription) : QString();
    // Copied once the current fields are filled and before the page is set up, so the options page
    // finds the values it opened with.
    current.unchangedName = play_.open.mapName();
    current.unchangedCategory = current.category;
    current.unchangedId = play_.open.mapId();
    current.unchangedDesc = current.description;
    current.unchangedBackground = mapBGColor_;
    shell_.setUpPage(core::PageKey::mapRoom2);
}

// --- deleting and hosting -----------------------------------------------------

void MapRoom::deleteMSF(const Holder& holder) {
    // deleteTheMap takes its id from play_.open, so the map has to be current before the question
    // is answered.
    play_.open.makeMapCurrent(holder.id);
    shell_.dialog(
        "The Map Room",
        "Do you truly want to delete this map? It is a simple matter. The tiniest spark of flame can "
        "destroy even a torrent of creativity.",
        {.btnTxt = "Delete the Map"}, [this] { deleteTheMap(); });
}

void MapRoom::deleteTheMap() {
    // The id is kept before the current map is cleared, because both the request and its reply
    // need it.
    const std::int64_t id = play_.open.mapId();
    play_.open.makeMapCurrent(0);
    services_.rest->restAPI(
        {.method = net::Delete,
         .page = "accounts/" + QString::number(services_.currentUser()) + "/maps/" + QString::number(id),
         .success =
             [this, id, alive = std::weak_ptr<bool>(alive_)](const net::RestReply& reply) {
                 // On a status of 400 or more the local row stays, so the map disappears here only
                 // once the service has accepted the deletion.
                 if (!alive.lock() || reply.status >= 400) return;
                 const auto answer = net::parseJSON(reply);
                 // A missing lastModified reads as 0, and the device's own time then takes its
                 // place.
                 const std::int64_t when = answer.front().toObject().value("lastModified").toInteger();
                 table_.deleteMap(id, when > 0 ? when : services_.now());
                 // The user may have changed pages before the reply came; the board is redrawn
                 // only if it is showing, and otherwise the app goes back a page.
                 if (shell_.pages().currentPg() == core::PageKey::mapRoom) {
                     shell_.overlay().removeCancelOverlay();
                     setUpMapRoom();
                 } else {
                     shell_.appGoBack();
                 }
             },
         .withResponse = true,
         .tag = "deleteTheMap"});
}

void MapRoom::hostGameOn(const Holder& holder) {
    const auto games = services_.db->callDB(storage::Db::User, "games", "count(*) [n]");
    const auto count = games.empty() ? 0 : games.front()["n"].toInt();
    // Three stored games still allow a fourth; with four, the notice is shown instead, or the game
    // room when no hook is set.
    if (count < kMaxGames) {
        if (services_.hostGame) return services_.hostGame(holder.id);
        return shell_.setUpPage(core::PageKey::gameOptionsPage);
    }
    if (services_.tooManyGames) return services_.tooManyGames();
    shell_.setUpPage(core::PageKey::gameRoom);
}

}  // namespace vellane::maps
