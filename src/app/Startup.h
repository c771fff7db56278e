#pragma once

#include "core/Layout.h"
#include "core/diagnostics/ErrorReport.h"
#include "core/hooks/RequiredHooks.h"

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

namespace vellane::stage {
class Stage;
class Timer;
}  // namespace vellane::stage

namespace vellane::shell {
class Shell;
}  // namespace vellane::shell

namespace vellane::account {
class IdleLock;
}

namespace vellane::device {
class AppWindow;
class IdleMode;
class QtSoundOutput;
class Sounds;
}  // namespace vellane::device

namespace vellane::core {
class ErrorReporter;
struct ShellParts;
struct Services;
class ListenerRegistry;
class ConsoleLog;
class FrameRateWatch;
class Intro;
struct Layers;
class ShortcutFile;
class HumanClock;
class Trace;
class InAppConsole;
class WindowModes;
class CustomCursor;
class PlayParts;
struct PlayState;
}  // namespace vellane::core

namespace vellane {

// The one application object. It owns every layer on the stage and every
// part of the application, each a class of its own; this file only names
// them, so that a change to one rebuilds little.
class Startup {
public:
    explicit Startup(stage::Stage& stage);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Runs once, when the window first shows: every default, every table,
    // the layout, the intro, the storage; the answers come after it returns.
    void launchApp();
    // The hooks that start-up must wire and left empty, named as
    // "Owner::hook"; taken at the end of launchApp.
    const QStringList& unsetHooks() const { return unsetHooks_; }

    // The native window on desktop, handed over before launchApp; without
    // one (tests off screen) there are no window modes and no own pointer.
    void setAppWindow(device::AppWindow* window) { appWindow_ = window; }
    core::WindowModes* windowModes() { return windowModes_.get(); }
    core::CustomCursor* customCursor() { return customCursor_.get(); }

    // What this object asks of the parts built on it (the shell, the
    // outgoing queue, the map page); each sets its own.
    struct Neighbours {
        // Sends the outgoing queues when the application goes to the background or ends.
        std::function<void()> checkDataQueues;
        // Asks whether to leave before the window's close button ends the run.
        // Without it the button ends the run at once.
        std::function<void()> askToExit;
        // Builds the page shown again, for a new layout; nothing before the first page.
        std::function<void()> rebuildPage;
        std::function<void()> removeCancelOverlay;
        // The key text of the page shown, for the error report (the shell's
        // page framework knows it).
        std::function<QString()> currentPg;
        // Puts the map lock device in its place for the layout, when that option is on.
        std::function<void()> placeMapLockDevice;
        // Empty until their parts are built: the first layout pass comes before them.
        void listUnset(core::UnsetHooks& unset) const {
            VELLANE_NEED_HOOKS(unset, "Startup::neighbours", checkDataQueues, askToExit, rebuildPage,
                               removeCancelOverlay, currentPg, placeMapLockDevice);
        }
    };
    Neighbours neighbours;

    // The options page's landscape switch, once confirmed: turns the option,
    // stores it on the device and applies it.
    void clickLSbtn();
    // Applies the landscape option: orientation, layout and the page shown.
    void setLSM();
    bool landscapeModeOn() const { return landscapemodeon_; }

    stage::Stage& stage() { return stage_; }
    core::ListenerRegistry& registry() { return *registry_; }
    core::Layers& layers() { return *layers_; }
    core::Intro& intro() { return *intro_; }
    core::ConsoleLog& console() { return *console_; }
    core::ShortcutFile& shortcuts() { return *shortcuts_; }

    // The one trace call, and the in-app console's line.
    void qrTrace(const QString& message, int importance = 0);
    void iaAlert(const QString& message, bool reset = false);
    core::Services& services() { return *services_; }
    core::PlayParts& play() { return *play_; }
    const account::IdleLock* idleLock() const { return idleLock_.get(); }
    core::PlayState& playState();
    shell::Shell& shell();
    device::Sounds& sounds() { return *sounds_; }
    const core::Layout& layout() const { return layout_; }

    // One layout pass: measure, stretch, place, switch page variants.
    void resizeApp();
    // Shows the design area scaled to fit the window and centred in it.
    void fitToWindow();
    // Covers the window outside the area (in the app's coordinates).
    void coverBeyondArea(const QRectF& window);

    // Ends the application (or, where it may not end itself, blocks all input).
    void appExitNow();

    // The operating system's name as the device reports it, or as the
    // settings' deviceOS forces it.
    const QString& deviceOS() const { return deviceOS_; }
    bool isDesktop() const;
    bool isIOS() const;

    // Plays a sound of the library at the user's volume; silence when sound is off.
    void makeSound(const QString& name, double volume = 10, bool playAgain = false);

    // The facts of the run that an error report carries.
    core::RunFacts runFacts() const;

    // The account's sound and console switches, as the options page last set them.
    bool soundsOn = true;
    int currentVolume = 8;
    bool displayIA = false;

private:
    // The shell and the accounts on the layers (StartupShell.cpp).
    void buildShell();
    // The parts around the maps, each on the shell and the parts before it
    // (one file each: StartupAccountPages.cpp, StartupMapPage.cpp, ...).
    void buildPlay();
    void buildAccountPages();
    void buildOptionsAndAbout();
    void buildStreamIdleWatch();
    void buildMapPage();
    void buildMapRoom();
    void buildTileEditing();
    void buildTokenPages();
    void buildTokenPlacing();
    void buildGamePages();
    void buildInGame();
    void buildChatAndDice();
    void restartApp();
    void readTheMachine();
    void registerUncaughtErrors();
    void showEnvironmentLabel();
    void openStorageAndStart();
    void buildStage();
    void measureAndLayOut();
    void prepareIntro();
    void setUpDesktopWindow();
    void setUpPointer();
    void wireShellToCore();
    void listenForActivation();
    // The lock after a spell without input (StartupIdleLock.cpp).
    void startIdleLock();
    // A wait that the idle lock must not cut short, and its end.
    void pauseIdleLock();
    void resumeIdleLock();
    void timeoutLockApp();
    void appActive();
    void appInActive();
    void deactivated();

    stage::Stage& stage_;
    std::unique_ptr<core::ListenerRegistry> registry_;
    std::unique_ptr<core::Layers> layers_;
    std::unique_ptr<core::Intro> intro_;
    std::unique_ptr<core::ConsoleLog> console_;
    std::unique_ptr<core::HumanClock> humanClock_;
    std::unique_ptr<core::Trace> trace_;
    std::unique_ptr<core::InAppConsole> inAppConsole_;
    std::unique_ptr<core::ShortcutFile> shortcuts_;
    device::AppWindow* appWindow_ = nullptr;
    std::unique_ptr<device::IdleMode> idleMode_;
    std::unique_ptr<account::IdleLock> idleLock_;
    std::unique_ptr<core::WindowModes> windowModes_;
    std::unique_ptr<core::CustomCursor> customCursor_;
    std::unique_ptr<core::FrameRateWatch> frameRateWatch_;
    std::unique_ptr<core::Services> services_;
    std::unique_ptr<core::ErrorReporter> errorReporter_;
    std::unique_ptr<core::ShellParts> shellParts_;
    std::unique_ptr<core::PlayParts> play_;
    std::unique_ptr<device::QtSoundOutput> soundOutput_;
    std::unique_ptr<device::Sounds> sounds_;
    core::Layout layout_;
    QString deviceOS_;
    QString gwahString_;
    QString pastUser_;
    bool landscapemodeon_ = false;
    bool useMaskingOn_ = true;
    QStringList unsetHooks_;
    void listUnsetHooks();
};

}  // namespace vellane
