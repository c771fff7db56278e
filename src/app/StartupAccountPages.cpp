/*
 * Puts the account pages on a standing shell and wires them to the rest of the application.
 * buildAccountPages first fills the home page's services and the right bar's actions, then runs
 * the builders for the options and about pages and for the stream's idle watch. The parts meet
 * through callbacks and signals, so a tap travels from the shell to a lambda here and on to the
 * accounts, the stream or the map page. Parts that come later, such as the map page and the chat,
 * are looked up when a callback runs. The accounts' session is the shared state that these
 * callbacks read.
 */
#include "account/AccountPages.h"
#include "account/Accounts.h"
#include "account/RuneLock.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "core/pointer/CustomCursor.h"
#include "core/services/Services.h"
#include "core/shortcuts/ShortcutFile.h"
#include "maps/page/MapPage.h"
#include "maps/view/MapView.h"
#include "net/StreamChannel.h"
#include "platform/device/Sound.h"
#include "platform/stage/Stage.h"
#include "shell/AboutPage.h"
#include "shell/HomePage.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Database.h"
#include "story/StoryTools.h"

#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

namespace vellane {

namespace {
// Milliseconds since the epoch, counted in UTC, so stored times compare correctly whatever time
// zone the device is in. It follows the system clock and can therefore step back when that clock
// is set.
std::int64_t now() {
    return QDateTime::currentMSecsSinceEpoch();
}
}  // namespace

// Needs shellParts_, services_ and play_->tutorials in place, since all three are dereferenced
// without a check. Most lambdas keep references into these objects, so they must outlive the
// shell's signals.
void Startup::buildAccountPages() {
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    // The bar's bright sweep is a mask: it follows the account's option.
    sh.bottomBar().useMaskingOn = [&accounts] { return accounts.session.options.useMaskingOn; };
    auto& tutorials = *play_->tutorials;
    // The pages built before this step learn of the tutorials now.
    shellParts_->home->homeTutorOn = [&tutorials] { return tutorials.homeTutorOn(); };
    // The home page's services are filled in place through this reference. The database, the
    // tutorials and the open state go in as pointers, so the page sees their later changes, while
    // the device's system name is read once here.
    auto& home = shellParts_->home->services();
    home.database = &services_->database;
    home.now = now;
    home.deviceOS = deviceOS();
    home.contactMail = services_->settings.links.contactMail;
    home.open = &play_->state.open;
    home.tutorials = &tutorials;
    accounts.signingOut().connect([this] { shellParts_->home->signOut(); });

    // The right bar's column; the later steps listen to the icons they own.
    auto& state = play_->state;
    auto& actions = sh.rbActions;
    // The hook is filled only by buildChatAndDice, so it is looked up at each call. Until then the
    // answer is false, and the right bar can ask at any time.
    actions.chatOn = [&sh] { return sh.pages().hooks.chatOn && sh.pages().hooks.chatOn(); };
    actions.chatOverGame = [&state] { return state.open.inGame(); };
    actions.helpTapped.connect([&tutorials] { tutorials.clickHelp(); });
    // Locking by hand also closes the stream, as the idle lock does in timeoutLockApp. The lock
    // comes first.
    actions.lockTapped.connect([this, &accounts] {
        accounts.lock().lockTheApp({});
        services_->stream->close();
    });
    // The outgoing queues are sent as soon as the question is put, not after the answer, so they
    // go out even if the user then stays. Only the Exit button reaches appExitNow.
    actions.exitTapped.connect([this, &sh] {
        core::callHook(neighbours.checkDataQueues);
        sh.dialog("Leave the Vellane",
                  sh.context().words("If your adventures have truly come to an end for now, so be it."),
                  {.btnTxt = "Exit"}, [this] { appExitNow(); });
    });
    actions.makerTapped.connect([this, &sh] {
        // The address is copied into the button's callback, which therefore needs neither this
        // object nor the settings later. With no address set, the button opens nothing.
        const QString site = services_->settings.links.makerSiteURL;
        sh.dialog("Fenwhistle Studios",
                  "Leave the Vellane to visit the site of\rFenwhistle Studios, industrious innovators\rof "
                  "intricate "
                  "inventions?",
                  {.btnTxt = "Visit FWS"}, [site] {
                      if (!site.isEmpty()) QDesktopServices::openUrl(QUrl(site));
                  });
    });
    sh.rightBar().rbIcons = shell::makeRbIcons(sh, isIOS());
    sh.rightBar().chatOn = actions.chatOn;

    buildOptionsAndAbout();
    buildStreamIdleWatch();
}

// Hands the accounts their services, then builds the options page and the about page. The options
// page reports each switch by a signal, and the handlers here carry it to the sound, the pointer,
// the map or the layout.
void Startup::buildOptionsAndAbout() {
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    auto& state = play_->state;
    const auto& links = services_->settings.links;
    auto& as = accounts.services();
    as.http = &services_->http;
    as.serviceBase = services_->settings.service;
    // Guarantees a closing slash, so that a path can be appended directly: "host/api" becomes
    // "host/api/", and "host/api/" stays as it is.
    if (!as.serviceBase.endsWith('/')) as.serviceBase += '/';
    as.contactMail = links.contactMail;
    as.patchNotesUrl = links.patchNotesURL;
    as.storageRoot = services_->storageRoot;
    accounts.resetDone.connect([this] { restartApp(); });
    // The account's sound options drive the player.
    const auto applyOptions = [this, &accounts] {
        // Copies the session's options into this object's own fields, which do not follow the
        // session by themselves. The lambda runs when options are applied and when the sound is
        // switched. The cast to int cuts a fraction instead of rounding, so 7.9 would give 7.
        soundsOn = accounts.session.options.soundsOn;
        currentVolume = static_cast<int>(accounts.session.options.currentVolume);
        useMaskingOn_ = accounts.session.options.useMaskingOn;
    };
    accounts.optionsApplied.connect(applyOptions);
    // The callbacks ask for the landscape state and the pointer at the time of use, so the options
    // page shows the present values. The pointer's name is an empty string while there is no
    // custom pointer.
    auto& pages = play_->make<account::AccountPages>(
        accounts, account::OptionsServices{
                      .desktop = isDesktop(),
                      .playPageTurn = [this] { makeSound("Snd_PageTurn", 8, true); },
                      .landscapeModeOn = [this] { return landscapeModeOn(); },
                      .cursor = [this] { return customCursor_ ? customCursor_->theCustCursor : QString(); },
                      .shortcuts = shortcuts_.get(),
                      .open = &state.open});
    auto& options = pages.options();
    options.soundSwitched.connect([this, applyOptions] {
        // The fields are refreshed before adjustAll, so that sounds already playing are adjusted
        // with the new switch in force.
        applyOptions();
        sounds().adjustAll();
    });
    options.landscapeConfirmed.connect([this] { clickLSbtn(); });
    // The map page is built after the options; the device is found when switched.
    options.mapLockSwitched.connect([this](bool on) {
        if (!play_->mapPage) return;
        if (on)
            play_->mapPage->lockDevice().setUpMapLocker();
        else
            play_->mapPage->lockDevice().removeMapLocker();
    });
    // The pin of the map built last shows or hides at once; later maps read the option.
    options.centerPinSwitched.connect([this](bool on) {
        // The page, its view and the view's content may each be missing, and a map need not have a
        // pin. In all these cases there is nothing on screen to change.
        auto* view = play_->mapPage ? play_->mapPage->view() : nullptr;
        if (!view || !view->content()) return;
        if (auto pin = view->content()->find("MapPin00")) pin->setVisible(on);
    });
    options.maskingSwitched.connect([this](bool on) { useMaskingOn_ = on; });
    options.cursorChosen.connect([this](const QString& graphic) {
        // Without a custom pointer the choice is neither shown nor stored, because this return
        // comes before the database write.
        if (!customCursor_) return;
        services_->database.updateDB(storage::Db::App, now(), "cursor", {{"graphic", graphic}});
        customCursor_->theCustCursor = graphic;
        // The old pointer leaves the stage before the new one comes.
        if (customCursor_->customCursor) registry_->killChild(customCursor_->customCursor);
        customCursor_->setUpCustomCursor();
    });
    play_->accountPages = &pages;

    // Sign-out: the shell's and the options' part; later parts add theirs.
    accounts.signingOut().connect([this, &state, &sh] {
        // Clears what the last account had open, leads the icons back to the rooms and returns the
        // map mode to its start. The console switch and its layer go off together, so no line of
        // the old session stays on screen. A tutorial is ended only if one is running.
        state.forgetOpenMapAndGame();
        sh.rightBar().leadIconsToRooms();
        state.open.forgetAll();
        sh.pages().mapModes().startMap();
        displayIA = false;
        layers_->inAppAlert->setVisible(false);
        if (play_->tutorials && play_->tutorials->currentTutor()) play_->tutorials->killTutor();
    });

    // Versions and links are handed over now, but the year is a callback, so a run that passes New
    // Year gets the new one when the page asks.
    play_->about = &play_->make<shell::AboutPage>(
        sh, shell::AboutServices{.versionN = services_->device.versionN,
                                 .versionT = services_->device.versionT,
                                 .links = {{"fb_URL", links.fb_URL},
                                           {"insta_URL", links.insta_URL},
                                           {"reddit_URL", links.reddit_URL},
                                           {"discord_URL", links.discord_URL}},
                                 .termsUrl = links.termsURL,
                                 .contactMail = links.contactMail,
                                 .openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); },
                                 .year = [] { return QDate::currentDate().year(); }});
}

