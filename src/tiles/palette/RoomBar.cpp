/*
 * Builds the strip of room buttons in the bottom bar and turns taps on it into brush changes. The
 * brush itself is not kept here: it is read through a hook, and changes are announced to
 * listeners, who are expected to carry them out. The rotation outlives a rebuild of the strip,
 * while the marker is replaced by each one, so getRoommaker has to run before a room can be
 * chosen. Choosing a room also draws its random tile options and announces the tiles they need.
 */
#include "tiles/palette/RoomBar.h"

#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "shell/Shell.h"
#include "tiles/palette/TilePalette.h"
#include "tiles/rules/Brush.h"
#include "tiles/rules/Swath.h"

#include <algorithm>
#include <cmath>

namespace vellane::tiles {

using stage::ClipLibrary;
using stage::EventType;
using stage::Handler;

namespace {

// A room's seal shows the room as it lies on the map, drawn at build time
// from its own tiles; a room without a picture keeps its filter's glyph.
void showRoomPicture(stage::Clip& seal, const QString& roomName) {
    auto thumb = seal.child("thumb");
    QImage picture;
    try {
        // Fetched before the seal is touched, so a failure leaves it as it was, glyph included.
        picture = ClipLibrary::shared().picture(roomPicture(roomName));
    } catch (const stage::ClipLibraryError&) {
        return;
    }
    constexpr double kOpening = 52;  // the frame's opening, from `thumb` on
    auto room = stage::Clip::make("room");
    room->graphics().image(picture, QRectF(0, 0, kOpening, kOpening));
    thumb->addChild(room);
    seal.child("glyph")->setVisible(false);
}

// How much of the strip a room's button takes: its hit area.
double buttonWidth(const stage::Clip& button) {
    return button.child("hit")->width();
}

// A name longer than the button widens it, seal and caption centred on it.
void fitToName(stage::Clip& button) {
    constexpr double kMargin = 12;
    auto caption = button.field("txt");
    const double height = caption->boxHeight();
    // The box is made far too wide first, because the text width has to be measured without a line
    // break. With a text width of 70.3 and a button of 64, the result is 71 + 12 = 83 and the seal
    // sits at 41.5; a shorter name leaves the button at 64.
    caption->setBoxSize(1e4, height);  // the name on one line, as long as it is
    const double width = std::max(buttonWidth(button), std::ceil(caption->textWidth()) + kMargin);
    caption->setBoxSize(width, height);
    caption->setX(0);
    button.child("rmIcon")->setX(width / 2);
    button.child("hit")->setWidth(width);
}

}  // namespace

RoomBar::RoomBar(shell::Shell& shell, RoomBarHooks hooks, RoomTable table)
    : shell_(shell), hooks_(std::move(hooks)), table_(std::move(table)) {}

// Worked out from the brush word at each call, so it cannot disagree with the brush. Null when the
// brush is not a room or the table has no room of that name.
const RoomTemplate* RoomBar::chosenRoom() const {
    const QString brush = hooks_.brush();
    if (!brush.startsWith(kRoomBrushPrefix)) return nullptr;
    return table_.find(brush.mid(kRoomBrushPrefix.size()));
}

void RoomBar::getRoommaker() {
    opening.notify();

    auto& ctx = shell_.context();
    auto bar = ClipLibrary::make("RoomMakerList");
    shell_.pages().formatPgTxt(bar);
    bar->setX(ctx.layout.leftAlign());
    auto holder = bar->child("roomMakerHolder");
    marker_ = holder->child("thisTile");
    marker_->setVisible(false);
    // The marker lies over a button once a room is chosen; without this it could take the click
    // meant for the button.
    marker_->setMouseEnabled(false);

    auto turn = holder->child("rmRoomRotation");
    turn->gotoAndStop(roomRotationFrame(rotation_));
    // The handler holds the clip weakly, so it does not itself keep a discarded strip alive.
    std::weak_ptr<stage::Clip> weakTurn = turn;
    ctx.registry.addEL(turn, EventType::Click, Handler([this, weakTurn] {
                           rotation_ = nextRoomRotation(rotation_);
                           if (auto t = weakTurn.lock()) t->gotoAndStop(roomRotationFrame(rotation_));
                       }),
                       "rmRoomRotation");

    // Without a room to lay, the strip says so rather than standing empty,
    // and there is nothing to turn.
    auto none = holder->field("noRooms");
    none->setVisible(table_.rooms.empty());
    turn->setVisible(!table_.rooms.empty());
    if (table_.rooms.empty()) {
        const QString why = table_.error.isEmpty() ? QString() : "\r" + table_.error;
        none->setText(ctx.words("There are no rooms to lay.") + why);
    }
    // Rooms start to the right of the turn button, and x then moves on by each button's own width.
    // From 96, buttons 64 and 83 wide stand at 96 and 160, x ends at 243 and the background is 268
    // wide.
    double x = turn->x() + 86;
    for (const RoomTemplate& room : table_.rooms) {
        auto button = ClipLibrary::make("RoomMaker_btn");
        button->setName(room.name.toStdString());
        auto icon = button->child("rmIcon");
        icon->removeChildren();
        auto seal = ClipLibrary::make("RM" + room.filter.toStdString());
        // The seal ignores the mouse, so that a press on the picture counts for the button that
        // carries the handler.
        seal->setMouseEnabled(false);
        seal->setMouseChildren(false);
        showRoomPicture(*seal, room.name);
        icon->addChild(seal);
        ctx.formatTxt(button->field("txt"), &room.name);
        // Has to follow formatTxt, which supplies the name to be measured, and come before x is
        // moved on by the new width.
        fitToName(*button);
        button->setPosition(x, 20);
        button->setButtonMode(true);
        std::weak_ptr<stage::Clip> weak = button;
        ctx.registry.addEL(button, EventType::Click, Handler([this, name = room.name, weak] {
                               if (auto b = weak.lock()) chooseRoom(name, b);
                           }),
                           "clickRoomMaker");
        holder->addChild(button);
        x += buttonWidth(*button);
    }
    holder->child("tileListBG")->setWidth(x + 25);
    armDrag(holder);
    auto back = bar->child("roommaker_overlay")->child("back_btn");
    TilePalette::dressBack(shell_, back, hooks_.backFilter(), QStringLiteral("Tiles"));
    // The room is dropped before leaving is announced, so listeners to `left` are told after those
    // that put the brush down.
    ctx.registry.addEL(back, EventType::Click, Handler([this] {
                           roomDropped.notify();
                           if (marker_) marker_->setVisible(false);
                           left.notify();
                       }),
                       "rmBack");
    shell_.bottomBar().addContent(bar);
}

// A press on the strip may drag it sideways, when it is wider than the
// window; a drag does not choose the room it began on.
void RoomBar::armDrag(const stage::ClipPtr& holder) {
    // The strip's x is read here, when the handler is made, not at the press. Each press therefore
    // hands over the position the strip was built at, even after it has been dragged elsewhere.
    std::weak_ptr<stage::Clip> weak = holder;
    shell_.context().registry.addEL(holder, EventType::MouseDown, Handler([this, weak, left = holder->x()] {
                                        auto h = weak.lock();
                                        if (!h) return;
                                        shell_.bottomBarMotion().bbInitialX = left;
                                        shell_.bottomBarMotion().downBB(h);
                                    }),
                                    "downBB");
}

void RoomBar::chooseRoom(const QString& name, const stage::ClipPtr& button) {
    roomTapped.notify();
    const QString brush = kRoomBrushPrefix + name;
    // A second tap on the chosen room puts it down again: the marker goes and the title returns to
    // the map's.
    if (hooks_.brush() == brush) {
        roomDropped.notify();
        marker_->setVisible(false);
        shell_.bottomBar().bbTitleSays(hooks_.mapTitle());
        return;
    }
    roomChosen.notify(brush);
    if (const RoomTemplate* room = table_.find(name)) makeRTA(*room);
    marker_->setX(button->x() + buttonWidth(*button) / 2);
    // Moved to the top of the strip's children, since the buttons were added after the marker and
    // would cover it.
    marker_->parent()->setChildIndex(*marker_, marker_->parent()->numChildren() - 1);
    marker_->setVisible(true);
    shell_.bottomBar().bbTitleSays(name);
}

// Draws one option per rule and keeps the indexes in picks_, then announces the tiles among them,
// each once. Draws of "oak", a rule word and "oak" announce just "oak".
void RoomBar::makeRTA(const RoomTemplate& room) {
    picks_ = pickRoomOptions(room, [this](int high, int) { return hooks_.random(high); });
    QStringList tiles;
    for (std::size_t i = 0; i < room.rules.size() && i < picks_.size(); ++i) {
        const auto& options = room.rules[i].options;
        const auto pick = static_cast<std::size_t>(picks_[i]);
        // The range test comes first, as it guards the two reads after it; a rule without options
        // is skipped here too.
        if (pick >= options.size() || !options[pick] || isRoomRuleWord(*options[pick])) continue;
        if (!tiles.contains(*options[pick])) tiles << *options[pick];
    }
    tilesPicked.notify(tiles);
}

// A fresh draw for the room now on the brush; with no room chosen, the earlier picks stay and
// nothing is announced.
void RoomBar::pickAgain() {
    if (const RoomTemplate* room = chosenRoom()) makeRTA(*room);
}

}  // namespace vellane::tiles
