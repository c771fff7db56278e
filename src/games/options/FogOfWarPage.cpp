// The fog of war sheet: the modes one at a time, choosing one, and the
// vision radius and ally view with their rolling labels.

#include "games/room/GamePages.h"

#include "core/events/ListenerRegistry.h"
#include "core/play/PlayState.h"
#include "games/options/SheetWiring.h"
#include "games/rules/FogOptions.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "shell/Shell.h"

namespace vellane::games {

using stage::EventType;
using stage::TweenProperty;

namespace {

// Shows one fog mode at a time and lets the user browse, choose and adjust it. Two values must be
// kept apart: state.currentFOW is the mode being looked at, while the settings in play_.fog hold
// the mode in force. Browsing or choosing unwires the sheet, makes the change and runs
// setUpFogOfWar again on the same sheet. Changing the radius or the ally view skips that rebuild
// and rolls only its label to the new value.
constexpr double kDimmedOptions = 0.35 * 1.25;

// A selector label's value and bound.
struct SelectorValue {
    int val = 0;
    int maxVal = 0;
};

QString radiusText(int radius) {
    return QStringLiteral("Radius ") + QString::number(radius);
}

// A mode's description takes a smaller type rather than losing its last line
// below the box.
void fitToBox(stage::TextField& field) {
    stage::TextFormat format = field.format();
    constexpr double kSmallest = 13;
    while (field.textHeight() > field.height() && format.size > kSmallest) {
        format.size -= 1;
        field.setFormat(format);
    }
}

}  // namespace

void GamePages::setUpFogOfWar() {
    state.goSubPage = QStringLiteral("fogOfWar");
    auto sheet = subPage();
    auto& registry = shell_.context().registry;
    // Listeners are registered against the sheet, which lets unwire take them all off together
    // before the sheet is set up again.
    auto wire = [&](const stage::ClipPtr& target, std::function<void()> action, const char* name) {
        wireOn(registry, sheet, target, EventType::Click, std::move(action), name);
    };
    std::weak_ptr<stage::Clip> weakSheet = sheet;
    // The sheet stays in place, so its old listeners must go before setUpFogOfWar adds new ones;
    // otherwise one click would act twice. If the sheet has gone in the meantime, the change is
    // not made either.
    auto again = [this, weakSheet](const std::function<void()>& change) {
        auto s = weakSheet.lock();
        if (!s) return;
        unwire(shell_.context().registry, s);
        change();
        setUpFogOfWar();
    };
    auto selectThisFOW = [this, again] {
        play_.open.requestGameRebuild();
        again([this] { play_.fog.chooseMode(chooseFogMode(play_.fog.settings().mode, state.currentFOW)); });
    };

    auto options = sheet->child("fogOptions");
    auto hit = options->child("hit");
    auto radius = options->child("radiusSelector");
    auto ally = options->child("allyViewSelector");
    const core::FogSettings fog = play_.fog.settings();
    // Compares the mode in force with the one being looked at. Chosen wires the selectors,
    // Available makes a tap on the options choose the mode, and the remaining case answers a tap
    // with a notice.
    const FogOptionState look = fogOptionState(fog.mode, state.currentFOW);
    options->setAlpha(look == FogOptionState::Chosen ? 1 : kDimmedOptions);
    // The hit area is shown only while the mode is not the chosen one, so that it does not take
    // the clicks meant for the selectors.
    hit->setVisible(look != FogOptionState::Chosen);
    options->child("fowOnBtn")->gotoAndStop(look == FogOptionState::Chosen ? 1 : 2);
    if (look == FogOptionState::Chosen) {
        for (const auto& [selector, allyView] : {std::pair{radius, false}, std::pair{ally, true}}) {
            std::weak_ptr<stage::Clip> weak = selector;
            const bool isAlly = allyView;
            for (const auto& [button, step] : {std::pair{"up", 1}, std::pair{"down", -1}}) {
                const int by = step;
                wire(
                    selector->child(button),
                    [this, weak, by, isAlly] {
                        if (auto s = weak.lock()) clickChangeVar(s, by, isAlly);
                    },
                    "clickChangeVar");
            }
        }
    } else if (look == FogOptionState::Available) {
        wire(hit, selectThisFOW, "selectThisFOW");
    } else {
        wire(
            hit, [this] { clickInactiveFog(); }, "clickInactiveFog");
    }

    const FogMode& shown = fogMode(state.currentFOW);
    const auto& ctx = shell_.context();
    auto desc = options->child("fOW")->field("fow_desc");
    ctx.formatTxt(desc, &shown.desc);
    fitToBox(*desc);
    ctx.formatTxt(options->child("fOW")->field("fow_examples"), &shown.examples);
    // The title names the mode being looked at, and whichFOW the one in force; after browsing, the
    // two can differ.
    sheet->field("fow_title")->setText(shown.name);
    sheet->field("whichFOW")->setText(fogMode(fog.mode).name);
    sheet->child("pgID")->child("idLine")->field("txt")->setText(QString());

    // Mode 0 shows neither selector. Their labels are filled all the same, because clickChangeVar
    // starts from the value stored on the label and not from the fog settings.
    radius->setVisible(state.currentFOW != 0);
    ally->setVisible(state.currentFOW != 0);
    auto allyLabel = ally->child("changedVar");
    allyLabel->field("txt")->setText(allyViewName(fog.allyView));
    allyLabel->data<SelectorValue>() = {fog.allyView, 1};
    auto radiusLabel = radius->child("changedVar");
    radiusLabel->field("txt")->setText(radiusText(fog.radius));
    radiusLabel->data<SelectorValue>() = {fog.radius, kMaxRadius};

    auto header = sheet->child("pgID");
    for (const auto& [arrow, step] : {std::pair{"pgFwd", 1}, std::pair{"pgBck", -1}}) {
        const int by = step;
        wire(
            header->child(arrow),
            [this, again, by] {
                // Browsing moves only the mode being looked at; the fog settings stay as they are
                // until the mode is chosen.
                again([this, by] { state.currentFOW = browseFogMode(state.currentFOW, by); });
            },
            "clickChangeArrow");
    }
    // Wired in all three cases, unlike the hit area, so the mode that results from a tap here is
    // left to chooseFogMode.
    wire(options->child("fowOnBtn"), selectThisFOW, "selectThisFOW");
}

// Takes the label's stored value one step on, passes the result to the fog settings, and rolls the
// label if the value changed.
void GamePages::clickChangeVar(const stage::ClipPtr& selector, int step, bool allyView) {
    play_.open.requestGameRebuild();
    auto label = selector->child("changedVar");
    const SelectorValue value = label->data<SelectorValue>();
    SelectorStep next;
    QString text;
    if (allyView) {
        next = stepAllyView(value.val, step);
        play_.fog.setAllyView(next.value != 0);
        text = allyViewName(next.value);
    } else {
        next = stepRadius(value.val, step);
        play_.fog.setRadius(next.value);
        text = radiusText(next.value);
    }
    // A step that changes nothing, such as one past a bound, leaves the label still.
    if (!next.changed) return;
    label->data<SelectorValue>().val = next.value;
    rollLabel(label, text, step);
}

// Rolls a temporary copy with the new text in while the label itself moves out. With home 40,
// height 20 and step 1, the copy goes from y 20 to 40 and the label from 40 to 60; with step -1
// the copy starts at 60 and the label ends at 20. Input stays blocked until the copy arrives, so a
// second roll cannot start from a label that is out of place.
void GamePages::rollLabel(const stage::ClipPtr& label, const QString& text, int step) {
    auto fresh = stage::ClipLibrary::make("FogValue");
    fresh->setName("rolling");
    fresh->field("txt")->setText(text);
    const double home = label->y();
    const double height = label->height();
    const double from = step > 0 ? -height : height;
    fresh->setPosition(label->x(), home + from);
    fresh->setAlpha(0);
    label->parentPtr()->addChild(fresh);
    shell_.blockers().hitBlockersOn("rollLabel");
    const double seconds = shell::Pages::pageFadeInTime / 36;
    stage::tween(label, {{TweenProperty::Y, home - from}, {TweenProperty::Alpha, 0}},
                 {.seconds = seconds, .ease = stage::Ease::SineIn});
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<stage::Clip> weakLabel = label;
    stage::tween(fresh, {{TweenProperty::Y, home}, {TweenProperty::Alpha, 1}},
                 {.seconds = seconds,
                  .ease = stage::Ease::SineIn,
                  .onComplete = [this, alive, weakLabel, fresh, text, home] {
                      if (!alive.lock()) return;
                      // The label carries the stored value and is the clip that setUpFogOfWar
                      // looks up, so it takes the new text and returns home, and the copy goes.
                      // Even if the label has gone, the copy is removed and the block lifted.
                      if (auto l = weakLabel.lock()) {
                          l->field("txt")->setText(text);
                          l->setY(home);
                          l->setAlpha(1);
                      }
                      fresh->removeFromParent();
                      shell_.blockers().hitBlockersOff("rollLabel");
                  }});
}

// Leaves both the mode in force and the one being looked at unchanged; the notice names the
// latter.
void GamePages::clickInactiveFog() {
    play_.open.requestGameRebuild();
    const QString text =
        "The " + fogMode(state.currentFOW).name + " Fog of War is not yet available. Check back soon!";
    shell_.dialog("Game Options", text, {.txt = QString(), .btnTxt = QString()},
                  [this] { shell_.overlay().clickCancelOverlay(); });
}

}  // namespace vellane::games
