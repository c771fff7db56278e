/*
 * Creates the tutorials and connects them to pages that already exist, then fills in what the
 * right bar's buttons do. The shell parts, the services and play_ must be in place beforehand.
 * Most of the work is left in callbacks that run later and hold references to the shell, the
 * accounts, the play state and the tutorials, so those objects must outlive the pages and the bar.
 */
#include "account/Accounts.h"
#include "account/RuneLock.h"
#include "core/Startup.h"
#include "core/StartupShell.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "net/StreamChannel.h"
#include "shell/HomePage.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "story/StoryTools.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

namespace vellane {

namespace {
// Milliseconds since the epoch, as a plain function that can be handed over as the tutorials'
// clock.
std::int64_t now() {
    return QDateTime::currentMSecsSinceEpoch();
}
}  // namespace

void Startup::buildAccountPages() {
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    // The user is asked for through a callback, so a change of account is seen without building
    // the tutorials again.
    play_->tutorials = &play_->make<shell::Tutorials>(
        sh, shell::TutorialServices{.database = services_->database,
                                    .rest = *services_->rest,
                                    .currentUser = [&accounts] { return accounts.session.currentUser; },
                                    .now = now});
    auto& tutorials = *play_->tutorials;
    // The pages built before this step learn of the tutorials now.
    shellParts_->home->firstVisitTutor = [&tutorials] { return tutorials.showFirstTime("home page"); };
    shellParts_->home->homeTutorOn = [&tutorials] { return tutorials.homeTutorOn(); };
    auto& story = shellParts_->story->services();
    // The story pages get two separate calls: one asks whether a page's tutorial was seen, the
    // other shows it.
    story.tutorSeen = [&tutorials](const QString& page) { return tutorials.seen(page); };
    story.runTutorial = [&tutorials](const QString& page) { tutorials.showFirstTime(page); };

    // The right bar's column; the later steps fill the actions they own.
    auto& state = play_->state;
    auto& actions = sh.rbActions;
    actions.clearBrushes = [&state] { state.tilePaintbrush.clear(); };
    actions.ftcMap = [&state] { return state.ftcRB_map; };
    actions.ftcGame = [&state] { return state.ftcRB_game; };
    // The use is recorded before the page is set up, so the page finds the map already marked as
    // the game's or as a plain map.
    actions.reopen = [&state, &sh](bool game) {
        state.usingMapFor = game ? net::MapUse::Game : net::MapUse::Map;
        sh.setUpPage(game ? "game actual" : "map actual");
    };
    // The hook is looked up at each call, so it may be set after this step; while it is unset,
    // chat counts as off.
    actions.chatOn = [&sh] { return sh.pages().hooks.chatOn && sh.pages().hooks.chatOn(); };
    actions.chatOverGame = [&state] { return state.inGame(); };
    actions.removeChat = [&sh] {
        if (sh.pages().hooks.removeChat) sh.pages().hooks.removeChat();
    };
    actions.help = [&tutorials] { tutorials.clickHelp(); };
    actions.lock = [this, &accounts] {
        accounts.lock().lockTheApp({});
        services_->stream->close();
    };
    actions.exit = [this, &sh] {
        // The queues are checked when the question appears, not when it is confirmed, so this
        // happens even if the user stays.
        neighbours.checkDataQueues();
        sh.dialog("Leave the Vellane",
                  sh.context().words("If your adventures have truly come to an end for now, so be it."),
                  {.btnTxt = "Exit"}, [this] { appExitNow(); });
    };
    actions.visitMaker = [this, &sh] {
        // The address is read at each press and copied into the dialog's callback, which may run
        // after this function has returned. An empty address leaves the button without effect.
        const QString site = services_->settings.links.makerSiteURL;
        sh.dialog("Fenwhistle Studios",
                  "Leave the Vellane to visit the site of\rFenwhistle Studios, industrious innovators\rof "
                  "intricate "
                  "inventions?",
                  {.btnTxt = "Visit FWS"}, [site] {
                      if (!site.isEmpty()) QDesktopServices::openUrl(QUrl(site));
                  });
    };
    sh.rightBar().rbIcons = shell::makeRbIcons(sh, isIOS());
    // Takes the callback assigned above, so this line has to follow that assignment.
    sh.rightBar().chatOn = actions.chatOn;
}

}  // namespace vellane
