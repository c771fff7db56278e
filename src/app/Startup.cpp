/*
 * Brings the application up on a stage and owns the parts it runs on. The constructor makes what
 * needs no stage content; launchApp then builds the rest in a fixed order, from machine facts and
 * layers through window, layout and storage to the shell and the pointer. Parts reach one another
 * through hooks, lambdas that look up their target when called, so an early part can be given a
 * route to a later one. The shared layout_ is computed by measureAndLayOut and scaled to the
 * window by fitToWindow; resizeApp runs both.
 */
#include "app/Startup.h"

#include "account/AccountPages.h"
#include "account/Accounts.h"
#include "account/IdleLock.h"
#include "core/hooks/RequiredHooks.h"
#include "games/play/InGame.h"
#include "maps/page/MapPage.h"
#include "maps/room/MapRoom.h"
#include "story/StoryTools.h"
#include "tiles/edit/TileEditing.h"
#include "tiles/rows/RowWriter.h"
#include "tokens/placing/TokenPlacing.h"

#include "app/StartupShell.h"
#include "chat/pages/ChatPages.h"
#include "core/Intro.h"
#include "core/Layers.h"
#include "core/diagnostics/ConsoleLog.h"
#include "core/diagnostics/ErrorReporter.h"
#include "core/diagnostics/InAppConsole.h"
#include "core/diagnostics/Trace.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "core/pointer/CustomCursor.h"
#include "core/services/Services.h"
#include "core/shortcuts/ShortcutFile.h"
#include "core/watch/FrameRateWatch.h"
#include "core/window/FramePieces.h"
#include "core/window/WindowModes.h"
#include "dice/pages/DicePages.h"
#include "games/room/GamePages.h"
#include "net/CatalogueSync.h"
#include "net/DownloadSync.h"
#include "net/ImageLoader.h"
#include "net/OutgoingQueue.h"
#include "net/RestClient.h"
#include "net/StreamChannel.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/Sound.h"
#include "platform/device/SystemServices.h"
#include "platform/device/Window.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "platform/stage/Tween.h"
#include "platform/stage/UncaughtErrors.h"
#include "shell/AboutPage.h"
#include "shell/HomePage.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/AppDatabase.h"
#include "storage/StartUp.h"
#include "tokens/designer/TokenDesigner.h"
#include "tokens/designer/TokenPages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace vellane {

// Members are initialised in the order the class declares them, so humanClock_ has to be declared
// before trace_, whose initialiser dereferences it.
Startup::Startup(stage::Stage& stage)
    : stage_(stage),
      registry_(std::make_unique<core::ListenerRegistry>()),
      console_(std::make_unique<core::ConsoleLog>()),
      humanClock_(std::make_unique<core::HumanClock>()),
      trace_(std::make_unique<core::Trace>(*humanClock_)),
      frameRateWatch_(std::make_unique<core::FrameRateWatch>()),
      services_(std::make_unique<core::Services>()),
      shellParts_(std::make_unique<core::ShellParts>()),
      play_(std::make_unique<core::PlayParts>()),
      deviceOS_(QSysInfo::prettyProductName()) {
    // The shell does not exist yet when these hooks are made. They look it up through shellParts_
    // at each call, so handOver and formatText must not run before the shell is built.
    intro_ = std::make_unique<core::Intro>(
        *registry_, core::Intro::Hooks{
                        .handOver = [this] { shellParts_->shell->setUpPage(core::PageKey::titlePage); },
                        .resizeApp = [this] { resizeApp(); },
                        .slideSound = [this] { makeSound("Gears_snd", 0); },
                        .formatText =
                            [this](const stage::TextFieldPtr& field, const QString& text) {
                                shellParts_->shell->context().formatTxt(field, &text);
                            },
                    });
    soundOutput_ = std::make_unique<device::QtSoundOutput>();
    sounds_ = std::make_unique<device::Sounds>(
        *soundOutput_, device::SoundOptions{.soundsOn = [this] { return soundsOn; },
                                            .currentVolume = [this] { return currentVolume; }});
}

namespace {

// Walks the whole tree under the object, because a running tween may sit on a child rather than on
// the clip above it. An object that is not a clip ends the descent.
void stopTweensBelow(const stage::DisplayObject& object) {
    stage::stopTweens(object);
    if (const auto* clip = dynamic_cast<const stage::Clip*>(&object))
        for (const auto& child : clip->children()) stopTweensBelow(*child);
}

}  // namespace

