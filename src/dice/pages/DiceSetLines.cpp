// The lines of the dice roller's list: one set each, edited in place; every
// edit changes only the set's entry and marks it for the next save.

#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "dice/pages/DicePages.h"
#include "dice/rules/TrayLabels.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"

namespace vellane::dice {

using stage::ClipLibrary;
using stage::ClipPtr;
using stage::EventType;
using stage::Handler;
using stage::TweenProperty;

namespace {
constexpr double kSpinSeconds = 0.35;
constexpr double kListFade = 8.0 / 24;
constexpr double kAddRowGap = 12;

// The position of a line's set in the list of sets.
struct LinePosition {
    // Set once when the line is built, to the same number as in the line's name "diceSet<n>".
    // Deleting another set does not renumber it.
    int dslInt = 0;
};

// The library's class for a die has a capital, as in "D20"; dieName below gives the clip's own
// name, "d20", which the add row's buttons use too.
std::string dieClass(std::int64_t sides) {
    return "D" + std::to_string(sides);
}
std::string dieName(std::int64_t sides) {
    return "d" + std::to_string(sides);
}
bool knownDie(std::int64_t sides) {
    const auto& types = dieTypes();
    return std::find(types.begin(), types.end(), sides) != types.end();
}
}  // namespace

// Null while no list is on show, so callers check the result before they touch a line. The lookup
// goes by name because the list also holds its background and its add row among its children.
ClipPtr DicePages::lineAt(int position) const {
    auto l = list();
    return l ? l->child("diceSet" + std::to_string(position)) : nullptr;
}

// Loads the sets of whichever token is chosen at this moment, so a caller must settle the choice
// first. The height is set once at the end, when every line is in place to be measured.
void DicePages::addDiceSetLines(const ClipPtr& list) {
    list->setAlpha(0);
    fadeListIn(list);
    syncContext();
    const std::int64_t owner =
        gameIndex_ == kDefaultsSubPage ? kDefaultSets : services_.play->dice.designKey();
    sets_.getDSValues(owner);
    for (int i = 0; i < static_cast<int>(sets_.dsValues().size()); ++i) addDiceSetLine(list, i);
    setDSHeight(list);
}

void DicePages::addDiceSetLine(const ClipPtr& list, int position) {
    auto& registry = shell_.context().registry;
    // The handlers that edit the set capture its position and look the entry up again, because its
    // values may have changed by the time of a click.
    const DiceSetEntry& e = sets_.dsValues().at(static_cast<std::size_t>(position));
    auto line = ClipLibrary::make("DiceSetLine");
    line->setName("diceSet" + std::to_string(position));
    shell_.pages().formatPgTxt(line);
    line->data<LinePosition>().dslInt = position;
    if (position == 0) {
        // The first set of a list stays: a token always keeps one.
        line->child("delete_btn")->setVisible(false);
        line->child("delete_littleBtn")->setVisible(false);
    }
    registry.addEL(line->child("delete_btn"), EventType::Click,
                   Handler([this, position] { deleteDS(position); }), "deleteDS");
    // Deleted sets keep their positions but have no line, so they are taken off to find the row.
    // With positions 0 to 4 and one of them deleted, a new set at position 5 goes to row 4, at 95
    // plus four line heights.
    const int deleted = static_cast<int>(sets_.dsToDelete().size());
    line->setPosition(lineX, firstLineY + (position - deleted) * line->height());
    list->addChild(line);

    line->child("numDie")->field("txt")->setText(QString::number(e.amt) + "d");
    line->child("amtBonus")->field("txt")->setText(bonusText(e.bonus));
    auto holder = line->child("dieHolder");
    auto placeholder = holder->childAt(0);
    // The placeholder lends the die its scale and place and then leaves, which makes the die child
    // 0 of the holder, where animateValue looks for it.
    if (knownDie(e.dieValue)) {
        auto die = ClipLibrary::make(dieClass(e.dieValue));
        die->setName(dieName(e.dieValue));
        die->setScale(placeholder->scaleX());
        die->setPosition(placeholder->x(), placeholder->y());
        holder->removeChildAt(0);
        holder->addChild(die);
    } else {
        // A stored value that no die has: the count of sides stands for it.
        placeholder->setName(dieName(e.dieValue));
        if (auto clip = std::dynamic_pointer_cast<stage::Clip>(placeholder))
            clip->field("txt")->setText(QString::number(e.dieValue));
    }
    registry.addEL(line->child("rollIt"), EventType::Click, Handler([this, line] { clickRollIt(line); }),
                   "clickRollIt");
    auto name = line->field("diceSetName");
    // Clearing the field does not lose the name: if nothing is typed, rename puts the accepted one
    // back when the focus leaves.
    registry.addEL(line->child("rename_btn"), EventType::Click, Handler([this, name] {
                       name->setText({});
                       shell_.context().stage.setFocus(name);
                   }),
                   "renameIt");
    registry.addEL(name, EventType::FocusOut,
                   Handler([this, position, name] { rename(position, name->text()); }), "outRenameIt");

    auto toggle = line->child("visibleToggle");
    auto toggleBtn = line->find("visibleToggle_btn");
    // Hiding a roll is offered for games alone; clickVisible turns away the other sub-pages as
    // well.
    if (onGameSubPage()) {
        registry.addEL(toggleBtn, EventType::Click, Handler([this, position] { clickVisible(position); }),
                       "clickVisible");
    } else {
        toggleBtn->setVisible(false);
        toggle->setVisible(false);
    }
    toggle->setAlpha(0.4 + 0.6 * static_cast<double>(e.dieVisible));
    toggle->field("txt")->setText(e.dieVisible ? QStringLiteral("Public Roll") : QStringLiteral("Hidden"));
    name->setText(e.dsName);
    // The cover holds the last accepted name, which rename falls back on when the field is left
    // empty.
    line->child("diceSetNameCover")->data<QString>() = e.dsName;
    // Each button is paired with the value it changes and the direction. The names are string
    // literals, which last as long as the program, so the handlers can hold bare pointers to them.
    const std::pair<const char*, std::pair<const char*, int>> spinners[] = {
        {"numberDieUp", {"numDie", 1}},     {"numberDieDown", {"numDie", -1}},
        {"dieHolderUp", {"dieHolder", 1}},  {"dieHolderDown", {"dieHolder", -1}},
        {"amountBonusUp", {"amtBonus", 1}}, {"amountBonusDown", {"amtBonus", -1}}};
    for (const auto& [button, target] : spinners) {
        const char* value = target.first;
        const int step = target.second;
        registry.addEL(line->child(button), EventType::Click,
                       Handler([this, position, value, step] { spin(position, value, step); }), "spinner");
    }
}

// The add row and the background count towards the list's height, so both are tucked away at the
// top before the lines are measured. Without that, each call would measure the layout left by the
// one before and the list would keep growing.
void DicePages::setDSHeight(const ClipPtr& list) {
    auto addRow = list->child("addDiceSet");
    auto bg = list->find("dsBG");
    addRow->setY(17);
    bg->setHeight(2);
    const double height = list->height();
    // With the text at y 10 and a measured height of 300, the add row goes to 322. It must be in
    // place before the background is stretched, so that the background reaches below it.
    addRow->setY(list->field("txt")->y() + height + kAddRowGap);
    bg->setHeight(list->height());
}

void DicePages::setAddDiceSetBtns(const ClipPtr& list) {
    auto row = list->child("addDiceSet");
    // The buttons are found by die name, so a die added to dieTypes needs a button of that name in
    // the row.
    for (std::int64_t sides : dieTypes())
        shell_.context().registry.addEL(row->child(dieName(sides)), EventType::Click,
                                        Handler([this, sides] { makeNewDiceSet(sides); }), "makeNewDiceSet");
}

// The invisilock layer stays up until the fade is done, and the completion takes it down again. A
// new way out of this method must not leave it visible.
void DicePages::fadeListIn(const ClipPtr& list) {
    auto& invisilock = shell_.context().layers.invisilock;
    invisilock->setVisible(true);
    list->setAlpha(0);
    std::weak_ptr<bool> alive = alive_;
    stage::tween(list, {{TweenProperty::Alpha, 1}},
                 {.seconds = kListFade, .ease = stage::Ease::SineIn, .onComplete = [this, alive] {
                      // The page may be destroyed before the tween ends. alive_ goes with it, so
                      // the weak pointer tells whether "this" can still be used.
                      if (!alive.expired()) shell_.context().layers.invisilock->setVisible(false);
                  }});
}

// The value rolls down as it grows and up as it shrinks.
void DicePages::animateValue(const ClipPtr& line, const char* childName, const ClipPtr& fresh, int step) {
    auto& shell = shell_;
    // A die's name changes with its sides, so it is found as the holder's first child; the other
    // two values keep fixed names on the line itself.
    const bool isDie = std::string_view(childName) == "dieHolder";
    ClipPtr parent = isDie ? line->child("dieHolder") : line;
    auto old = isDie ? std::dynamic_pointer_cast<stage::Clip>(parent->childAt(0)) : line->child(childName);
    // With a height of 40 and a step of 1, the new clip starts 20 above its place and the old one
    // ends 20 below it; a step of -1 swaps the two.
    const double d = 0.5 * old->height();
    fresh->setPosition(old->x(), old->y() - step * d);
    if (isDie) fresh->setScale(old->scaleX());
    const double targetAlpha = old->alpha();
    fresh->setAlpha(0);
    // Taking the old clip's index pushes the old one up by one. In the die holder this makes the
    // new die child 0, ready for the next spin.
    parent->addChildAt(fresh, parent->childIndex(*old));
    // The old clip gives up its name at once, so that a lookup during the animation finds the new
    // one.
    old->setName(old->name() + "_leaving");
    shell.blockers().hitBlockersOn("spinner");
    auto& invisilock = shell.context().layers.invisilock;
    invisilock->setVisible(true);
    stage::tween(fresh, {{TweenProperty::Y, old->y()}, {TweenProperty::Alpha, targetAlpha}},
                 {.seconds = kSpinSeconds, .ease = stage::Ease::SineIn});
    auto& registry = shell.context().registry;
    // The completion undoes both locks set above. It captures the shell and the registry but not
    // the page, so it needs no check that the page is still there.
    stage::tween(
        old, {{TweenProperty::Y, old->y() + step * d}, {TweenProperty::Alpha, 0}},
        {.seconds = kSpinSeconds, .ease = stage::Ease::SineIn, .onComplete = [&shell, &registry, old] {
             registry.killChild(old);
             shell.blockers().hitBlockersOff("spinner");
             shell.context().layers.invisilock->setVisible(false);
         }});
}

void DicePages::spin(int position, const char* value, int step) {
    auto line = lineAt(position);
    if (!line || position >= static_cast<int>(sets_.dsValues().size())) return;
    // A copy, because the change made below alters the stored entry while the old values are still
    // needed to work out the new ones.
    const DiceSetEntry e = sets_.dsValues()[static_cast<std::size_t>(position)];
    const std::string_view which = value;
    if (which == "numDie") {
        const std::int64_t amt = e.amt + step;
        // Returning before the change leaves the entry unmarked: at 1d a step down gives 0, and
        // nothing is saved or animated.
        if (amt < 1) return;  // a set has at least one die
        sets_.change(static_cast<std::size_t>(position), [amt](DiceSetEntry& x) { x.amt = amt; });
        auto fresh = ClipLibrary::make("NumDie");
        fresh->setName("numDie");
        shell_.pages().formatPgTxt(fresh);
        fresh->field("txt")->setText(QString::number(amt) + "d");
        animateValue(line, "numDie", fresh, step);
    } else if (which == "amtBonus") {
        // The bonus has no limit in either direction here, so it may go below zero.
        const std::int64_t bonus = e.bonus + step;
        sets_.change(static_cast<std::size_t>(position), [bonus](DiceSetEntry& x) { x.bonus = bonus; });
        auto fresh = ClipLibrary::make("AmtBonus");
        fresh->setName("amtBonus");
        shell_.pages().formatPgTxt(fresh);
        fresh->field("txt")->setText(bonusText(bonus));
        animateValue(line, "amtBonus", fresh, step);
    } else {
        // Whatever is not one of the two names above is taken as the die, so a new kind of value
        // needs its own branch before this one.
        const std::int64_t sides = stepDie(e.dieValue, step);
        sets_.change(static_cast<std::size_t>(position), [sides](DiceSetEntry& x) { x.dieValue = sides; });
        auto fresh = ClipLibrary::make(dieClass(sides));
        fresh->setName(dieName(sides));
        animateValue(line, "dieHolder", fresh, step);
    }
}

void DicePages::clickVisible(int position) {
    auto line = lineAt(position);
    if (!line || !onGameSubPage()) return;
    // The flag tells the state after the click: a set with dieVisible 1 gives true here and is
    // stored as 0. Any value other than 0 counts as visible.
    const bool nowHidden = sets_.dsValues().at(static_cast<std::size_t>(position)).dieVisible != 0;
    const std::int64_t visible = nowHidden ? 0 : 1;
    sets_.change(static_cast<std::size_t>(position), [visible](DiceSetEntry& x) { x.dieVisible = visible; });
    auto toggle = line->child("visibleToggle");
    toggle->field("txt")->setText(visible ? QStringLiteral("Public Roll") : QStringLiteral("Hidden"));
    toggle->setAlpha(0.5 + 0.5 * static_cast<double>(visible));
    if (nowHidden && !seenReminder_) showReminder();
}

void DicePages::showReminder() {
    seenReminder_ = true;
    // The wording depends on who hosts the game; requestGameTray passes the host on from the
    // game's ownerId.
    const bool host = services_.play->dice.host() == services_.currentUser();
    const QString text =
        host ? QStringLiteral(
                   "Hiding a dice set means that when you roll it, the result will be hidden from your "
                   "players.")
             : QStringLiteral(
                   "Hiding a dice set means that when you roll it, the result will only be visible to "
                   "you and the game host.");
    shell_.overlay().makeCancelOverlay({.btnTxt = "Okay", .openbb = false});
    shell_.setUpBB(
        "", "message", shell_.context().words(text), [this] { shell_.overlay().clickCancelOverlay(); }, true,
        true);
}

void DicePages::rename(int position, const QString& typed) {
    auto line = lineAt(position);
    if (!line) return;
    const QString name = typed.trimmed();
    // A reference into the line's own data, so assigning to it below changes what the next empty
    // entry falls back on.
    auto& accepted = line->child("diceSetNameCover")->data<QString>();
    if (name.isEmpty()) {
        line->field("diceSetName")->setText(accepted);
        return;
    }
    // The same name again still counts as an edit: the set is stored and sent anew.
    line->field("diceSetName")->setText(name);
    accepted = name;
    sets_.change(static_cast<std::size_t>(position), [name](DiceSetEntry& x) { x.dsName = name; });
}

void DicePages::makeNewDiceSet(std::int64_t sides) {
    auto l = list();
    if (!l) return;
    // The name and the order are both worked out from the sets as they are before the new one is
    // added. A last displayOrder of 4 gives 5.
    const auto& values = sets_.dsValues();
    // With no set yet (a game's tray still on its way) the new one is the first.
    const std::int64_t order = values.empty() ? 1 : values.back().displayOrder + 1;
    sets_.addSet({.amt = 1,
                  .dieValue = sides,
                  .bonus = 0,
                  .dieVisible = 1,
                  .dsName = newSetName(values),
                  .id = kNoRow,
                  .color = 0,
                  .displayOrder = order,
                  .changed = true});
    addDiceSetLine(l, static_cast<int>(sets_.dsValues().size()) - 1);
    setDSHeight(l);
    fadeListIn(l);
    // A list taller than the 475 gap is scrolled to its end, which brings the new line into view;
    // a shorter one goes back to its top position.
    l->setY(l->height() > gapH ? bottomScroll(l) : listTop);
}

// Later lines move up but keep their names and positions, and their handlers with them. Deleting
// position 1 of four leaves diceSet2 and diceSet3 one row higher. This relies on remove leaving
// the later entries at their old positions in dsValues.
void DicePages::deleteDS(int position) {
    auto l = list();
    auto line = lineAt(position);
    if (!l || !line || position == 0) return;
    sets_.remove(static_cast<std::size_t>(position));
    const double step = line->height();
    // Positions whose line was deleted earlier give null here and are passed over.
    for (int i = position + 1; i < static_cast<int>(sets_.dsValues().size()); ++i)
        if (auto later = lineAt(i)) later->setY(later->y() - step);
    shell_.context().registry.killChild(line);
    setDSHeight(l);
    fadeListIn(l);
    if (l->height() > gapH) {
        // A list scrolled further up has a smaller y. Below the new bottom position it would show
        // empty space under its end, so it is pulled back down.
        if (l->y() < bottomScroll(l)) l->setY(bottomScroll(l));
    } else {
        l->setY(listTop);
    }
}

}  // namespace vellane::dice
