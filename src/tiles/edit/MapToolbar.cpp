// The map toolbar, the tool modes and the erasing of a whole map.

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "maps/view/MapView.h"
#include "platform/stage/Stage.h"
#include "shell/Shell.h"
#include "storage/Database.h"
#include "tiles/edit/TileEditing.h"
#include "tiles/rows/RowWriter.h"

namespace vellane::tiles {

using stage::EventType;
using stage::Handler;

namespace {

// Calling rfind with position 0 tests the start of the name and nothing else, so "tb_erasetile"
// counts as a tool button while "dash_tb" does not.
bool isToolButton(const std::string& name) {
    return name.rfind("tb_", 0) == 0;
}

}  // namespace

// Can run again for a toolbar already set up. Handlers are kept by button name in
// toolbarHandlers_, so a later run gives the registry the handler made the first time instead of a
// new one.
void TileEditing::setuptoolbar() {
    const auto remembered = toolbarButtonOf(brush_.tilePaintbrush());
    // The brush goes down here and its button is clicked again at the end. clickRecenterMapHandler
    // switches by the brush, so a brush still in hand would turn that replay into switching the
    // tool off.
    if (remembered) putBrushDown();
    auto& reg = ctx_.shell.context().registry;
    const auto handlerFor = [this](const std::string& name, auto make) {
        auto it = toolbarHandlers_.find(name);
        if (it == toolbarHandlers_.end()) it = toolbarHandlers_.emplace(name, make()).first;
        return it->second;
    };
    for (const auto& child : toolbar_->children()) {
        const std::string name = child->name();
        auto clip = std::dynamic_pointer_cast<stage::Clip>(child);
        if (!clip) continue;
        if (isToolButton(name)) {
            // Frame 1 is off, frame 2 on. Without this reset the clickTool at the end could find
            // its button already lit and turn the tool off.
            clip->gotoAndStop(1);
            reg.addEL(clip, EventType::Click,
                      handlerFor(name,
                                 [this, name] {
                                     return Handler([this, name] {
                                         // The release that ends a long hold may also arrive as a
                                         // click; while the erase question is up it must not
                                         // switch the eraser.
                                         if (name == "tb_erasetile" && eraseButtonOff_) return;
                                         clickTool(QString::fromStdString(name));
                                     });
                                 }),
                      "clicktbkid");
        } else if (name == "goto_mapconfig" || name == "goto_exportmap") {
            const bool exportFirst = name == "goto_exportmap";
            reg.addEL(clip, EventType::Click,
                      handlerFor(name,
                                 [this, exportFirst] {
                                     return Handler([this, exportFirst] { openMapOptions(exportFirst); });
                                 }),
                      "clicktbgoto");
        }
    }
    reg.addEL(toolbar_->child("tb_erasetile"), EventType::MouseDown, Handler(this, &TileEditing::downErase),
              "downErase");
    reg.addEL(toolbar_->child("tb_erasetile"), EventType::MouseUp, Handler(this, &TileEditing::upErase),
              "upErase");
    // In a game there is no recentring: what is below it moves up by its height.
    const bool game = ctx_.play.state.open.inGame();
    auto centre = toolbar_->child("tb_changecenter");
    centre->setVisible(!game);
    constexpr double kRow = 62, kDashY = 376, kLastRowY = 388;
    // In a game the dash goes to 376 - 62 = 314 and the last row to 388 - 62 = 326; otherwise both
    // keep their own heights.
    const double shift = game ? kRow : 0;
    toolbar_->find("dash_tb")->setY(kDashY - shift);
    for (const char* name : {"goto_mapconfig", "goto_exportmap"})
        toolbar_->child(name)->setY(kLastRowY - shift);
    // Below the sextant, clear of the bottom bar; the layer slides in with the rulers.
    // At this scale a button is 48 units across.
    toolbar_->setPosition(40, ctx_.shell.context().layout.topAlign() + 190);
    toolbar_->setScale(0.85);
    toolbar_->setVisible(true);
    if (remembered) clickTool(*remembered);
}

void TileEditing::deactivatetoolbar() {
    toolbar_->setVisible(false);
    toolbarquiet();
}

// Changes the look of the buttons and nothing else: the brush, the layers and the bar's title
// stay, so a caller ending a tool must put those back itself.
void TileEditing::toolbarquiet() {
    for (const auto& child : toolbar_->children())
        if (isToolButton(child->name()))
            if (auto clip = std::dynamic_pointer_cast<stage::Clip>(child)) clip->gotoAndStop(1);
}

// Switches a tool on or off. The button's frame is the record of which tool is on, so a click on a
// lit button ends in tbIconOff, and a click on another one moves the light there before its mode
// is set.
void TileEditing::clickTool(const QString& button) {
    if (ctx_.shell.overlay().cancelOverlayOn()) ctx_.shell.overlay().removeCancelOverlay();
    auto clip = toolbar_->child(button.toStdString());
    // Read before toolbarquiet, which sends every tool button back to frame 1 and would lose the
    // answer.
    const bool wasOn = clip->currentFrame() == 2;
    toolbarquiet();
    if (wasOn) {
        tbIconOff();
        return;
    }
    clip->gotoAndStop(2);
    if (button == kCenterMapButton)
        clickRecenterMapHandler();
    else if (const ToolMode* mode = toolModeOfButton(button))
        setMode(*mode);
    if (palette_.marker()) palette_.marker()->setVisible(false);
}

// Undoes what setMode and clickRecenterMapHandler set up: the brush, the token layer, the title
// and the layer alphas. The button's frame is the caller's business.
void TileEditing::tbIconOff() {
    if (auto* v = view()) v->engine().clearmTmc();
    putBrushDown();
    tokenLayer(true);
    ctx_.shell.bottomBar().bbTitleSays(mapTitle());
    setAlphas({});
}

void TileEditing::setMode(const ToolMode& mode) {
    ctx_.shell.bottomBar().bbTitleSays(mode.title);
    setBrush(mode.tool);
    tokenLayer(false);
    setAlphas(mode.alphas);
}

// Goes by the brush and not by the button's frame: with the centre tool already in hand it puts
// the brush down.
void TileEditing::clickRecenterMapHandler() {
    if (!brush_.is(BrushTool::CenterMap)) {
        ctx_.shell.bottomBar().bbTitleSays("Recenter Map");
        setBrush(BrushTool::CenterMap);
        tokenLayer(false);
    } else {
        putBrushDown();
        tokenLayer(true);
        ctx_.shell.bottomBar().bbTitleSays(mapTitle());
    }
    auto* v = view();
    // The object layer keeps the alpha it has, say 0.5 left by an earlier tool, while area and
    // edge go to 1. With no view the value is unused, as setAlphas then returns at once.
    const double object = v ? v->layer("indiv")->alpha() : 1;
    setAlphas({1, 1, object});
}

// Does nothing without a view and skips a layer the view lacks. The token layer is left as it is
// unless a value for it is passed.
void TileEditing::setAlphas(LayerAlphas alphas, std::optional<double> tokens) {
    auto* v = view();
    if (!v) return;
    const std::pair<const char*, double> layers[]{
        {"blob", alphas.area}, {"edge", alphas.edge}, {"indiv", alphas.object}};
    for (const auto& [name, alpha] : layers)
        if (auto layer = v->layer(name)) {
            layer->setBlendMode(stage::BlendMode::Layer);  // a dimmed layer fades as one
            layer->setAlpha(alpha);
        }
    if (tokens)
        if (auto layer = v->layer("tokens")) layer->setAlpha(*tokens);
}

void TileEditing::clickRoommaker() {
    ctx_.shell.setUpBB(ctx_.play.state.open.mapName(), QStringLiteral("roommaker"), QString(), {}, true,
                       false);
    // The mode pushed here is popped again when the room strip reports that it was left.
    pushMapBB(core::PageKey::roommaker);
}

// --- erasing the whole map ---------------------------------------------------

void TileEditing::downErase() {
    // The flag says that the press is still on; eraseTheMap asks its question if it is set when
    // the timer completes. Resetting the timer first gives each press the full time.
    eraseHeld_ = true;
    eraseMapTimer_.reset();
    eraseMapTimer_.start();
}

// Only a release over the button within the second is an ordinary click of
// it; released elsewhere, the hold still asks once the second has passed.
void TileEditing::upErase() {
    eraseHeld_ = false;
    eraseMapTimer_.stop();
}

void TileEditing::eraseTheMap() {
    // Taking the flag and clearing it in one step lets one press raise the question once at most.
    const bool held = std::exchange(eraseHeld_, false);
    if (!held || ctx_.play.state.open.inGame()) return;
    // Set while the finger is still down, so that the click following its release is ignored.
    // Closing the overlay or going on to erase clears it.
    eraseButtonOff_ = true;
    auto& overlay = ctx_.shell.overlay();
    // The callbacks can outlive this object, so they hold a weak reference to alive_ and do
    // nothing once it has expired.
    std::weak_ptr<bool> alive = alive_;
    const auto restore = [this, alive] {
        if (alive.lock()) eraseButtonOff_ = false;
    };
    overlay.closed = restore;
    // The overlay's button and the bar's own confirmation both lead to eraseEntireMap.
    overlay.makeCancelOverlay({.btnTxt = "Erase Map", .btnDoWhat = [this, alive] {
                                   if (alive.lock()) eraseEntireMap();
                               }});
    ctx_.shell.setUpBB(
        "Erase The Map", "message", "Do you truly wish to erase the entire map?",
        [this, alive] {
            if (alive.lock()) eraseEntireMap();
        },
        true, true);
}

void TileEditing::eraseEntireMap() {
    eraseButtonOff_ = false;
    auto& s = ctx_.play.state;
    // Checked again although eraseTheMap did so, because what is open may have changed between the
    // question and the answer.
    if (s.open.inGame()) return;
    s.view.moveTo({});
    auto* rows = ctx_.play.rows;
    if (!rows) return;
    std::weak_ptr<bool> alive = alive_;
    // The rebuild waits for the callback, so the map is not drawn again from rows still to be
    // erased. The request comes before rebuildMap, as in recentring.
    rows->eraseMap(s.open.mapId(), [this, alive] {
        if (!alive.lock()) return;
        ctx_.play.state.open.requestRebuild();
        rebuildMap();
    });
}

}  // namespace vellane::tiles