// Both parts are tested because they are made during launchApp: an application destroyed before
// its launch has neither.
Startup::~Startup() {
    // Animations under way would complete into parts that are gone.
    if (layers_) stopTweensBelow(*layers_->app);
    // The hook outlives this object; a later application must not reach a freed reporter.
    if (errorReporter_)
        registry_->removeEL(stage::UncaughtErrors::instance(), stage::EventType::UncaughtError,
                            {errorReporter_.get(), &core::ErrorReporter::uncaughtErrors});
}

bool Startup::isDesktop() const {
    // Every system that this build runs on is a desktop unless the settings
    // name a touch device.
    const auto os = deviceOS_.toLower();
    // The name was put in lower case, so these substrings match whatever the spelling: "Windows
    // 11" by "windows", "macOS 14" by "mac".
    return os.contains("windows") || os.contains("mac") || os.contains("linux") || os.contains("debian");
}

bool Startup::isIOS() const {
    // "iPhone OS" and "iPadOS" hold no "ios": the device's own test knows every spelling.
    return device::isIOSOS(deviceOS_);
}

// The order matters. readTheMachine sets the system name that isDesktop tests, and buildStage
// makes the layers that the label, the window modes and the layout use. makeClients comes before
// registerUncaughtErrors, which dereferences the REST client. setUpDesktopWindow precedes
// measureAndLayOut, which reads the window modes' measure, and the intro is given the finished
// layout. wireShellToCore needs the shell and connects the cursor only if setUpPointer has made
// one.
void Startup::launchApp() {
    readTheMachine();
    buildStage();
    services_->makeClients();
    registerUncaughtErrors();
    showEnvironmentLabel();
    setUpDesktopWindow();
    measureAndLayOut();
    prepareIntro();
    // The listener serves later size changes; the direct call after it places the application for
    // the size the window already has.
    registry_->addEL(stage_, stage::EventType::Resize, {this, &Startup::fitToWindow}, "fitToWindow");
    fitToWindow();
    listenForActivation();
    openStorageAndStart();
    buildShell();
    buildPlay();
    startIdleLock();
    setUpPointer();
    wireShellToCore();
    // setLSM uses the shell's right bar and the rebuildPage and removeCancelOverlay hooks, so it
    // has to follow wireShellToCore, which fills those hooks.
    if (landscapemodeon_) setLSM();
    listUnsetHooks();
}

// Collects the names of hooks that nobody has filled and keeps them in unsetHooks_. It runs last
// in launchApp, since a hook wired after it would be listed as unset. Parts are tested first
// because some, such as windowModes_ and customCursor_, are made only on a desktop with a window.
void Startup::listUnsetHooks() {
    core::UnsetHooks unset;
    neighbours.listUnset(unset);
    if (windowModes_) windowModes_->hooks().listUnset(unset);
    if (customCursor_) customCursor_->hooks().listUnset(unset);
    const auto& sound = sounds_->options();
    unset.need("SoundOptions", "soundsOn, currentVolume", sound.soundsOn, sound.currentVolume);
    if (services_->rest) services_->rest->hooks().listUnset(unset);
    if (services_->catalogue) services_->catalogue->hooks().listUnset(unset);
    if (services_->images) services_->images->hooks().listUnset(unset);
    if (services_->stream) services_->stream->hooks().listUnset(unset);
    if (shellParts_->shell) shellParts_->shell->listUnset(unset);
    if (shellParts_->accounts) shellParts_->accounts->services().listUnset(unset);
    if (shellParts_->home) shellParts_->home->listUnset(unset);
    if (shellParts_->story) shellParts_->story->services().listUnset(unset);
    if (idleLock_) idleLock_->hooks().listUnset(unset);
    if (shellParts_->sync) shellParts_->sync->hooks().listUnset(unset);
    if (play_->accountPages) play_->accountPages->options().services().listUnset(unset);
    if (play_->about) play_->about->services().listUnset(unset);
    if (play_->queue) play_->queue->context().listUnset(unset);
    if (play_->rows) play_->rows->context().listUnset(unset);
    if (play_->mapPage) play_->mapPage->listUnset(unset);
    if (play_->mapRoom) play_->mapRoom->listUnset(unset);
    if (play_->tiles) play_->tiles->listUnset(unset);
    if (play_->tokenPlacing) play_->tokenPlacing->context().listUnset(unset);
    if (play_->tokenPages) play_->tokenPages->listUnset(unset);
    if (play_->gamePages) play_->gamePages->listUnset(unset);
    if (play_->inGame) play_->inGame->listUnset(unset);
    if (play_->tutorials) play_->tutorials->services().listUnset(unset);
    if (play_->chat) play_->chat->listUnset(unset);
    if (play_->dice) play_->dice->services().listUnset(unset);
    unsetHooks_ = unset.names();
}

