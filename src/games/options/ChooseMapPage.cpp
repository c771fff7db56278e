// The map choice of a new game: the user's maps as cards, six to a page, in
// the user's order; picking one takes over its description and colour.

#include "games/room/GamePages.h"

#include "core/events/ListenerRegistry.h"
#include "games/options/SheetWiring.h"
#include "maps/room/MapLibraryRules.h"
#include "platform/stage/ClipLibrary.h"
#include "shell/Shell.h"
#include "storage/Text.h"

namespace vellane::games {

using stage::EventType;
using stage::Handler;
using storage::Db;
using storage::Value;

namespace {

// Fills the map choice sheet from the user's database and turns a tap on a card into the new
// game's map. The stored sort decides the order of the maps, the page index in the shared state
// decides which of them fill the card holders, and each filled holder keeps a copy of its map for
// the click to read. Paging and switching the sort both end in setSPage, which builds a new sheet
// and runs the set-up again, so state must be written before that call. With no maps, the page
// shows a link to the map room instead.
constexpr double kInactiveAlpha = 0.35;
constexpr double kCardWidth = 120;      // a card's place in the six-card grid
constexpr double kCardNameSize = 14;    // its name, as shown
constexpr double kCardNameDepth = 104;  // its name's box, in the card's units: down to the card's foot

// What a card holder carries of its map.
struct CardMap {
    std::int64_t id = 0;
    QString mapName;
    std::int64_t category = 0;
    QString mapDescription;
    std::int64_t mapBGColor = 1;
};

// Reads the rows in database order, lets sortedMaps order a reduced list of ids and names, then
// brings back the full records by id. The lookup dereferences its result directly, so it relies on
// sortedMaps returning only ids it was given.
std::vector<CardMap> readMaps(storage::Database& db, MapSort sort) {
    std::vector<CardMap> maps;
    for (const auto& row :
         db.callDB(Db::User, "maps", "id, mapName, category, mapDescription, backgroundColor"))
        maps.push_back({.id = row["id"].toInt(),
                        .mapName = storage::unDBizeText(row["mapName"].toText()),
                        .category = row["category"].toInt(),
                        .mapDescription = storage::unDBizeText(row["mapDescription"].toText()),
                        .mapBGColor = row["backgroundColor"].toInt()});
    std::vector<MapCard> cards;
    for (const CardMap& m : maps) cards.push_back({m.id, m.mapName});
    std::vector<CardMap> ordered;
    for (const MapCard& c : sortedMaps(cards, sort))
        ordered.push_back(
            *std::find_if(maps.begin(), maps.end(), [&](const CardMap& m) { return m.id == c.id; }));
    return ordered;
}

// Without a userData row, the default is written as well as returned, so that switchMapSort later
// has a row to update.
MapSort storedSort(storage::Database& db, std::int64_t now) {
    const auto rows = db.callDB(Db::User, "userData", "mapSort", {"LIMIT 1", {}});
    if (!rows.empty()) return mapSortFrom(rows.front()["mapSort"].toText());
    db.insertDB(Db::User, now, "userData", {"mapSort"}, {Value(QStringLiteral("chrono"))});
    return MapSort::Chrono;
}

// The map room's card, its category's art at the bottom, without its
// actions, shrunk to the holder's place and centred on it.
stage::ClipPtr mapCard(const CardMap& map) {
    auto card = stage::ClipLibrary::make("MapSaveFile");
    card->setName("card");
    // The clip's lowest child makes way for the category's art, which goes in at index 0 and so
    // stays behind the name and everything else on the card. A category without a word takes the
    // generic art.
    card->removeChildAt(0);
    const QString category = maps::categoryWord(map.category).value_or(QStringLiteral("generic"));
    card->addChildAt(stage::ClipLibrary::make(("MSF_" + category).toStdString()), 0);
    for (const char* action :
         {"optionsMap", "deleteMap", "downloadMap", "downloadMapVisual", "hostGame", "hostGameMapVisual"})
        card->child(action)->setVisible(false);
    const QRectF art = card->localBounds();
    // The art's width sets the scale: art 480 wide gives 120 / 480 = 0.25. If its left edge is at
    // 0, x becomes -(0 + 240) * 0.25 = -60, and the card runs from -60 to 60 about the holder's
    // origin.
    const double scale = kCardWidth / art.width();
    card->setScale(scale);
    card->setX(-(art.left() + art.width() / 2) * scale);
    // The name keeps a readable size however far the card is shrunk, and
    // takes the room of the hidden actions below it.
    auto name = card->field("txt");
    auto format = name->format();
    // The type is scaled along with the card, so the size is divided by the scale first: at 0.25
    // it is set to 56 and shows as 14.
    format.size = kCardNameSize / scale;
    name->setFormat(format);
    name->setBoxSize(name->boxWidth(), kCardNameDepth);
    return card;
}

// A name too long for its box at that size is set smaller until it stands whole.
void fitCardName(stage::TextField& name) {
    auto format = name.format();
    while (format.size > 1 && (name.textHeight() > name.boxHeight() || name.textWidth() > name.boxWidth())) {
        format.size -= 1;
        name.setFormat(format);
    }
}

}  // namespace

// Shared by the map choice and the invitations. An inactive arrow is dimmed and gets no listener,
// so step runs only towards a page that mapPage or invitePage reported as reachable. The listener
// holds its own copy of step, because the reference passed in may be gone by the time of the
// click.
void GamePages::wirePageArrows(const stage::ClipPtr& sheet, bool backActive, bool forwardActive,
                               const std::function<void(int)>& step, const char* name) {
    auto& registry = shell_.context().registry;
    auto header = sheet->child("pgID");
    for (const auto& [hit, art, active, by] : {std::tuple{"pgBck", "bckArrow", backActive, -1},
                                               std::tuple{"pgFwd", "fwdArrow", forwardActive, 1}}) {
        header->child(art)->setAlpha(active ? 1 : kInactiveAlpha);
        if (!active) continue;
        const int s = by;
        wireOn(
            registry, sheet, header->child(hit), EventType::Click, [step, s] { step(s); }, name);
    }
}

void GamePages::setUpChooseAMap() {
    state.goSubPage = QStringLiteral("chooseMap");
    auto sheet = subPage();
    auto files = sheet->child("mapFiles");
    const MapSort sort = storedSort(services_.db, services_.now());
    const bool chrono = sort == MapSort::Chrono;
    auto& registry = shell_.context().registry;
    // Only the sort not in force gets a listener; the one in force is lit and does nothing when
    // tapped.
    auto other = files->child(chrono ? "sort_alpha" : "sort_chrono");
    files->child(chrono ? "sort_chrono" : "sort_alpha")->setAlpha(1);
    other->setAlpha(kInactiveAlpha);
    const QString to = mapSortName(chrono ? MapSort::Alpha : MapSort::Chrono);
    registry.addEL(other, EventType::Click, Handler([this, to] { switchMapSort(to); }), "switchMapSort");

    const auto maps = readMaps(services_.db, sort);
    if (maps.empty()) return noMaps(sheet);
    auto page = shell_.pages().getTheContent("chooseMap");
    if (state.currentGameMap) {
        // A map chosen earlier may have been deleted since, so it is looked up again. When it is
        // found, the link text is hidden, and on a first visit the page index moves to the page
        // that holds it.
        const auto at = std::find_if(maps.begin(), maps.end(),
                                     [&](const CardMap& m) { return m.id == *state.currentGameMap; });
        if (at != maps.end()) {
            page->field("mapChosen_txt")->setVisible(false);
            if (state.firstTimeInMapOptionsMap)
                state.gameMapsInd = pageOfMap(static_cast<int>(at - maps.begin()));
            checkGameEnter();
        }
    }

    const MapPage shown = mapPage(static_cast<int>(maps.size()), state.gameMapsInd);
    auto header = sheet->child("pgID");
    header->child("idLine")->field("txt")->setText(shown.header);
    wirePageArrows(
        sheet, shown.backActive, shown.forwardActive,
        [this](int step) {
            // Cleared before setSPage, because the set-up that runs inside it would otherwise jump
            // back to the chosen map's page and undo the step.
            state.firstTimeInMapOptionsMap = false;
            state.gameMapsInd += step;
            setSPage();
        },
        "pageMaps");

    for (int k = 0; k < shown.count; ++k) {
        const CardMap& map = maps[static_cast<std::size_t>(shown.first + k)];
        auto holder = files->child("msh_" + std::to_string(k));
        // The list of maps ends with this method, so the holder keeps its own copy for pickMap and
        // dimCards.
        holder->data<CardMap>() = map;
        auto card = mapCard(map);
        // The name goes in after mapCard has set its type size and before fitCardName, which has
        // to measure the real text.
        shell_.context().formatTxt(card->field("txt"), &map.mapName);
        fitCardName(*card->field("txt"));
        if (auto placeholder = holder->find("placeholder")) registry.killChild(placeholder);
        holder->addChild(card);
        // The listener holds the holder weakly, so that it does not keep a removed sheet's holder
        // alive.
        std::weak_ptr<stage::Clip> weak = holder;
        registry.addEL(holder, EventType::Click, Handler([this, weak] {
                           if (auto h = weak.lock()) pickMap(h);
                       }),
                       "pickMap");
    }
    dimCards(sheet);
}

// With no map chosen, all holders are fully lit. Once there is a choice, a holder with another map
// or with none is dimmed, so a page without the chosen map is dim throughout.
void GamePages::dimCards(const stage::ClipPtr& sheet) {
    auto files = sheet->child("mapFiles");
    for (int k = 0; k < kMapsPerPage; ++k) {
        auto holder = files->child("msh_" + std::to_string(k));
        const auto* map = holder->findData<CardMap>();
        const bool chosen = !state.currentGameMap || (map && map->id == *state.currentGameMap);
        holder->setAlpha(chosen ? 1 : kInactiveAlpha);
    }
}

void GamePages::pickMap(const stage::ClipPtr& holder) {
    const auto* map = holder->findData<CardMap>();
    if (!map) return;
    shell_.pages().getTheContent("pickMap")->field("mapChosen_txt")->setVisible(false);
    state.currentGameMap = map->id;
    // The map's description replaces the game's description, including one already typed; an empty
    // one is filled with a default when the description sheet opens.
    state.currentGameDesc = state.currentGameMapDesc = map->mapDescription;
    state.mapBGColor = map->mapBGColor;
    // Must follow the new colour, since setMapBG reads it from the state to choose the page
    // backgrounds.
    setMapBG();
    if (auto sheet = subPage()) dimCards(sheet);
    checkGameEnter();
}

void GamePages::switchMapSort(const QString& sort) {
    const std::int64_t pressed = services_.now();
    std::weak_ptr<bool> alive = alive_;
    // Runs after success and failure alike, so the new order is kept on the device even when the
    // service did not take it. The update must come before setSPage, which reads the sort back
    // from the database. The redraw is skipped if the user has moved to another sheet or page by
    // the time the reply comes.
    auto written = [this, alive, sort, pressed] {
        if (!alive.lock()) return;
        services_.db.updateDB(
            Db::User, pressed, "userData",
            {{"mapSort", Value(sort)}, {"lastModified", Value(static_cast<long long>(pressed))}});
        if (state.goSubPage == QLatin1String("chooseMap") &&
            shell_.pages().currentPg() == core::PageKey::gameOptionsPage)
            setSPage();
    };
    services_.send({.method = net::Put,
                    .page = QStringLiteral("accounts/%1").arg(services_.currentUser()),
                    .success = [written](const net::RestReply&) { written(); },
                    .body = QJsonObject{{"mapSort", sort}},
                    .fail = [written](const net::RestFailure&) { written(); },
                    .loadingOverlay = false,
                    .tag = QStringLiteral("mapSort")});
}

// Works on elements of the page itself as well as the sheet. setUpGameOptions hides the link and
// arrowsBlock before it runs the sheet's set-up, so showing them here holds.
void GamePages::noMaps(const stage::ClipPtr& sheet) {
    auto page = shell_.pages().getTheContent("noMaps");
    auto link = page->field("mapChosen_txt");
    const QString text = QStringLiteral("No maps created. Tap here to make one.");
    shell_.context().formatTxt(link, &text);
    link->setAlpha(1);
    link->setVisible(true);
    shell_.context().registry.addEL(
        link, EventType::Click, Handler([this] { shell_.setUpPage(core::PageKey::mapRoom); }), "openMapRoom");
    auto header = sheet->child("pgID");
    header->child("idLine")->field("txt")->setText(QString());
    for (const auto& arrows : {header, page->child("pgID")})
        for (const char* art : {"bckArrow", "fwdArrow"}) arrows->child(art)->setAlpha(kInactiveAlpha);
    page->child("arrowsBlock")->setVisible(true);
}

}  // namespace vellane::games
