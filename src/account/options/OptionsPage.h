#pragma once

#include "account/options/Toggles.h"
#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vellane::core {
class OpenPlay;
class ShortcutFile;
}  // namespace vellane::core

namespace vellane::account {

class Accounts;
class ShortcutEditor;
class AccountActions;

// What the options reach beyond the accounts. Hooks left empty do nothing.
struct OptionsServices {
    bool desktop = true;
    std::function<void()> playPageTurn;  // the page-turn sound at the volume chosen
    std::function<bool()> landscapeModeOn;
    std::function<QString()> cursor;  // the pointer graphic in use
    core::ShortcutFile* shortcuts = nullptr;
    // The open map and game, forgotten when the fog's look changes (the
    // next one is built afresh); none forgets nothing.
    core::OpenPlay* open = nullptr;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "OptionsServices", playPageTurn, landscapeModeOn, cursor, open);
    }
};

// One section of the carousel.
struct OptionSection {
    QString page;  // the section's clip class
    std::function<void(const stage::ClipPtr&)> setUp;
    QString iD;  // the caption of the carousel's header
};

// The options page ("config"): the signed-in name, sign-out and the patch
// notes, and a carousel of sections whose switches change the account's
// options, each sent to the account at once.
class OptionsPage {
public:
    OptionsPage(Accounts& accounts, OptionsServices services);
    ~OptionsPage();

    void setUpConfig();
    void changeSPage(int by);
    const std::vector<OptionSection>& sections() const { return sections_; }
    int configInd = 0;  // the section shown; kept for the run, 0 again at sign-out
    int configIndMax() const { return static_cast<int>(sections_.size()) - 1; }
    stage::ClipPtr sectionShown() const;

    ShortcutEditor& shortcutEditor() { return *shortcuts_; }
    AccountActions& actions() { return *actions_; }
    OptionsServices& services() { return services_; }

    // What the switches announce beyond the account's options.
    core::Signal<> soundSwitched;       // sounds on or off, or the volume changed
    core::Signal<> landscapeConfirmed;  // the other orientation was asked for and confirmed
    core::Signal<bool> mapLockSwitched;
    core::Signal<bool> centerPinSwitched;
    core::Signal<bool> maskingSwitched;
    core::Signal<const QString&> cursorChosen;  // another pointer graphic

    static constexpr double volumeOn = 0.8;
    static constexpr double volumeOff = 0.15;

private:
    void addSP(bool sPageChange = true);
    void wireHighlight(const stage::ClipPtr& arrow, const stage::ClipPtr& highlight);
    stage::ClipPtr toggleIn(const char* name) const;
    void putOption(const QJsonObject& body);
    void modal(const QString& text);
    void writeSavedPC();

    void setUpLockOptions(const stage::ClipPtr& section);
    void setUpSoundsOptions(const stage::ClipPtr& section);
    void setUpMapOptions(const stage::ClipPtr& section);
    void setUpTokensOptions(const stage::ClipPtr& section);
    void setUpCursorOptions(const stage::ClipPtr& section);
    void setUpIssuesOptions(const stage::ClipPtr& section);
    void setVolumeBtns();
    void clickSPV(int level);
    void clickVolumeStep(stage::Event& event);
    void markCursors(const stage::ClipPtr& section);
    void clickCur(const QString& graphic);

    void rememberMeToggle(bool on);
    void alwaysLockToggle(bool on);
    void realisticFOWToggle(bool on);
    void mapLockDeviceToggle(bool on);
    void readabilityToggle(bool on);
    void maskingToggle(bool on);
    void landscapeToggle(bool on);

    Accounts& accounts_;
    OptionsServices services_;
    Toggles toggles_;
    std::vector<OptionSection> sections_;
    std::unique_ptr<ShortcutEditor> shortcuts_;
    std::unique_ptr<AccountActions> actions_;
};

}  // namespace vellane::account