void Startup::wireShellToCore() {
    auto& sh = *shellParts_->shell;
    neighbours.askToExit = [this, &sh] {
        sh.dialog("Leave the Vellane",
                  sh.context().words("If your adventures have truly come to an end for now, so be it."),
                  {.btnTxt = "Exit"}, [this] { appExitNow(); });
    };
    // Sets up the current page again under its own key; with no current page it does nothing.
    neighbours.rebuildPage = [&sh] {
        if (const auto page = sh.pages().currentPg()) sh.setUpPage(*page, 1);
    };
    neighbours.currentPg = [&sh] { return core::pageText(sh.pages().currentPg()); };
    neighbours.removeCancelOverlay = [&sh] { sh.overlay().removeCancelOverlay(); };
    // The hooks above are set with or without a custom cursor; only the loading signals below
    // depend on one.
    if (!customCursor_) return;
    auto& cursor = *customCursor_;
    sh.loading().raised.connect([&cursor] {
        if (cursor.customCursorOn) cursor.toggleCursorOn();
    });
    sh.loading().lowered.connect([&cursor] {
        if (cursor.customCursorOn) cursor.cursorLoadingOff("loadingOff");
    });
    cursor.setLoadingIsOn([&sh] { return sh.loading().loadingIsOn(); });
}

void Startup::setUpDesktopWindow() {
    // On a touch device, or without a window, windowModes_ stays null, and the code that uses it
    // has to test for that.
    if (!appWindow_ || !isDesktop()) return;
    // The shell and the cursor are made after this, so the hooks test for them at each call. Until
    // wireShellToCore has set askToExit, a request to close exits without asking.
    windowModes_ = std::make_unique<core::WindowModes>(
        *registry_, stage_, *appWindow_, layers_->chrome, layers_->frame,
        core::WindowModes::Hooks{
            .resizeApp = [this] { resizeApp(); },
            .topAlign = [this] { return layout_.topAlign(); },
            .mapPageShown =
                [this] {
                    return shellParts_->shell && core::isMapPage(shellParts_->shell->pages().currentPg());
                },
            .leadIconsToRooms =
                [this] {
                    if (shellParts_->shell) shellParts_->shell->rightBar().leadIconsToRooms();
                },
            .forgetOpenMapAndGame = [this] { playState().open.forget(); },
            .askToClose = [this] { neighbours.askToExit ? neighbours.askToExit() : appExitNow(); },
            .overFrame =
                [this] {
                    if (customCursor_) customCursor_->overFrame();
                },
            .outFrame =
                [this] {
                    if (customCursor_) customCursor_->outFrame();
                },
        });
    windowModes_->measure.testingForcedRatio = deviceOS_.toLower().contains("windows");
    registry_->addEL(stage_, stage::EventType::KeyUp, {windowModes_.get(), &core::WindowModes::pressEsc},
                     "pressEsc");
    // The start is full screen, the window as large as the measurement.
    const auto& m = windowModes_->measure;
    // With a forced ratio the window takes the measure's own size and is not made full screen.
    // Otherwise it takes the screen's resolution and then goes full screen. measureAndLayOut hands
    // the same measure to computeLayout.
    appWindow_->setSize(m.testingForcedRatio ? m.size.toSize() : appWindow_->screenResolution());
    if (!m.testingForcedRatio) appWindow_->showFullScreen();
}

void Startup::setUpPointer() {
    if (!appWindow_ || !isDesktop()) return;
    customCursor_ = std::make_unique<core::CustomCursor>(
        *registry_, stage_, services_->database,
        core::CustomCursor::Hooks{
            .dragging = [this] { return play_->mapPage && play_->mapPage->draggingMap(); },
            .hideSystemPointer = [this] { appWindow_->hidePointer(); },
            .now = [] { return core::getNow(); }});
    customCursor_->setUpCustomCursor();
}

