// The in-game dice bar and every roll: the sets of the token tapped on a
// game's map in the bottom bar, and the roll overlay over the page or map.

#include "chat/ChatStore.h"
#include "chat/pages/ChatPages.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "dice/pages/DicePages.h"
#include "dice/rules/TrayLabels.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "shell/Shell.h"

namespace vellane::dice {

using stage::ClipLibrary;
using stage::ClipPtr;
using stage::EventType;
using stage::Handler;

namespace {
// The distance between the left edges of two neighbouring lines, before any shrinking of the row.
constexpr double kBarLineStep = 124;
constexpr double kBarWidth = 600;

// The set a line rolls, as the line showed it.
struct LineSet {
    // A copy, so the line rolls what it displays even if the store's list is replaced afterwards.
    RolledSet set;
};
}  // namespace

// Another tap on the same token while its dice are in the bar renews only the title. A different
// token, or other content in the bar, goes through setUpBB with the name under which the
// constructor registered getDiceSetsBB.
void DicePages::showTokenDice(std::int64_t placementId, std::int64_t tokenDbId, const QString& displayName) {
    auto& play = *services_.play;
    // This has to come first, since getDiceSetsBB reads the token back from play.dice.
    const bool changed = play.dice.rollAs(placementId, tokenDbId, displayName);
    const bool same = !changed && shell_.bottomBar().current().content == QLatin1String("diceSetsBB");
    const QString title = possessiveDice(displayName);
    if (same)
        shell_.bottomBar().bbTitleSays(title);
    else
        shell_.setUpBB(title, "diceSetsBB", "");
}

void DicePages::getDiceSetsBB() {
    auto& play = *services_.play;
    shell_.pages().mapModes().push(net::MapUse::Game, core::PageKey::diceSetsBB);
    overMap.notify();
    // The store's context must name this token before its sets are loaded.
    syncContext();
    sets_.getDSValues(play.dice.designKey(), false);

    auto& registry = shell_.context().registry;
    const auto& layout = shell_.context().layout;
    auto strip = ClipLibrary::make("DiceSetsBB");
    strip->setName("diceSetsBB");
    shell_.pages().formatPgTxt(strip);
    // Centred in the layout: with an appWidth of 1000 the strip starts 200 from the left edge.
    strip->setX(layout.leftAlign() + (layout.appWidth - kBarWidth) / 2);
    auto lines = strip->child("lines");
    const auto& values = sets_.dsValues();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const DiceSetEntry& e = values[i];
        auto line = ClipLibrary::make("DiceSetLineBB");
        line->setName("diceSetBB" + std::to_string(i));
        shell_.pages().formatPgTxt(line);
        // Lines start at 0, 124, 248 and so on.
        line->setX(kBarLineStep * static_cast<double>(i));
        line->field("formula")->setText(QString::number(e.amt) + "d" + QString::number(e.dieValue) +
                                        bonusText(e.bonus));
        line->field("name")->setText(e.dsName);
        const auto& types = dieTypes();
        // A die size outside dieTypes gets no picture; the formula still tells what the line
        // rolls.
        if (std::find(types.begin(), types.end(), e.dieValue) != types.end()) {
            auto die = ClipLibrary::make("D" + std::to_string(e.dieValue));
            die->setScale(0.36);
            die->field("txt")->setText({});
            line->child("dieHolder")->addChild(die);
        }
        line->data<LineSet>().set = {.amt = e.amt,
                                     .dieValue = e.dieValue,
                                     .bonus = e.bonus,
                                     .visible = e.dieVisible != 0,
                                     .dsName = e.dsName};
        // Held weakly, or the line's own listener would keep it after the strip goes.
        std::weak_ptr<stage::Clip> weakLine = line;
        registry.addEL(line->find("rollIt"), EventType::Click, Handler([this, weakLine] {
                           if (auto l = weakLine.lock()) clickRollIt(l);
                       }),
                       "clickRollIt");
        lines->addChild(line);
    }
    // More sets than the strip holds: the row shrinks to fit between its buttons.
    const double room = kBarWidth - 150;
    if (lines->width() > room) lines->setScale(room / lines->width());
    registry.addEL(strip->child("edit_btn"), EventType::Click,
                   Handler([this] { shell_.setUpPage(core::PageKey::dicesets); }), "editDiceSets");
    registry.addEL(strip->child("back_btn"), EventType::Click, Handler([this] { shell_.appGoBack(); }),
                   "diceSetsBBBack");
    shell_.bottomBar().addContent(strip);
}