void Startup::buildStreamIdleWatch() {
    auto& sh = *shellParts_->shell;
    auto& stream = *services_->stream;
    auto& session = shellParts_->accounts->session;
    // Every click postpones the stream's idle close by an hour; the idle
    // close while unlocked asks the user back, and the next click rejoins.
    registry_->addEL(stage_, stage::EventType::Click, stage::Handler([&stream] { stream.touchAnything(); }),
                     "touchAnything");
    // Asked through a callback because the lock can change while the stream is open; a value taken
    // here would stay as it was at start-up.
    stream.hooks().appLocked = [&session] { return session.appLocked; };
    // A failed connection takes the loading overlay down before it tries again, whoever raised it.
    const auto loadingOff = [&sh] { sh.loading().loadingOff("checkSyncChannel"); };
    stream.firstChunkHeard.connect(loadingOff);
    stream.reopeningAfterFailure.connect(loadingOff);
    // Shows two ways back, the Rejoin button and the bar's message, and then lays the invisible
    // lock layer over the page to catch the next click. That click is what reopens the stream.
    stream.idleClosed.connect([this, &sh, &stream, &session] {
        sh.overlay().makeCancelOverlay({.btnTxt = "Rejoin"});
        sh.bottomBar().setUpBB(
            "Sitting Idle", "message",
            "It has been quite some time since your last action. We were beginning to question your "
            "whereabouts.",
            [&sh] { sh.appGoBack(); }, true, true);
        auto lock = sh.context().layers.invisilock;
        lock->setVisible(true);
        // The listener has to name itself to be removed after one click, which a lambda cannot do
        // directly. The shared holder is created first and filled next, so the lambda can reach
        // its own handler through it.
        auto handler = std::make_shared<std::optional<stage::Handler>>();
        *handler = stage::Handler([this, handler, lock, &sh, &stream, &session] {
            registry_->removeEL(lock, stage::EventType::Click, **handler);
            handler->reset();
            // The user is read from the session at the click, not at the idle close, so the stream
            // is rejoined for whoever is signed in by then.
            stream.touchInactive(services_->environment.syncURL.toUtf8(), session.currentUser);
            lock->setVisible(false);
            sh.overlay().clickCancelOverlay();
        });
        registry_->addEL(lock, stage::EventType::Click, **handler, "touchInactive");
    });
}

}  // namespace vellane