// Keeps the device awake while the application is active and lets it sleep when it is not.
// deactivated is registered for both Deactivate and Exiting, so the data queues are also checked
// when the application exits without having been deactivated first.
void Startup::listenForActivation() {
    idleMode_ = std::make_unique<device::DesktopIdleMode>();
    idleMode_->setKeepAwake(true);
    registry_->addEL(stage_, stage::EventType::Activate, {this, &Startup::appActive}, "appActive");
    registry_->addEL(stage_, stage::EventType::Deactivate, {this, &Startup::appInActive}, "appInActive");
    registry_->addEL(stage_, stage::EventType::Deactivate, {this, &Startup::deactivated}, "deactivated");
    registry_->addEL(stage_, stage::EventType::Exiting, {this, &Startup::deactivated}, "deactivated");
}

void Startup::appActive() {
    idleMode_->setKeepAwake(true);
}

void Startup::appInActive() {
    idleMode_->setKeepAwake(false);
}

void Startup::deactivated() {
    core::callHook(neighbours.checkDataQueues);
}

void Startup::clickLSbtn() {
    // The flag is flipped before anything else because both the stored value and setLSM read the
    // member.
    landscapemodeon_ = !landscapemodeon_;
    storage::storeLandscapeMode(services_->database, landscapemodeon_,
                                static_cast<std::int64_t>(core::getNow()));
    setLSM();
}

// Applies landscapemodeon_ as it stands, without changing or storing it. The open map and game are
// forgotten and the icons led back to the rooms before the layout is computed anew. The page is
// rebuilt only after resizeApp, so that it is set up with the new layout in place.
void Startup::setLSM() {
    if (appWindow_) appWindow_->requestOrientation(landscapemodeon_);
    playState().forgetOpenMapAndGame();
    if (shellParts_->shell) shellParts_->shell->rightBar().leadIconsToRooms();
    resizeApp();
    core::callHook(neighbours.placeMapLockDevice);
    core::callHook(neighbours.rebuildPage);
    core::callHook(neighbours.removeCancelOverlay);
}

void Startup::readTheMachine() {
    services_->readMachine();
    deviceOS_ = services_->device.deviceOS;
    // A problem in the settings is only logged; the start goes on.
    for (const auto& problem : services_->settingsProblems) qWarning("%s", qPrintable(problem));
}

void Startup::registerUncaughtErrors() {
    // The device facts are passed once, with an empty string for a device without an ID. The run
    // facts go in as a hook instead, because page, layout and open map change while the
    // application runs.
    errorReporter_ = std::make_unique<core::ErrorReporter>(
        services_->database, *services_->rest,
        core::DeviceFacts{.deviceOS = services_->device.deviceOS,
                          .deviceManu = services_->device.deviceManu,
                          .deviceVer = services_->device.deviceVer,
                          .deviceRes = services_->device.deviceRes,
                          .deviceMemTotal = services_->device.deviceMemTotal,
                          .deviceMemFree = services_->device.deviceMemFree,
                          .deviceID = services_->device.deviceID.value_or(QString())},
        core::ErrorReporter::Hooks{.runFacts = [this] { return runFacts(); },
                                   .exitApp = [this] { appExitNow(); }});
    registry_->addEL(stage::UncaughtErrors::instance(), stage::EventType::UncaughtError,
                     {errorReporter_.get(), &core::ErrorReporter::uncaughtErrors}, "uncaughtErrors");
}

void Startup::showEnvironmentLabel() {
    const auto& env = services_->environment;
    layers_->currentEnv->setVisible(env.labelShown());
    if (env.labelShown()) layers_->currentEnv->setText(env.labelText(env.env));
}

core::RunFacts Startup::runFacts() const {
    // Who is signed in is the accounts' session; before the shell is built nobody is.
    const account::Session* session = shellParts_ ? &shellParts_->accounts->session : nullptr;
    return {.siteURL = services_->environment.rAPI,
            .versionT = services_->device.versionT,
            .versionN = services_->device.versionN,
            .filesPath = services_->environment.filesPath,
            .appWidth = layout_.appWidth,
            .appHeight = layout_.appHeight,
            .widthSpread = layout_.widthSpread,
            .heightSpread = layout_.heightSpread,
            .deviceWidth = layout_.deviceWidth,
            .deviceHeight = layout_.deviceHeight,
            .widthRatio = layout_.widthRatio,
            .heightRatio = layout_.heightRatio,
            .account = session ? session->currentUser : 0,
            .currentUserName = session ? session->currentUserName : QString(),
            .unvalUser = session ? session->unvalUser : QString(),
            .currentPg = core::callHook(neighbours.currentPg),
            .tilePaintbrush = play_->tiles ? play_->tiles->brush().tilePaintbrush() : QString(),
            .gwahString = gwahString_,
            .iaFeedback = console_->logText(),
            .currentMapId = play_->state.open.mapId(),
            .currentGameId = play_->state.open.gameId()};
}

