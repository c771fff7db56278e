/*
 * Builds the shell and what leans on it: image loading signals, the download sync, the accounts,
 * the home page, the tutorials and the story tools. A sign-in runs through several of them: the
 * accounts ask for a sync and leave a callback, the sync reports its progress to the loading
 * display, and its end readies the right bar and the map lock device before the callback lets the
 * user in. Because the parts are made one after another but refer to each other, many hooks go
 * through shellParts_ or play_ when called. The file also holds the restart, which replays the
 * intro and the start-up chain.
 */
#include "app/StartupShell.h"
#include "core/diagnostics/InAppConsole.h"

#include "FWS/Random.h"
#include "account/Accounts.h"
#include "account/RestWiring.h"
#include "account/RuneLock.h"
#include "account/TitlePage.h"
#include "app/Startup.h"
#include "core/Intro.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "games/room/GamePages.h"
#include "maps/page/MapPage.h"
#include "net/DownloadSync.h"
#include "net/ImageLoader.h"
#include "net/OutgoingQueue.h"
#include "net/RestClient.h"
#include "net/StreamChannel.h"
#include "platform/device/SystemServices.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "shell/HomePage.h"
#include "shell/Random.h"
#include "shell/ServiceTexts.h"
#include "shell/Shell.h"
#include "shell/Welcome.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/PasscodeCipher.h"
#include "storage/Text.h"
#include "story/StoryTools.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>
#include <random>