// Rolls the set of the clicked line, whether it is in the bar or on the dice page. The roller
// keeps the result, which showOverlay then reads back as the last roll.
void DicePages::clickRollIt(const ClipPtr& line) {
    auto& play = *services_.play;
    // The map's tools go away first.
    overMap.notify();

    RolledSet set;
    // A bar line carries its set, so its name is not parsed; a name like diceSetBB2 has no number
    // at the place read below.
    if (const auto* fromBar = line->findData<LineSet>()) {
        set = fromBar->set;
    } else {
        // The number starts after seven characters, so diceSet3 gives 3, and a name with nothing
        // after them gives 0. What follows must begin with a number, or std::stoi throws.
        const int position = line->name().size() > 7 ? std::stoi(line->name().substr(7)) : 0;
        const auto& values = sets_.dsValues();
        // A position that the list does not have rolls nothing.
        if (position < 0 || position >= static_cast<int>(values.size())) return;
        const DiceSetEntry& e = values[static_cast<std::size_t>(position)];
        set = {.amt = e.amt,
               .dieValue = e.dieValue,
               .bonus = e.bonus,
               .visible = e.dieVisible != 0,
               .dsName = e.dsName};
    }
    const core::DiceChoice& dice = play.dice;
    if (services_.chat) services_.chat->store().rooms().newestChatRoom = dice.rollerGame().key();
    // The roller works with a pointer to this store, so the context is brought up to date before
    // the roll.
    syncContext();
    // A host that is not known is passed as -1.
    const Roll& r = roller_.clickRollIt(set, {.gameId = dice.rollerGame().key(),
                                              .selectedToken = dice.entryKey(),
                                              .tokenDbId = dice.designKey(),
                                              .tokenLabel = dice.tokenName(),
                                              .hostId = dice.host().value_or(-1)});
    // Only the dice page has a line of text for the result; a roll from the bar shows just the
    // overlay.
    if (shell_.pages().currentPg() == core::PageKey::dicesets)
        if (auto l = list())
            l->field("txt")->setText(pageResultText(
                r, roller_.lastRoller(), [this](const QString& t) { return shell_.context().words(t); }));
    showOverlay(Replay::No);
}

void DicePages::killRollOverlayOnStage() {
    // The Handler is made from the same object and method as the one showOverlay adds, which is
    // what lets the registry find it; a lambda would not match.
    shell_.context().registry.removeEL(shell_.context().stage, EventType::Click,
                                       Handler(this, &DicePages::killRollOverlayOnStage));
    // This does nothing if a click on the overlay itself has already removed it.
    overlay_.killRollOverlay();
    shell_.context().layers.invisilock->setVisible(false);
}

// Shows the last roll with its dice settled. After wireList has forgotten the roll there is
// nothing to show.
void DicePages::lookAtRollAgain() {
    if (roller_.lastRoll()) showOverlay(Replay::Yes);
}

// Chooses where the overlay goes, then hands the last roll to overlay_. On a map the parent is the
// application clip, elsewhere the page that holds the current content.
void DicePages::showOverlay(Replay replay) {
    const auto& last = roller_.lastRoll();
    if (!last) return;
    auto& layers = shell_.context().layers;
    const auto& layout = shell_.context().layout;
    auto& invisilock = layers.invisilock;
    OverlayPlace place{.widescreen = layout.widescreenAspect};
    if (shell_.pages().onMap()) {
        place.parent = layers.app.get();
        // Above the frame and its shadows, under the drag layer and the bars.
        place.index = layers.app->childIndex(*layers.leftShadow) + 1;
        place.contentScale = core::Layout::appResizer;
        const double w = layout.appWidth, h = layout.appHeight;
        // The whole layout area, placed from its own left and top edges.
        place.backdrop = QRectF(layout.leftAlign(), layout.topAlign(), w, h);
    } else {
        auto content = shell_.pages().getTheContent("makeRollOverlay");
        auto page = content ? content->parentPtr() : nullptr;
        if (!page) return;
        // Found by the name that makeRollOverlay gives its container.
        if (auto old = page->find("rollOverlay")) shell_.context().registry.killChild(old);
        place.parent = page.get();
        // The page's lowest child serves as its background. The overlay becomes a sibling of it,
        // so these coordinates need no conversion.
        const auto bg = page->childAt(0);
        place.backdrop = QRectF(bg->x(), bg->y(), bg->width(), bg->height());
    }
    // Stays visible during the fade. If a newer roll overtakes this one, only the newer roll's
    // callback runs and hides it.
    invisilock->setVisible(true);
    std::weak_ptr<bool> alive = alive_;
    overlay_.makeRollOverlay(*last, roller_.lastRoller(), replay, place, [this, alive] {
        if (alive.expired()) return;
        auto& lock = shell_.context().layers.invisilock;
        // The stage listener below is added only after the fade, so the click that made the roll
        // cannot close its own overlay.
        lock->setVisible(false);
        // On a map a click anywhere closes it.
        if (shell_.pages().onMap())
            shell_.context().registry.addEL(shell_.context().stage, EventType::Click,
                                            Handler(this, &DicePages::killRollOverlayOnStage),
                                            "killRollOverlay");
    });
}

}  // namespace vellane::dice
