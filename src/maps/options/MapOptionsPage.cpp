/*
 * Runs the map options page from its set-up to leaving it. setUp() loads the open map's row into
 * the room's current fields, picks the list of sub-pages for a new or an existing map, and shows
 * the first; addSP() then swaps them as the arrows are clicked. Clicks and typing change the room
 * and play state at once, but storage is touched only when hitDoneEnter() or a confirmed dialog
 * acts. A new map leaves the page once the service confirms it, an existing one without waiting.
 */
#include "maps/options/MapOptionsPage.h"

#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "maps/room/MapRoom.h"
#include "maps/share/MapSharing.h"
#include "net/RestClient.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/InputBox.h"
#include "shell/Random.h"
#include "shell/Shell.h"
#include "storage/Text.h"

#include <QJsonObject>

namespace vellane::maps {

using stage::ClipPtr;
using stage::EventType;
using stage::Handler;

namespace {
// Alpha of buttons that cannot be used now; parseBtns() lowers it further for the categories not
// chosen.
constexpr double kInactiveAlpha = 0.35;
// In seconds, as the tweens take it: 8 / 48 is about 0.17.
constexpr double kFade = 8.0 / 48;
const QString kNumberedButton = QStringLiteral("parchPart_btn");

// Looks at direct children only and passes over those that are not clips, such as text fields.
std::vector<ClipPtr> childrenNamed(const ClipPtr& clip, const QString& prefix) {
    std::vector<ClipPtr> out;
    for (const auto& child : clip->children())
        if (auto c = std::dynamic_pointer_cast<stage::Clip>(child);
            c && QString::fromStdString(c->name()).startsWith(prefix))
            out.push_back(c);
    return out;
}
// The number in a clip's name is its value: "category_3" with the prefix "category_" gives 3. A
// rest that is not a number gives 0.
int numberAfter(const ClipPtr& clip, const QString& prefix) {
    return QString::fromStdString(clip->name()).mid(prefix.size()).toInt();
}
}  // namespace

MapOptionsPage::MapOptionsPage(MapRoom& room) : room_(room), sharing_(std::make_unique<MapSharing>(room)) {}

// Tweens and replies hold a weak_ptr to alive_. It expires when the page's members are destroyed,
// so lock() fails and they return before using `this`.
MapOptionsPage::~MapOptionsPage() {
    *alive_ = false;
}

ClipPtr MapOptionsPage::content() const {
    return room_.shell().pages().getTheContent("map room 2");
}

void MapOptionsPage::wire(const ClipPtr& target, std::function<void()> action, const char* name) {
    target->setButtonMode(true);
    room_.shell().context().registry.addEL(target, EventType::Click, Handler(std::move(action)), name);
}

bool MapOptionsPage::isNewMap() const {
    // Enter makes the created map current before the service has confirmed it, so its id is no
    // longer 0. Comparing with pendingCreate_ keeps such a map new, and pressing Done or Enter
    // again repeats the create rather than sending a change.
    const auto id = room_.play().open.mapId();
    return id == 0 || (pendingCreate_ && *pendingCreate_ == id);
}

// Opened from a game's toolbar or after another map, the fields left by the
// last choice need not be this map's: they are read from its row.
void MapOptionsPage::loadFromRow() {
    auto& play = room_.play();
    auto& current = room_.current;
    const auto id = play.open.mapId();
    const auto row = id ? room_.table().row(id) : std::nullopt;
    // The view is set before the early return below, so it also applies to a map without a row:
    // pan 0, 0 and zoom 1.
    panX_ = row ? row->mapPanX : 0;
    panY_ = row ? row->mapPanY : 0;
    lastZoom_ = row ? static_cast<int>(row->lastZoom) : 1;
    play.view.openAt({panX_, panY_}, lastZoom_);
    // For a new map the name, category, description and background stay as the room holds them,
    // even when an unconfirmed create has already left a row.
    if (!row || isNewMap()) return;
    play.open.renameMap(storage::unDBizeText(row->mapName));
    // A stored category number that has no word falls back to "generic".
    current.category = categoryWord(row->category).value_or("generic");
    current.description = storage::unDBizeText(row->mapDescription);
    room_.setBackground(row->backgroundColor);
    // The baseline that hitDoneEnter() compares with. It is read back after the setters above, so
    // an untouched field compares equal to itself and is not sent as a change.
    current.unchangedName = play.open.mapName();
    current.unchangedCategory = current.category;
    current.unchangedId = play.open.mapId();
    current.unchangedDesc = current.description;
    current.unchangedBackground = room_.background();
}

void MapOptionsPage::setUp() {
    auto& play = room_.play();
    if (play.open.gameId() != 0) {
        play.open.closeGame();
        // The game is forgotten: the right bar's game icon leads to the game room.
        room_.shell().rightBar().leadToRoom(net::MapUse::Game);
    }
    settingUp.notify();
    // Has to come before the rest of the set-up: the name box, cat_ and the sub-pages all read the
    // fields it fills.
    loadFromRow();

    mR2Options_.clear();
    const bool wide = room_.shell().context().layout.widescreenAspect;
    const SubPage background{"MapBackground_sPage", "Map Background", &MapOptionsPage::setUpMapBackground};
    const SubPage category{"MapCategory_sPage", "Map Category", &MapOptionsPage::setUpMapCategories};
    const SubPage description{"MapRoomDescription", "Description", &MapOptionsPage::setUpMapDesc};
    const SubPage exporting{"DownloadUploadMap_sPage", "Export", &MapOptionsPage::setUpDownloadUploadMap};
    // A new map gets the starting map choice and no Export; an existing map gets Export, first or
    // last depending on exportFirst.
    if (isNewMap()) {
        mR2Options_ = {
            {wide ? "BaseMap_sPage_ws" : "BaseMap_sPage", "Starting Map", &MapOptionsPage::setUpBaseMap},
            background,
            category,
            description};
    } else if (room_.exportFirst) {
        mR2Options_ = {exporting, background, category, description};
    } else {
        mR2Options_ = {background, category, description, exporting};
    }
    // The wish to see Export first is used up by one showing of an existing map. A new map has no
    // Export entry, so the flag stays set for later.
    if (!isNewMap()) room_.exportFirst = false;
    mR2Ind_ = 0;
    // Must be set before addSP() and parseIcons(), which mark the chosen category by it.
    cat_ = categoryIndex(room_.current.category);

    auto page = content();
    auto header = page->child("pgID");
    wire(
        header->child("pgFwd"), [this] { changeSPage(+1); }, "changeSPage");
    wire(
        header->child("pgBck"), [this] { changeSPage(-1); }, "changeSPage");
    hover(page, "pgBck", "overLeft");
    hover(page, "pgFwd", "overRight");
    // Without a fade, which also clears out sub-pages left in the holder from an earlier showing.
    addSP(false);

    auto& registry = room_.shell().context().registry;
    auto nameBox = page->child("mapName");
    QString name = play.open.mapName();
    room_.shell().context().formatTxt(nameBox->field("txt"), &name);
    if (isDefaultMapName(play.open.mapName()))
        shell::setTextField(registry, nameBox, play.open.mapName(), 0.45);
    // Leaving the box renames the open map in the play state only; the table and the service hear
    // of it from hitDoneEnter().
    registry.addEL(nameBox->field("txt"), EventType::FocusOut,
                   Handler([this, nameBox] { room_.play().open.renameMap(shell::boxText(nameBox)); }),
                   "outMapName");

    wire(
        page->child("back_btn"), [this] { room_.shell().appGoBack(); }, "hitTheBackButton");
    wire(
        page->child("done_btn"), [this] { hitDoneEnter(false); }, "hitDoneEnter");
    wire(
        page->child("enter_btn"), [this] { hitDoneEnter(true); }, "hitDoneEnter");
    // A new map has nothing to delete or copy yet, so both buttons are dimmed here and get no
    // click below.
    for (const char* button : {"deleteMap_btn", "dupMap_btn"})
        page->child(button)->setAlpha(isNewMap() ? kInactiveAlpha : 1);
    if (!isNewMap()) {
        wire(
            page->child("deleteMap_btn"), [this] { hitDeleteMap(); }, "hitDeleteMap");
        wire(
            page->child("dupMap_btn"), [this] { hitDupMap(); }, "hitDupMap");
    }
    parseIcons();
    room_.firstVisitTutorial("map options");
}

void MapOptionsPage::hover(const ClipPtr& page, const char* area, const char* mark) {
    auto header = page->child("pgID");
    auto overMark = header->child("sectionPicker")->child(mark);
    // The mark starts hidden, shows while the pointer is over the area, and goes on roll-out or
    // when the mouse button is released, so it does not linger after a click.
    overMark->setAlpha(0);
    auto& registry = room_.shell().context().registry;
    // The handlers hold the mark weakly, so a listener does not keep the clip alive, and one that
    // fires after the clip is gone does nothing.
    std::weak_ptr<stage::Clip> weak = overMark;
    const auto set = [weak](double a) {
        return Handler([weak, a] {
            if (auto m = weak.lock()) m->setAlpha(a);
        });
    };
    registry.addEL(header->child(area), EventType::RollOver, set(1), "overMark");
    registry.addEL(header->child(area), EventType::RollOut, set(0), "outMark");
    registry.addEL(header->child(area), EventType::MouseUp, set(0), "upMark");
}

// --- the carousel -----------------------------------------------------------

void MapOptionsPage::changeSPage(int step) {
    // The carousel wraps at both ends. With four sub-pages, index 3 and step +1 give 4, which
    // becomes 0; index 0 and step -1 give -1, which becomes 3.
    const int last = static_cast<int>(mR2Options_.size()) - 1;
    mR2Ind_ += step;
    if (mR2Ind_ > last) mR2Ind_ = 0;
    if (mR2Ind_ < 0) mR2Ind_ = last;
    addSP();
}

// Builds the sub-page at mR2Ind_, puts it on top of the holder, runs its set-up and writes its
// header text. With sPageChange it fades in over the old one, otherwise it replaces everything at
// once.
void MapOptionsPage::addSP(bool sPageChange) {
    auto page = content();
    auto holder = page->child("sPage");
    const SubPage& entry = mR2Options_[static_cast<std::size_t>(mR2Ind_)];
    auto sub = stage::ClipLibrary::make(entry.page.toStdString());
    // Index of the topmost old sub-page, taken before the new one is added; -1 when the holder is
    // empty.
    const int previous = holder->numChildren() - 1;
    holder->addChild(sub);
    room_.shell().context().fixTextFields(sub);
    (this->*entry.setUp)(sub);
    QString id = entry.id;
    room_.shell().context().formatTxt(page->child("pgID")->child("idLine")->field("txt"), &id);
    if (!sPageChange) {
        // The first sub-page shows at once; whatever the page held goes.
        for (int i = previous; i >= 0; --i) room_.shell().context().registry.killChild(holder->childAt(i));
        return;
    }
    auto& blockers = room_.shell().blockers();
    // Each raise needs its matching release under the same name: at once when there is no old
    // sub-page, otherwise when the old one has faded out.
    blockers.hitBlockersOn("sPageChange");
    sub->setAlpha(0);
    stage::tween(sub, {{stage::TweenProperty::Alpha, 1}}, {.seconds = kFade, .ease = stage::Ease::SineIn});
    if (previous < 0) {
        blockers.hitBlockersOff("sPageChange");
        return;
    }
    // The new sub-page was added above it, so the index taken earlier still points at the old one.
    auto old = holder->childAt(previous);
    stage::tween(old, {{stage::TweenProperty::Alpha, 0}},
                 {.seconds = kFade,
                  .ease = stage::Ease::SineIn,
                  .onComplete = [this, old, alive = std::weak_ptr<bool>(alive_)] {
                      if (!alive.lock()) return;
                      room_.shell().context().registry.killChild(old);
                      room_.shell().blockers().hitBlockersOff("sPageChange");
                  }});
}

// Only the icon whose number equals cat_ is visible, so this has to run again after each change of
// cat_.
void MapOptionsPage::parseIcons() {
    for (const auto& icon : childrenNamed(content(), "icon_"))
        icon->setVisible(numberAfter(icon, "icon_") == cat_);
}

// --- the sub-pages -------------------------------------------------------------

void MapOptionsPage::setUpBaseMap(const ClipPtr& sub) {
    wire(
        sub->child("gotoBMM"),
        [this] {
            auto& s = room_.services();
            // The link opens only when the services offer a way to open it and an address is set;
            // the change to the shared map page happens either way.
            if (s.openLink && !s.battleMapArchiveUrl.isEmpty()) s.openLink(s.battleMapArchiveUrl);
            room_.shell().setUpPage(core::PageKey::getSharedMap);
        },
        "gotoBMM");
}

// Frame 2 shows the chosen background and frame 1 the others, judged by the room's current
// background.
void MapOptionsPage::resetParchPartBtns(const ClipPtr& sub) {
    for (const auto& button : childrenNamed(sub, kNumberedButton))
        button->gotoAndStop(numberAfter(button, kNumberedButton) == room_.background() ? 2 : 1);
}

void MapOptionsPage::setUpMapBackground(const ClipPtr& sub) {
    // The click handlers sit on buttons inside this sub-page, so they hold it weakly and do not
    // keep it alive after it has been swapped out.
    std::weak_ptr<stage::Clip> weak = sub;
    for (const auto& button : childrenNamed(sub, kNumberedButton)) {
        const int n = numberAfter(button, kNumberedButton);
        wire(
            button,
            [this, weak, n] {
                auto& play = room_.play();
                play.open.forgetBuiltMap();  // the map page builds its display again, on the new ground
                room_.setBackground(n);
                if (auto s = weak.lock()) resetParchPartBtns(s);
            },
            "clickPP");
    }
    resetParchPartBtns(sub);
}

void MapOptionsPage::parseBtns(const ClipPtr& sub) {
    for (const auto& button : childrenNamed(sub, "category_")) {
        // The chosen category gets alpha 0.75 and loses its button mode; the others get 0.66 *
        // 0.35, about 0.23, and can be clicked.
        const bool chosen = numberAfter(button, "category_") == cat_;
        button->setAlpha(chosen ? 0.75 : 0.66 * kInactiveAlpha);
        button->setButtonMode(!chosen);
    }
}

void MapOptionsPage::setUpMapCategories(const ClipPtr& sub) {
    std::weak_ptr<stage::Clip> weak = sub;
    for (const auto& button : childrenNamed(sub, "category_")) {
        const int n = numberAfter(button, "category_");
        // A button whose number has no category word gets no click. The handler dereferences
        // categoryWord(n) without a test and relies on this line.
        if (!categoryWord(n)) continue;
        wire(
            button,
            [this, weak, n] {
                if (n == cat_) return;  // the chosen one does nothing
                room_.current.category = *categoryWord(n);
                // cat_ changes before the icons and buttons are redrawn, since both read it.
                cat_ = n;
                parseIcons();
                if (auto s = weak.lock()) parseBtns(s);
            },
            "clickCat");
    }
    parseBtns(sub);
}

void MapOptionsPage::setUpMapDesc(const ClipPtr& sub) {
    auto box = sub->child("desc");
    auto field = box->field("txt");
    // Picked once per showing and captured by both handlers, which tell the placeholder from real
    // text by comparing with this very string.
    const QString placeholder = shell::pickOne(room_.shell().context().random, defaultMapDescriptions());
    auto& current = room_.current;
    const bool empty = current.description.isEmpty();
    QString text = empty ? placeholder : current.description;
    room_.shell().context().formatTxt(field, &text);
    field->setAlpha(empty ? 0.45 : 0.85);
    std::weak_ptr<stage::TextField> weak = field;
    auto& registry = room_.shell().context().registry;
    registry.addEL(field, EventType::FocusIn, Handler([weak, placeholder] {
                       auto f = weak.lock();
                       if (!f) return;
                       // Only the placeholder is cleared on entry; a description already written
                       // stays to be edited.
                       if (f->text() == placeholder) f->setText({});
                       f->setAlpha(0.85);
                   }),
                   "descFocusIn");
    registry.addEL(field, EventType::FocusOut, Handler([this, weak, placeholder] {
                       auto f = weak.lock();
                       if (!f) return;
                       const QString typed = f->text().trimmed();
                       // The placeholder returns at its faint alpha and the handler stops here, so
                       // the sample text is never stored as the description.
                       if (typed.isEmpty() || typed == placeholder) {
                           f->setText(placeholder);
                           f->setAlpha(0.45);
                           return;
                       }
                       // The trimmed text goes back into the field, so what is shown matches what
                       // is kept.
                       f->setText(typed);
                       room_.current.description = typed;
                   }),
                   "setCurrentMapDesc");
}

void MapOptionsPage::setUpDownloadUploadMap(const ClipPtr& sub) {
    sharing_->setUp(sub);
}

// --- saving and leaving ---------------------------------------------------------

void MapOptionsPage::hitDoneEnter(bool enter) {
    auto& play = room_.play();
    auto& current = room_.current;
    auto& s = room_.services();
    // Read again from the box, since Done can be pressed before the box has lost focus and run its
    // own handler.
    play.open.renameMap(shell::boxText(content()->child("mapName")));
    // A description equal to one of the samples counts as none and is saved empty.
    if (isDefaultMapDescription(current.description)) current.description.clear();
    const MapFields fields{.name = play.open.mapName(),
                           .category = categoryIndex(current.category),
                           .description = current.description,
                           .background = room_.background()};
    const std::int64_t now = s.now();
    const auto user = QString::number(s.currentUser());

    if (isNewMap()) {
        // The first zoom of a new map is 1 when the zoomed-in setting is on, and 2 when it is off
        // or cannot be asked.
        const int zoom = s.mapZoomedInOn && s.mapZoomedInOn() ? 1 : 2;
        // The row is made locally first and its id goes to the service with the request. On a
        // repeat, pendingCreate_ hands the earlier id back in.
        const std::int64_t id = room_.table().createMap(fields, zoom, now, pendingCreate_);
        pendingCreate_ = id;
        // For Enter the id must be current before the reply comes, because moveOnToMap() looks up
        // the row and opens the map by it.
        if (enter) play.open.makeMapCurrent(id);
        s.rest->restAPI({.method = net::Post,
                         .page = "accounts/" + user + "/maps",
                         .success =
                             [this, enter, alive = std::weak_ptr<bool>(alive_)](const net::RestReply& reply) {
                                 // On an error status the page stays open and pendingCreate_ stays
                                 // set, so the next press is taken as a retry.
                                 if (!alive.lock() || reply.status >= 400) return;
                                 pendingCreate_.reset();
                                 moveOnToMap(enter);
                             },
                         .body = MapsTable::newMapBody(id, fields, zoom, now),
                         .bodyKeyOrder = MapsTable::newMapKeys(),
                         .loadingOverlay = false,
                         .tag = "createMap"});
        // Leaving is up to the reply handler; going on here would treat the new map as an existing
        // one.
        return;
    }
    const MapFields before{.name = current.unchangedName,
                           .category = categoryIndex(current.unchangedCategory),
                           .description = current.unchangedDesc,
                           .background = current.unchangedBackground};
    // Compares the fields with the baseline from loadFromRow(). With no differences nothing is
    // sent, and the page just leaves.
    const auto changes = room_.table().changeMap(play.open.mapId(), before, fields, now);
    if (!changes.empty())
        s.rest->restAPI({.method = net::Put,
                         .page = "accounts/" + user + "/maps/" + QString::number(play.open.mapId()),
                         .success = [](const net::RestReply&) {},
                         .body = MapsTable::propertyList(changes),
                         .fail = [](const net::RestFailure&) {},
                         .loadingOverlay = false,
                         .tag = "changeMap"});
    // Does not wait for the reply.
    moveOnToMap(enter);
}

void MapOptionsPage::moveOnToMap(bool enter) {
    auto& play = room_.play();
    // Done goes back to the page before and returns to the map already built, without a sync.
    if (!enter) {
        room_.shell().appGoBack();
        play.open.backToBuiltMap();
        return;
    }
    room_.shell().rightBar().leadBackInto(net::MapUse::Map);
    const auto row = room_.table().row(play.open.mapId());
    // The zoom is set from the row before the sync starts, with 1 as the fallback when there is no
    // row.
    play.view.openAtZoom(row ? static_cast<int>(row->lastZoom) : 1);
    play.open.setUse(net::MapUse::Map);
    // Entering goes through the row sync, so the map opens on rows checked against the service.
    room_.opening().syncMapData();
}

void MapOptionsPage::hitDeleteMap() {
    // The deletion is the dialog's callback; nothing is removed by the click on the page itself.
    room_.shell().dialog(
        "The Map Room",
        "Do you truly want to delete this map? It is a simple matter. The tiniest spark of flame "
        "can destroy even a torrent of creativity.",
        {.btnTxt = "Delete The Map"}, [this] { room_.deleteTheMap(); });
}

void MapOptionsPage::hitDupMap() {
    room_.shell().dialog(
        "The Map Room",
        "Do you want to duplicate this map? Once the ink sets, you won't even be able to tell "
        "which was the original.",
        {.btnTxt = "Copy Map"}, [this] { duplicateTheMap(); });
}

void MapOptionsPage::duplicateTheMap() {
    auto& play = room_.play();
    auto& s = room_.services();
    const std::int64_t now = s.now();
    const std::int64_t source = play.open.mapId();
    // The copy takes the fields as they stand on the page, saved or not, together with the pan and
    // zoom read at set-up.
    const MapFields fields{.name = play.open.mapName(),
                           .category = cat_,
                           .description = room_.current.description,
                           .background = room_.background()};
    // Run before the request because the service is told the copy's name and id, so that both
    // sides know it by the same id.
    const auto copy = room_.table().addCopy(source, fields, panX_, panY_, lastZoom_, now);
    s.rest->restAPI(
        {.method = net::Post,
         .page =
             "accounts/" + QString::number(s.currentUser()) + "/maps/" + QString::number(source) + "/clone",
         .success =
             [this, source, copy, alive = std::weak_ptr<bool>(alive_)](const net::RestReply& reply) {
                 if (!alive.lock() || reply.status >= 400) return;
                 // The source's rows are copied only once the service has accepted the clone.
                 room_.table().copyRows(source, copy.id, room_.services().now());
                 // The source is still the open map, so this saves its own edits and then goes
                 // back.
                 hitDoneEnter(false);
             },
         .body = QJsonObject{{"mapName", copy.name}, {"id", QString::number(copy.id)}},
         .tag = "duplicateTheMap"});
}

}  // namespace vellane::maps