namespace vellane {

namespace core {
// Defined here, where the held types are complete. The header merely declares them, and a
// unique_ptr needs the full type to delete what it holds.
ShellParts::ShellParts() = default;
// Members go in reverse order of declaration: syncDone first, then story, home, sync, accounts,
// shell and finally random. The random source thus outlives the shell and the story tools, which
// were both given it.
ShellParts::~ShellParts() = default;
}  // namespace core

namespace {
std::int64_t now() {
    return QDateTime::currentMSecsSinceEpoch();
}
}  // namespace

// Reuses the shell and accounts already built; only the intro clip is new. The clip joins the app
// layer before the intro is set up on it.
void Startup::restartApp() {
    // A new intro over everything, then the start-up chain as at launch.
    auto intro = stage::ClipLibrary::make("OurIntro");
    intro->setName("ourIntroduction");
    layers_->app->addChild(intro);
    intro_->setUpOurIntro(intro, layout_, useMaskingOn_);
    openStorageAndStart();
    // With no past user the title message falls back to the text for nobody known, instead of
    // greeting the last one by name.
    shellParts_->accounts->session.pastUser.clear();
}

// The order matters. The shell needs the random source, the accounts and the home page need the
// shell, and the REST hooks need the accounts. The tutorials must be in play_ before the story
// tools and the later pages copy that pointer.
void Startup::buildShell() {
    auto& s = *services_;
    auto& parts = *shellParts_;
    // Seeded from the system's random device, so the picks of messages are not tied to a fixed
    // sequence.
    parts.random = std::make_unique<fws::SeededRandom>(std::random_device{}());
    parts.shell =
        std::make_unique<shell::Shell>(shell::ShellContext{.stage = stage_,
                                                           .layers = *layers_,
                                                           .registry = *registry_,
                                                           .layout = layout_,
                                                           .random = *parts.random,
                                                           .isDesktop = [this] { return isDesktop(); }});
    auto& sh = *parts.shell;
    sh.build();
    // The formatter takes a pointer to the text, and the one passed is good only for the length of
    // this call.
    inAppConsole_->hooks().formatTxt = [&sh](const stage::TextFieldPtr& field, const QString& text) {
        sh.context().formatTxt(field, &text);
    };
    // The image loader learns about pages and the loading display through these hooks, so it needs
    // no knowledge of the shell itself.
    auto& images = s.images->hooks();
    images.currentPage = [&sh] { return core::pageText(sh.pages().currentPg()); };
    images.placeholderPage = [&sh] { return core::takesTilePlaceholders(sh.pages().currentPg()); };
    images.loadingIsOn = [&sh] { return sh.loading().loadingIsOn(); };
    // Blockers and loading display are switched by key, so the text given on the way on has to be
    // the same on the way off: "loadImg" for the blockers, "load img" for the loading display.
    s.images->blockingTryBegan.connect([&sh] { sh.blockers().hitBlockersOn("loadImg"); });
    s.images->blockingTryEnded.connect([&sh] { sh.blockers().hitBlockersOff("loadImg"); });
    s.images->waitBegan.connect([&sh] { sh.loading().loadingOn({.where = "load img"}); });
    s.images->waitEnded.connect([&sh] { sh.loading().loadingOff("load img"); });
    s.images->progressed.connect([&sh](double f) { sh.loading().setProgress(f); });
    // The accounts are made further down, so the hooks reach them through shellParts_ at call
    // time. No sync may be started before they exist.
    parts.sync = std::make_unique<net::DownloadSync>(
        s.database, net::SyncHooks{
                        .now = now,
                        .send = [this](net::RestCall call) { services_->rest->restAPI(std::move(call)); },
                        .currentUser = [this] { return shellParts_->accounts->session.currentUser; },
                        // The sort the account record brought at sign-in, or the one chosen since.
                        .mapSort =
                            [this] {
                                // Only "alpha" is passed on as it is; an empty or unfamiliar sort
                                // becomes "chrono".
                                const QString sort = shellParts_->accounts->session.mapSort;
                                return sort == QLatin1String("alpha") ? sort : QStringLiteral("chrono");
                            },
                    });
    auto& sync = *parts.sync;
    // Raised under the key "syncServer", which the settled handler uses to take it down again.
    sync.waiting.connect([&sh] { sh.loading().loadingOn({.where = "syncServer", .loadingBarOn = true}); });
    sync.progressed.connect([&sh](double f) { sh.loading().setProgress(f); });
    sync.begunAloud.connect([&sh] {
        sh.setUpBB("Transcribing Annals", "message",
                   sh.context().words(shell::pickOne(sh.context().random, shell::checkingAnnalsTexts())));
    });
    // One listener, since the order counts: the right bar's icons before the
    // map lock device, both before the way in. The pages are built after the
    // sync and found when it ends.
    sync.ended.connect([this, &sh](const net::SyncEnd& end) {
        sh.rightBar().setUpRbIcons();
        auto& play = *play_;
        // Game pages, map page and queue are built after this handler is connected, so each is
        // tested before use.
        if (play.gamePages) play.gamePages->checkInviteChatStatus();
        if (play.mapPage && shellParts_->accounts->session.options.mapLockDeviceOn)
            play.mapPage->lockDevice().setUpMapLocker();
        if (end.storedMapQueue && play.queue) play.queue->sendStoredQueue(net::QueueType::Map);
        // An entry's sync asks to unlock and has left its callback in syncDone. It is moved to a
        // local before it runs, so an entry begun from inside it can store a new callback without
        // destroying the running one. Any other sync just marks the first unlocking as over.
        if (!end.unlockIt)
            shellParts_->accounts->session.firstTimeUnlocking = false;
        else if (auto done = std::move(shellParts_->syncDone))
            done();
    });
    sync.settled.connect([&sh] { sh.loading().loadingOff("syncServer"); });
    auto openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    parts.accounts = std::make_unique<account::Accounts>(
        sh,
        account::AccountServices{
            .rest = *s.rest,
            .database = s.database,
            .cipher = *s.cipher,
            .dbFolder = s.folders.dbFolder + "/",
            .versionN = s.device.versionN,
            .versionT = s.device.versionT,
            .now = now,
            .introOut = [this] { intro_->introOut1Start(); },
            .openUrl = openUrl,
            .syncServer =
                [this](bool firstTime, std::function<void()> done) {
                    // Stored before the sync is started, so the ended handler finds it however
                    // soon the sync finishes.
                    shellParts_->syncDone = std::move(done);
                    // The user is notified only for a first unlock; later ones ask for the same
                    // unlocking without the notice.
                    shellParts_->sync->syncServer(
                        {.firstTimeUnlock = firstTime, .unlockIt = true, .notifyUser = firstTime});
                },
            .openStream =
                [this](std::int64_t account) {
                    // The channel address is made from the sync URL and the account, so each
                    // account gets the address that belongs to it.
                    auto& stream = *services_->stream;
                    stream.checkSyncChannel(
                        stream.addressFor(services_->environment.syncURL.toUtf8(), account));
                },
            .closeStream = [this] { services_->stream->close(); },
            .setAnnc = [this](const std::vector<QJsonValue>& answer) { shellParts_->home->setAnnc(answer); },
            .isIOS = isIOS(),
            .termsUrl = s.settings.links.termsURL,
            .reviewerName = s.settings.reviewerName,
            .reviewerPasscode = s.settings.reviewerPasscode,
        });
    auto& accounts = *parts.accounts;
    accounts.exitConfirmed.connect([this] { appExitNow(); });
    // Has to wait for the accounts, which the hooks of the REST client are wired to along with the
    // shell and the intro.
    account::wireRestHooks(s.rest->hooks(), sh, accounts, *intro_);
    parts.home = std::make_unique<shell::HomePage>(
        sh, shell::HomeServices{.rest = *s.rest,
                                .versionN = s.device.versionN,
                                .versionT = s.device.versionT,
                                .openUrl = openUrl,
                                .currentUser = [&accounts] { return accounts.session.currentUser; }});

    auto& hooks = sh.pages().hooks;
    auto& session = accounts.session;
    // The name is put in after the words are chosen and prepared, and goes through unDBizeText
    // first because pastUser is kept in its stored form.
    hooks.titleMessage = [&session, &sh] {
        if (session.pastUser.isEmpty()) return shell::kNobodyYet;
        return sh.context()
            .words(shell::pickOne(sh.context().random, shell::weKnowYouMsg()))
            .replace("<YOU>", storage::unDBizeText(session.pastUser));
    };
    hooks.homeMessage = [&session, &sh] {
        // Being new wins over the number of days. For the others, 6 days since the last login
        // still gives the usual greeting, and 7 gives the one for a long absence.
        const auto& list = session.newUser             ? shell::newUserMsg()
                           : session.lastLoginDays < 7 ? shell::oldUserMsg()
                                                       : shell::awayMoreThanSeven();
        return sh.context()
            .words(shell::pickOne(sh.context().random, list))
            .replace("<USER>", session.currentUserName);
    };
    hooks.rememberMeSet = [&session] { return session.rememberMe != account::RememberMe::No; };
    // Must follow the making of the accounts, whose session holds the name that the title message
    // reads.
    session.pastUser = pastUser_;
    play_->tutorials = &play_->make<shell::Tutorials>(
        sh, shell::TutorialServices{.database = s.database,
                                    .rest = *s.rest,
                                    .currentUser = [&accounts] { return accounts.session.currentUser; },
                                    .now = now});
    // A relay left out of the settings means that the story tools talk to the main service
    // address.
    const QString relay = s.settings.relay.isEmpty() ? s.settings.service : s.settings.relay;
    parts.story = std::make_unique<story::StoryTools>(
        sh,
        story::StoryServices{
            .currentEmail = [&accounts] { return accounts.session.currentEmail; },
            .currentUserName = [&accounts] { return accounts.session.currentUserName; },
            .tutorials = play_->tutorials,
            .http = &s.http,
            .relayBase = relay,
            .relayCode = s.settings.relayCode,
            .productUrl = s.settings.links.makerSiteURL,
            .openLink = [](const QString& link) { return device::SystemLinks{}.open(link); }},
        *parts.random);
    accounts.signingOut().connect([this] { shellParts_->story->signOut(); });

    sh.back.appLocked = [&session] { return session.appLocked; };
    sh.back.loggingInNow = [&session] { return session.loggingInNow; };
    sh.back.pressedOnSignIn.connect([&accounts, &session] {
        // As the bar's way back does: the stream closes and nobody is signed in.
        accounts.backOutOfLock();
        // Backing out undoes what a finished sync may have set, so the next sign-in counts as a
        // first unlocking again.
        session.firstTimeUnlocking = true;
    });
    // The registry is given the shell's address, so the shell must stay where it is for as long as
    // the listener is registered.
    registry_->addEL(stage_, stage::EventType::KeyDown, stage::Handler(&sh, &shell::Shell::pressBackOnPhone),
                     "pressBackOnPhone");
    // The right bar's column is built with the account pages (StartupAccountPages.cpp).
}

}  // namespace vellane