// makeStorage comes first, since the shortcut file and the catalogue are given its folders and
// database. The catalogue is then made anew on each call, while the shortcut file is kept. startUp
// comes last because its hooks call into the catalogue, the intro and the error reporter, which
// must all exist by then.
void Startup::openStorageAndStart() {
    auto& s = *services_;
    s.makeStorage();
    // Made once for the run: the parts built on the first start hold it.
    if (!shortcuts_)
        shortcuts_ = std::make_unique<core::ShortcutFile>(s.folders.appdbFolder + "/shortcuts.json",
                                                          tiles::defaultKeyCodeDict());
    s.catalogue = std::make_unique<net::CatalogueSync>(
        s.database,
        net::CatalogueHooks{
            .send = [this](net::RestCall call) { services_->rest->restAPI(std::move(call)); },
            .versionNumber = s.device.versionN,
            .deviceOS = s.device.deviceOS,
            .storageRoot = s.storageRoot,
            .introProgress = [this](double f) { intro_->setProgress(f); },
            .startAppAnimation = [this] { intro_->startAppAnimation(); },
            // The title page reads the build's state from the session.
            .buildOutdated =
                [this](const QString& url) {
                    if (!shellParts_) return;
                    auto& session = shellParts_->accounts->session;
                    session.outdatedBuild = true;
                    if (!url.isEmpty()) session.downloadNewAppURL = url;
                },
            .iconPageSize = [] { return tokens::TokenDesigner::iconPickerPageSize(); },
            .preload = [this](const QStringList& names,
                              const std::function<void()>& done) { services_->images->preload(names, done); },
            .handOver =
                [this] {
                    // A problem with the shortcut file is logged and does not hold up the intro,
                    // which starts either way.
                    if (auto problem = shortcuts_->checkLocalJSONPrefs())
                        qWarning("%s", qPrintable(*problem));
                    intro_->startAppAnimation();
                },
        });
    const auto facts = storage::startUp(
        s.database, s.folders.appdb, landscapemodeon_,
        storage::StartUpHooks{
            .showFirstTimeMessage = [this](const QString& text) { intro_->showFirstRunMessage(text); },
            .tryToSendUncaughtErrors =
                [this](const storage::StoredErrorReport& report) {
                    errorReporter_->tryToSendUncaughtErrors(report.errorString, report.stackTrace, false);
                },
            .populateTileLists = [this] { services_->catalogue->populateTileLists(); },
        });
    pastUser_ = facts.pastUser;
}

void Startup::makeSound(const QString& name, double volume, bool playAgain) {
    sounds_->makeSound(name, volume, playAgain);
}

void Startup::qrTrace(const QString& message, int importance) {
    trace_->qrTrace(message, importance);
}

void Startup::iaAlert(const QString& message, bool reset) {
    // The in-app console is made in buildStage; a message that arrives earlier is dropped.
    if (inAppConsole_) inAppConsole_->iaAlert(message, reset);
}

void Startup::buildStage() {
    auto app = stage::ClipLibrary::make("AppStage");
    app->setName("Startup");
    stage_.root()->addChild(app);
    layers_ = std::make_unique<core::Layers>(core::Layers::from(app));
    inAppConsole_ = std::make_unique<core::InAppConsole>(
        *console_, layers_->inAppAlert, core::InAppConsole::Hooks{.displayIA = [this] { return displayIA; }});
    // These layers take no mouse input. Both switches are set because the first concerns the layer
    // itself and the second the objects inside it.
    for (const auto& layer :
         {layers_->frame, layers_->topShadow, layers_->leftShadow, layers_->glassRing, layers_->gears}) {
        layer->setMouseEnabled(false);
        layer->setMouseChildren(false);
    }
}

