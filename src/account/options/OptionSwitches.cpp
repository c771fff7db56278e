// The sections of the options page and what each switch does.

#include "account/Accounts.h"
#include "account/RuneLock.h"
#include "account/options/AccountActions.h"
#include "account/options/OptionsPage.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/OpenPlay.h"
#include "platform/stage/ClipLibrary.h"
#include "shell/Shell.h"
#include "storage/Database.h"
#include "storage/PasscodeCipher.h"

namespace vellane::account {

using stage::EventType;
using stage::Handler;

namespace {
// Hooks in OptionsServices may be empty, and calling an empty std::function throws
// std::bad_function_call, so the test comes first.
void run(const std::function<void()>& f) {
    if (f) f();
}
}  // namespace

// Called by both lock switches on each change, in either direction. Without an open user database
// it does nothing, and a database error is swallowed here so that the caller still goes on to
// change and send its option.
void OptionsPage::writeSavedPC() {
    auto& db = accounts_.services().database;
    if (!db.userOpen()) return;
    try {
        // The id is fixed at 1, so a later write updates the same row instead of adding another.
        // The passcode goes in encrypted.
        db.insertOrUpdateDB(storage::Db::User, accounts_.services().now(), "savedPC", {"id", "PC"},
                            {1, accounts_.services().cipher.encrypt(accounts_.session.passCode)});
    } catch (const storage::DbError&) {
        // The option still changes; the passcode is remembered at the next entry.
    }
}

void OptionsPage::setUpLockOptions(const stage::ClipPtr& s) {
    const auto& o = accounts_.session.options;
    toggles_.setToggle(
        s->child("rememberMe_toggle"), "Remember Me", [this](bool on) { rememberMeToggle(on); },
        o.rememberMeOn);
    toggles_.setToggle(
        s->child("alwaysLock_toggle"), "Lock on Sign In", [this](bool on) { alwaysLockToggle(on); },
        o.alwaysLockOn);
    // The field and the key sent differ in name: autoLockOn travels as "lockTimeout".
    toggles_.setToggle(
        s->child("autoLock_toggle"), "Lock on Idle",
        [this](bool on) {
            accounts_.session.options.autoLockOn = on;
            putOption({{"lockTimeout", on}});
        },
        o.autoLockOn);
    accounts_.shell().context().registry.addEL(
        s->child("changePasscode_btn"), EventType::Click, Handler([this] {
            accounts_.lock().lockTheApp({.mode = LockMode::Change, .fromWhere = "clickChangePC"});
        }),
        "clickChangePC");
}

// "Remember Me" and "Lock on Sign In" exclude each other: turning one on turns the other off,
// though both may be off together. The rule is kept here and, mirrored, in alwaysLockToggle, so a
// change to one needs the same change in the other.
void OptionsPage::rememberMeToggle(bool on) {
    auto& o = accounts_.session.options;
    if (on) {
        modal(
            "Turning this option on instructs the Vellane to bypass the sign in and lock pages when first "
            "entering.");
        if (o.alwaysLockOn) {
            o.alwaysLockOn = false;
            // The other option is already false by now; this only brings its switch into line.
            // toggleIn gives null if the section has gone, and then there is no switch to move.
            if (auto other = toggleIn("alwaysLock_toggle")) toggles_.activateToggle(other, false);
        }
    }
    writeSavedPC();
    o.rememberMeOn = on;
    // Both keys go in one request, because this turn may have changed both. With the lock on,
    // turning this switch on sends alwaysLock false and rememberMe true, so the account does not
    // hold the two as on together.
    putOption({{"alwaysLock", o.alwaysLockOn}, {"rememberMe", on}});
}

// The mirror of rememberMeToggle, except that the message belongs to turning off. Only turning on
// can clash with the other option, so turning off leaves rememberMeOn as it was.
void OptionsPage::alwaysLockToggle(bool on) {
    auto& o = accounts_.session.options;
    o.alwaysLockOn = on;
    if (!on)
        modal(
            "Turning this option off will allow you to bypass the locking mechanism when signing into the "
            "Vellane,\ryou rogue, you.");
    else if (o.rememberMeOn) {
        o.rememberMeOn = false;
        if (auto other = toggleIn("rememberMe_toggle")) toggles_.activateToggle(other, false);
    }
    writeSavedPC();
    putOption({{"alwaysLock", on}, {"rememberMe", o.rememberMeOn}});
}

void OptionsPage::setUpSoundsOptions(const stage::ClipPtr& s) {
    toggles_.setToggle(
        s->child("sounds_toggle"), "Sound On",
        [this](bool on) {
            accounts_.session.options.soundsOn = on;
            soundSwitched.notify();
            setVolumeBtns();
            putOption({{"soundsOn", on}});
        },
        accounts_.session.options.soundsOn);
    // The buttons need their first state before any switch is touched. This works because addSP
    // puts the section in its holder before running its set-up, so sectionShown already finds it.
    setVolumeBtns();
}

// Brings the volume buttons into line with the options; run at set-up, after the sound switch and
// after a click on a level. It looks the section up afresh and returns if the one shown has no
// sound switch, since a switch's turn may end after the user has moved on.
void OptionsPage::setVolumeBtns() {
    auto section = sectionShown();
    if (!section || !section->find("sounds_toggle")) return;
    const auto& o = accounts_.session.options;
    auto& reg = accounts_.shell().context().registry;
    for (const auto& child : section->children()) {
        const QString name = QString::fromStdString(child->name());
        if (!name.startsWith("volume_")) continue;
        // "volume_" has seven characters, so "volume_3" leaves "3" and gives level 3.
        const int level = name.mid(7).toInt();
        // One handler per level, so that it is registered once.
        const Handler click(this, &OptionsPage::clickVolumeStep);
        // Removing before adding keeps one listener per button however often this runs. With the
        // sound off the removal stands alone, so the dimmed buttons take no clicks.
        reg.removeEL(child, EventType::Click, click);
        if (o.soundsOn) {
            reg.addEL(child, EventType::Click, click, "clickSPV");
            // The buttons light up as a bar: at volume 2, volume_1 and volume_2 get 0.8 and
            // volume_3 gets 0.15.
            child->setAlpha(level <= static_cast<int>(o.currentVolume) ? volumeOn : volumeOff);
        } else {
            child->setAlpha(volumeOff);
        }
    }
}

// One method serves the whole row of buttons: the level is read back from the name of the object
// the listener sits on, in the same way as in setVolumeBtns.
void OptionsPage::clickVolumeStep(stage::Event& event) {
    auto* target = dynamic_cast<stage::DisplayObject*>(event.currentTarget());
    if (!target) return;
    clickSPV(QString::fromStdString(target->name()).mid(7).toInt());
}

// The new volume is stored first, because the buttons, the listeners of soundSwitched and the
// page-turn sound come after it and are meant to go by it. The sound lets the user hear the level
// just picked.
void OptionsPage::clickSPV(int level) {
    accounts_.session.options.currentVolume = static_cast<std::uint32_t>(level);
    setVolumeBtns();
    soundSwitched.notify();
    putOption({{"currentVolume", level}});
    run(services_.playPageTurn);
}

void OptionsPage::setUpMapOptions(const stage::ClipPtr& s) {
    auto& o = accounts_.session.options;
    // Builds the action for a switch that only sets one option and sends it. The member pointer
    // says which field, the key what it is called in the request. The inner lambda copies both, as
    // it runs long after this set-up has returned.
    const auto simple = [this](bool UserOptions::*field, const char* key) {
        return [this, field, key](bool on) {
            accounts_.session.options.*field = on;
            putOption({{key, on}});
        };
    };
    toggles_.setToggle(s->child("dragMomentum_toggle"), "Drag Momentum",
                       simple(&UserOptions::dragMomentumOn, "dragMomentum"), o.dragMomentumOn);
    toggles_.setToggle(
        s->child("mapLockDevice_toggle"), "Map Held In Place", [this](bool on) { mapLockDeviceToggle(on); },
        o.mapLockDeviceOn);
    toggles_.setToggle(s->child("mapZoomedIn_toggle"), "Start Zoomed In",
                       simple(&UserOptions::mapZoomedInOn, "mapZoomedIn"), o.mapZoomedInOn);
    toggles_.setToggle(
        s->child("realisticFOW_toggle"), "Realistic Fog of War", [this](bool on) { realisticFOWToggle(on); },
        o.realisticFOW);
    // Not built with simple, because the map has to hear of the change at once through
    // centerPinSwitched.
    toggles_.setToggle(
        s->child("mapCenterPin_toggle"), "Show Map Center Pin",
        [this](bool on) {
            accounts_.session.options.mapCenterPinOn = on;
            centerPinSwitched.notify(on);
            putOption({{"mapCenterPin", on}});
        },
        o.mapCenterPinOn);
}

void OptionsPage::realisticFOWToggle(bool on) {
    if (!on)
        modal(
            "Turning off Realistic Fog of War can help with app performance when using Fog of War in games.");
    // The option is set before the open play is dropped, so that whatever is built next finds the
    // new value. Without an open play service only the option changes.
    accounts_.session.options.realisticFOW = on;
    if (auto* open = services_.open) {
        open->forget();
        accounts_.shell().rightBar().leadIconsToRooms();
        open->forgetAll();
    }
    putOption({{"realisticFOW", on}});
}

void OptionsPage::mapLockDeviceToggle(bool on) {
    if (on)
        modal(
            "The map lock device allows you to hold the map in place.\rWhen editing a map or in a game, tap "
            "the "
            "prongs to engage and disengage.");
    // The option is set before the signal goes out, so a listener that reads the options sees the
    // same value as the one it is handed.
    accounts_.session.options.mapLockDeviceOn = on;
    mapLockSwitched.notify(on);
    putOption({{"mapLockDevice", on}});
}

void OptionsPage::setUpTokensOptions(const stage::ClipPtr& s) {
    auto& o = accounts_.session.options;
    const auto simple = [this](bool UserOptions::*field, const char* key) {
        return [this, field, key](bool on) {
            accounts_.session.options.*field = on;
            putOption({{key, on}});
        };
    };
    toggles_.setToggle(s->child("indicatePC_toggle"), "Indicate My PC",
                       simple(&UserOptions::playerTokenIndicatorOn, "playerTokenIndicator"),
                       o.playerTokenIndicatorOn);
    // Field and key must be paired with care, as their names do not match: tokenWobbleOn is sent
    // as "wiggleToken".
    toggles_.setToggle(s->child("tokenWobble_toggle"), "Tokens Wobble",
                       simple(&UserOptions::tokenWobbleOn, "wiggleToken"), o.tokenWobbleOn);
    toggles_.setToggle(s->child("foeRingRandom_toggle"), "FOE Rings Random",
                       simple(&UserOptions::foeTokenRingRandomOn, "foeTokenRingRandom"),
                       o.foeTokenRingRandomOn);
}

// Each clip in the section except "hint" is one choice, and its name is the name of the pointer
// graphic. A new pointer therefore needs only a clip of that name in the section, while any other
// clip added there would become a choice as well.
void OptionsPage::setUpCursorOptions(const stage::ClipPtr& s) {
    auto& reg = accounts_.shell().context().registry;
    for (const auto& child : s->children()) {
        auto choice = std::dynamic_pointer_cast<stage::Clip>(child);
        if (!choice || choice->name() == "hint") continue;
        // The whole choice takes the click, not only its drawn parts.
        auto hit = stage::ClipLibrary::make("HitArea");
        hit->setName("hit");
        hit->setAlpha(0);
        // Measured before the hit area is added, which would otherwise count towards the bounds.
        const QRectF b = choice->localBounds();
        // Small graphics get a minimum size to click on. Bounds of 40 by 30 give a hit area 60
        // wide and 60 * 1.25 = 75 high, placed at -24, -9.
        hit->setWidth(std::max(b.width(), 60.0));
        hit->setHeight(std::max(b.height(), 60.0) * 1.25);
        hit->setPosition(-0.4 * hit->width(), -0.12 * hit->height());
        choice->addChild(hit);
        const QString graphic = QString::fromStdString(choice->name());
        reg.addEL(choice, EventType::Click, Handler([this, graphic] { clickCur(graphic); }), "clickCur");
    }
    markCursors(s);
}

void OptionsPage::markCursors(const stage::ClipPtr& s) {
    const QString current = services_.cursor ? services_.cursor() : QString();
    for (const auto& child : s->children()) {
        auto choice = std::dynamic_pointer_cast<stage::Clip>(child);
        if (!choice || choice->name() == "hint") continue;
        const bool chosen = QString::fromStdString(choice->name()) == current;
        // Layer blending composes the clip as one picture before its alpha applies, so overlapping
        // parts do not show through each other when it is dimmed.
        choice->setBlendMode(stage::BlendMode::Layer);
        choice->setAlpha(chosen ? 1 : 0.35);
        // Frame 1 is the look of the chosen pointer, frame 2 that of the others.
        choice->gotoAndStop(chosen ? 1 : 2);
    }
}

// A click on the pointer already in use changes nothing. Nothing is sent to the account from here;
// the choice goes out through cursorChosen alone.
void OptionsPage::clickCur(const QString& graphic) {
    if (!services_.cursor || graphic == services_.cursor()) return;
    cursorChosen.notify(graphic);
    // markCursors asks the cursor hook again, so a listener of cursorChosen must have changed the
    // pointer by the time notify returns, or the old choice stays marked.
    if (auto s = sectionShown()) markCursors(s);
}

void OptionsPage::setUpIssuesOptions(const stage::ClipPtr& s) {
    auto& ctx = accounts_.shell().context();
    auto& reg = ctx.registry;
    reg.addEL(s->child("deleteAcct_btn"), EventType::Click, Handler([this] { actions_->clickDeleteAcct(); }),
              "clickDeleteAcct");
    reg.addEL(s->child("resetApp_btn"), EventType::Click, Handler([this] { accounts_.clickResetApp(); }),
              "clickResetApp");
    reg.addEL(s->child("contactUs_btn"), EventType::Click, Handler([this] { actions_->clickContactUs(); }),
              "clickContactUs");
    reg.addEL(s->child("uploadLocal_btn"), EventType::Click,
              Handler([this] { actions_->clickUploadLocal(); }), "clickUploadLocal");
    const auto& o = accounts_.session.options;
    toggles_.setToggle(
        s->child("maskingOn_toggle"), "Use Masking", [this](bool on) { maskingToggle(on); }, o.useMaskingOn);
    toggles_.setToggle(
        s->child("readability_toggle"), "Readability Mode", [this](bool on) { readabilityToggle(on); },
        o.readabilityMode);
    // Unlike the other switches here, this one takes its state from a hook and not from the
    // account's options. The first half of the test asks whether the hook is wired, the second
    // calls it; unwired counts as off.
    toggles_.setToggle(
        s->child("landscapeMode_toggle"), "Landscape Mode", [this](bool on) { landscapeToggle(on); },
        services_.landscapeModeOn && services_.landscapeModeOn());
    const QString number = "Your account number is " + QString::number(accounts_.session.currentUser) + ".";
    ctx.formatTxt(s->field("acctNumber"), &number);
}

void OptionsPage::maskingToggle(bool on) {
    modal(on ? "Turning on masking is recommended and enables greater visual quality on token icons, bottom "
               "bar "
               "messages, and other graphics."
             : "Turning off masking can clear up visual glitches on token icons, bottom bar messages, and "
               "other "
               "graphics.");
    accounts_.session.options.useMaskingOn = on;
    maskingSwitched.notify(on);
    putOption({{"useMasking", on}});
}

void OptionsPage::readabilityToggle(bool on) {
    auto& shell = accounts_.shell();
    auto& ctx = shell.context();
    // The mode is kept twice, in the account's options and in the shell's context. Both are set
    // before the texts below are fixed, so that the work runs under the new mode.
    accounts_.session.options.readabilityMode = on;
    ctx.readabilityMode = on;
    if (on)
        modal(
            "Turning Readability Mode on changes the font throughout most of the Vellane to a more legibile "
            "one.");
    // Texts already on screen have to be redone by hand: the bottom bar, the right bar's captions
    // and the current page. Sections opened later pass through fixTextFields in addSP.
    ctx.fixTextFields(shell.bottomBar().clip());
    shell.rightBar().fitCaptions();
    if (auto page = shell.pages().getTheContent("readability")) ctx.fixTextFields(page);
    putOption({{"readabilityMode", on}});
}

// The switch only asks. The turn itself is left to the listeners of landscapeConfirmed, and no
// option is sent to the account.
void OptionsPage::landscapeToggle(bool on) {
    auto& shell = accounts_.shell();
    // Shared by the two callbacks below, which both outlive this call: one records the answer, the
    // other reads it once the overlay has closed.
    auto confirmed = std::make_shared<bool>(false);
    shell.dialog("Options",
                 on ? "Landscape mode is perfect for tablets."
                    : "Portrait mode is ideal for\rphones and other smaller devices.",
                 {.btnTxt = "Turn On"}, [this, confirmed] {
                     *confirmed = true;
                     // The answer is recorded before this line because removing the overlay can
                     // set off the afterClose callback, which would otherwise take the turn for a
                     // dismissal.
                     accounts_.shell().overlay().removeCancelOverlay();
                     landscapeConfirmed.notify();
                 });
    // Dismissed without the button: the switch shows the mode in force again.
    shell.overlay().afterClose([this, confirmed] {
        if (*confirmed) return;
        // Example: in portrait the switch is moved to on and the dialog dismissed. The switch says
        // on, the hook says off, so the switch is activated once more to go back. If they agree,
        // or the section is no longer shown, nothing is touched.
        if (auto toggle = toggleIn("landscapeMode_toggle");
            toggle && services_.landscapeModeOn && Toggles::isOn(toggle) != services_.landscapeModeOn())
            toggles_.activateToggle(toggle, false);
    });
}

}  // namespace vellane::account