namespace {
// A screen's rectangle as the metrics block shows it.
QString rectText(const QRect& r) {
    return QString("(x=%1, y=%2, w=%3, h=%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
}  // namespace

void Startup::measureAndLayOut() {
    // The resolution comes from the window's screen, else from the primary screen, else it is 600
    // by 1000, so computeLayout gets a size even without a screen. The primary screen can be null,
    // which is why the rectangles below are tested too.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The screen that the window shows on, where there is a window.
    const QSizeF resolution = appWindow_ ? QSizeF(appWindow_->screenResolution())
                              : screen   ? QSizeF(screen->size())
                                         : QSizeF(600, 1000);
    // Without window modes the flag is worked out from the system's name again, and the size stays
    // at ForcedMeasure's default.
    const core::ForcedMeasure forced =
        windowModes_ ? windowModes_->measure
                     : core::ForcedMeasure{.testingForcedRatio = deviceOS_.toLower().contains("windows")};
    layout_ = core::computeLayout({.screen = resolution,
                                   .landscapeMode = landscapemodeon_,
                                   .forcedRatio = forced.testingForcedRatio,
                                   .forcedSize = forced.size});
    layers_->pages->setY(layout_.pagesY);
    const QString bounds = screen ? rectText(screen->geometry()) : QString();
    const QString visible = screen ? rectText(screen->availableGeometry()) : QString();
    // Each measurement adds a block instead of replacing the last, so the run facts carry the
    // measurements of the whole run.
    gwahString_ += core::metricsBlock(resolution, QSizeF(stage_.size()), resolution, bounds, visible);
    core::placeInvisilock(*layers_, layout_);
    core::pinFramePieces(*layers_->frame, layout_);
    core::placeMapBackPage(*layers_, layout_, *registry_);
}

void Startup::prepareIntro() {
    auto clip = layers_->app->child("ourIntroduction");
    intro_->setUpOurIntro(clip, layout_, useMaskingOn_);
}

void Startup::resizeApp() {
    // Measuring comes first because fitToWindow divides by the layout's width and height.
    measureAndLayOut();
    fitToWindow();
}

void Startup::fitToWindow() {
    if (!layers_) return;
    const QSizeF window(stage_.size());
    // The smaller ratio lets the whole area fit and leaves room along one axis. With an area of
    // 600 by 1000 in a window of 1920 by 1080 the ratios are 3.2 and 1.08, so the scale is 1.08.
    // The centre (300, 500) then puts the application at x = 960 - 324 = 636 and y = 540 - 540 =
    // 0.
    const double scale = std::min(window.width() / layout_.appWidth, window.height() / layout_.appHeight);
    auto app = layers_->app;
    app->setScale(scale);
    // The design centre (300, 500) lies at the window's centre.
    app->setPosition(window.width() / 2 - layout_.centerAlignH() * scale,
                     window.height() / 2 - layout_.centerAlignV() * scale);
    // Turns the window's rectangle into the application's own coordinates by undoing position and
    // scale. In the same example it starts at x = -636 / 1.08, about -588.9, and is about 1777.8
    // wide and 1000 high.
    coverBeyondArea(
        QRectF(-app->x() / scale, -app->y() / scale, window.width() / scale, window.height() / scale));
}

// Covers what the window shows outside the layout's area with up to four bands. Top and bottom
// span the window's full width, left and right only the area's height, so the corners are not
// covered twice. For an area from 0 to 600 in a window from -588.9 to 1188.9, the left and right
// bands are each about 588.9 wide, and the other two have no height and are hidden.
void Startup::coverBeyondArea(const QRectF& window) {
    auto bands = layers_->app->child("letterbox");
    if (!bands) return;
    const QRectF area(layout_.leftAlign(), layout_.topAlign(), layout_.appWidth, layout_.appHeight);
    const auto place = [&](const char* name, QRectF r) {
        auto band = bands->child(name);
        // Where the window ends inside the area the two points lie in reverse order and the size
        // comes out negative, so this test hides that band as well as an empty one.
        band->setVisible(r.width() > 0 && r.height() > 0);
        if (!band->visible()) return;
        band->setPosition(r.x(), r.y());
        band->setWidth(r.width());
        band->setHeight(r.height());
    };
    place("top", QRectF(QPointF(window.left(), window.top()), QPointF(window.right(), area.top())));
    place("bottom", QRectF(QPointF(window.left(), area.bottom()), QPointF(window.right(), window.bottom())));
    place("left", QRectF(QPointF(window.left(), area.top()), QPointF(area.left(), area.bottom())));
    place("right", QRectF(QPointF(area.right(), area.top()), QPointF(window.right(), area.bottom())));
}

void Startup::appExitNow() {
    // On iOS the application does not quit: it shows the invisilock layer and keeps running.
    // Elsewhere quit only asks the event loop to end, so the caller's remaining code still runs.
    if (isIOS()) {
        layers_->invisilock->setVisible(true);
        return;
    }
    QCoreApplication::quit();
}

}  // namespace vellane
