/*
 * Walks the running application through its pages by taps, keys and typed text, and saves a
 * numbered picture at each stop. walk() fixes the order, and the stops build on each other: the
 * account made early on is what opens the later pages. tap() and take() wait for their target and
 * report through miss() what never shows, after which the tour mostly goes on. Waits run on the
 * application's own clock, with a limit in real time. A stop that pauses the service must resume
 * it before it returns.
 */
#include "Tour.h"

#include "LocalService.h"
#include "support/WholeApp.h"

#include "platform/stage/KeyCodes.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <cstdio>

using vellane::core::PageKey;

using vellane::testing::WholeApp;
namespace stage = vellane::stage;

namespace {

// As long as the account form lets a name be, in wide letters.
const QString kPerson = QStringLiteral("Wolfgang Wendelin Wexford");
const QString kEmail = QStringLiteral("wolfgang.wendelin.wexford@example.org");
const QString kMap = QStringLiteral("The Drowned Wolfswater Keep of Wendemoor");
const QString kToken = QStringLiteral("Wilhelmina Wolfsbane-Wetherwax");
const QString kCode = QStringLiteral("14785");

// Also keeps a slash out of the file name, where it would mean a folder: "Map/New Room" becomes
// "map-new-room".
QString slug(QString what) {
    return what.replace(' ', '-').replace('/', '-').toLower();
}

}  // namespace

Tour::Tour(WholeApp& app, LocalService& service, QString dir, bool readable)
    : app_(app), service_(service), dir_(std::move(dir)), readable_(readable) {
    // The folder must exist before the first shot, since saving a picture does not make it.
    QDir().mkpath(dir_);
}

void Tour::walk() {
    if (!app_.launch()) return miss("the title page");
    outside();
    newAccount();
    // The stops below need a signed-in user; newAccount() has already noted what it could not
    // reach.
    if (app_.page() != "home page") return;
    // Done before the other pages, so that their pictures show the readable face.
    if (readable_) readableFace();
    rightBarPages();
    storyTools();
    maps();
    dice();
    waits();
}

void Tour::shot(const QString& what) {
    app_.run(60);
    // The count is raised first and padded to two digits, as in 03-create-account.png, so that
    // sorting by name keeps the order of the tour up to 99.
    const QString file =
        QStringLiteral("%1/%2-%3.png").arg(dir_).arg(++count_, 2, 10, QChar('0')).arg(slug(what));
    // A grab function, when one is set, takes the place of the stage's own snapshot.
    const QImage image = grab ? grab() : app_.stage().snapshot();
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

void Tour::miss(const QString& what) {
    missed_ << what;
    std::fprintf(stderr, "lookbook: could not reach %s (on \"%s\")\n", qPrintable(what),
                 qPrintable(app_.page()));
    // The picture is taken before the dialog is closed, so that it shows what stood in the way;
    // closing it then clears the path for the next stop.
    shot("missed " + what);
    app_.closeDialog();
}

// Waits on the application's clock, so that a wait never reaches the idle
// lock's half hour; the service's answers get real time too.
bool Tour::waitFor(const std::function<bool()>& condition, double ms) {
    QElapsedTimer real;
    real.start();
    // The condition is tested before any time passes, so one that already holds costs nothing.
    // Otherwise the clock moves in steps of 20 ms until `ms` or 20 real seconds are used up.
    for (double waited = 0; !condition(); waited += 20) {
        if (waited > ms || real.elapsed() > 20'000) return false;
        app_.run(20);
        // The application's clock can run far ahead of real time, so without this sleep the wait
        // could be over before the service had answered.
        if (app_.requestsOut()) QThread::msleep(2);
    }
    return true;
}

bool Tour::visible(std::string_view name) {
    // find() is asked only for a name that exists() has confirmed.
    return app_.driver().exists(name) && app_.shows(app_.driver().find(name));
}

bool Tour::tap(std::string_view name) {
    // A tutorial that stands in the way is tapped off, as a user would.
    const bool ready = waitFor([&] {
        if (!app_.settled()) return false;
        if (!visible(name)) app_.dismissTutor();
        return visible(name);
    });
    if (!ready) {
        // A string_view need not end in a null, so its length is passed along.
        miss(QString::fromUtf8(name.data(), qsizetype(name.size())));
        return false;
    }
    app_.driver().tap(name);
    app_.run(600);
    // True says that the tap was made, not that it led anywhere; callers that need a certain page
    // check it themselves.
    return true;
}

void Tour::type(std::string_view box, const QString& text) {
    // Unlike tap(), this clears no tutorial, so the page must be free of one before typing.
    if (!waitFor([&] { return visible(box); }))
        return miss(QString::fromUtf8(box.data(), qsizetype(box.size())));
    app_.typeInto(box, text);
    app_.run(200);
}

void Tour::back() {
    app_.stage().keyDown(stage::key::Back, 0, {});
    app_.stage().keyUp(stage::key::Back, 0);
    app_.run(800);
    waitFor([&] { return app_.settled(); });
}

void Tour::page(const QString& what) {
    // The result is not used: a page that does not settle is still pictured as it stands.
    waitFor([&] { return app_.settled(); });
    app_.run(1500);  // the page and its tutorial fade in
    auto tutor = WholeApp::sub(app_.app().layers().app, "tutor");
    if (app_.shows(tutor)) {
        // A tutorial gets a picture of its own before it is dismissed, so "home" can give both
        // "home tutorial" and "home".
        shot(what + " tutorial");
        app_.dismissTutor();
        app_.run(800);
    }
    shot(what);
}

bool Tour::dialog(const QString& what, bool confirm) {
    // A dialog that does not come is not noted as missed; only the result tells.
    if (!waitFor([&] { return app_.shows(app_.dialogButton()); })) return false;
    app_.run(700);
    shot(what);
    if (confirm)
        app_.confirm();
    else
        app_.closeDialog();
    return true;
}

// A right-bar icon: the bar dragged open and its column wheeled until the
// icon shows, a tutorial in the way tapped off.
bool Tour::take(std::string_view icon, const QString& what) {
    int polls = 0;
    const bool ready = waitFor(
        [&] {
            if (!app_.settled()) return false;
            app_.dismissTutor();
            auto found = app_.rbIcon(icon);
            if (app_.shows(found)) return true;
            // Counts only polls where the icon is there but out of sight. Polls 1 and 11 open the
            // bar, 6 and 16 wheel the column, and the four between give each move time to show.
            if (WholeApp::present(found) && ++polls % 5 == 1) {
                if (polls % 10 == 1)
                    app_.openRightBar();
                else
                    app_.wheelTowards(found);
            }
            return false;
        },
        15'000);
    if (!ready) {
        miss(what);
        return false;
    }
    // The icon is looked up afresh, as the one found while polling is local to the condition.
    app_.driver().tap(app_.rbIcon(icon));
    app_.run(400);
    page(what);
    return true;
}

// --- the stops

void Tour::outside() {
    app_.run(1500);
    shot("title");
    if (readable_ && tap("changeFont_btn")) dialog("readable face on the title page", false);
    // Twice the longest name, to see how the box copes with too much text.
    type("userName", kPerson + kPerson);
    shot("title with a long name");
    if (tap("forgotLogin_btn")) {
        page("forgotten sign in");
        back();
    }
}

void Tour::newAccount() {
    if (!tap("createAcct_btn") || !app_.onPage(PageKey::createAcct)) return miss("the account form");
    // The dialog lies over the form, so it is dealt with before the page is pictured.
    dialog("word on accounts");
    page("create account");
    type("userName", kPerson);
    type("email", kEmail);
    type("emailAgain", kEmail);
    shot("create account filled");
    if (!tap("enter_btn") || !app_.until([&] { return app_.lockOpen(); })) return miss("the rune lock");
    dialog("rune lock word");
    app_.run(1500);
    shot("rune lock");
    app_.swipe(kCode);
    app_.run(300);
    dialog("set code");
    dialog("welcome");
    if (!app_.onPage(PageKey::homePage)) return miss("the home page");
    page("home");
    app_.openRightBar();
    shot("home with the right bar");
}

// The options page, sheet by sheet; the readable face is turned on where its
// switch is.
void Tour::readableFace() {
    if (!take("RB_config", "options")) return;
    // Pages forward until the switch shows, at most eight times, and stops at the first tap that
    // fails.
    for (int sheet = 0; sheet < 8 && !visible("readability_toggle"); ++sheet)
        if (!tap("pgFwd")) break;
    if (tap("readability_toggle")) dialog("readability on", false);
    shot("options readable");
}

void Tour::optionSheets() {
    // Starts at 2 because take() has already pictured the first sheet as "options".
    for (int sheet = 2; sheet <= 8; ++sheet) {
        if (!tap("pgFwd")) return;
        shot(QStringLiteral("options %1").arg(sheet));
    }
}

void Tour::rightBarPages() {
    const std::pair<const char*, const char*> pages[] = {
        {"RB_pc", "pc tokens"},       {"RB_npc", "npc tokens"},     {"RB_foe", "foe tokens"},
        {"RB_tilesets", "tilesets"},  {"RB_gameRoom", "game room"}, {"RB_chat", "chat"},
        {"RB_diceSets", "dice sets"}, {"RB_config", "options"},     {"RB_about", "about"},
    };
    for (const auto& [icon, what] : pages) {
        // One page that cannot be reached does not keep the tour from the others.
        if (!take(icon, what)) continue;
        // Compared as a string_view, since == on two char pointers would compare addresses.
        if (std::string_view(icon) == "RB_pc") {
            type("tokenName", kToken);
            shot("pc token named");
            if (tap("done_btn")) page("pc token saved");
        }
        if (std::string_view(icon) == "RB_chat") take("RB_chat", "chat closed");
        if (std::string_view(icon) == "RB_config") optionSheets();
        // Looked for on the sheet where optionSheets() stopped, so it must come after it.
        if (std::string_view(icon) == "RB_config" && tap("viewPatchNotes_btn")) {
            page("patch notes");
            back();
        }
    }
}

void Tour::storyTools() {
    if (!take("RB_storyTools", "story tools")) return;
    const std::pair<const char*, const char*> tools[] = {{"characterNamer_btn", "name generator"},
                                                         {"townNamer_btn", "town names"},
                                                         {"statRoller_btn", "stat roller"},
                                                         {"adventureHook_btn", "adventure hooks"}};
    for (const auto& [button, what] : tools) {
        if (!tap(button)) continue;
        page(what);
        // Returns to the story tools, where the next button is.
        back();
    }
}

void Tour::maps() {
    if (!take("RB_map", "map room")) return;
    if (tap("getSharedMap_btn")) {
        page("get shared map");
        back();
    }
    if (!tap("createNewMap_btn") || !app_.onPage(PageKey::mapRoom2)) return miss("the new map form");
    page("new map");
    type("mapName", kMap);
    shot("new map named");
    // Closed without confirming, so that the map is still there to be entered below.
    if (tap("deleteMap_btn")) dialog("delete map question", false);
    // The map is stored on a service that takes its time.
    service_.pause();
    // The result is kept and tested only after resume(); an early return here would leave the
    // service paused for the stops that follow.
    const bool entered = tap("enter_btn");
    app_.run(3000);
    shot("loading over the new map");
    service_.resume();
    if (!entered || !app_.onPage(PageKey::mapActual)) return miss("the map");
    page("map");
    if (tap("tb_erasetile")) shot("map erasing");
    if (tap("roommaker_btn")) page("roommaker");
    if (tap("goto_mapconfig")) {
        page("map options");
        back();
    }
}

void Tour::dice() {
    if (!take("RB_diceSets", "dice sets again")) return;
    if (!tap("rollIt")) return;
    // Waits for the result to exist, then gives it 800 ms more before the picture.
    if (!waitFor([&] { return app_.driver().exists("YouRolled_pgCNT"); })) return miss("the roll");
    app_.run(800);
    shot("roll");
    tap("rollOverlay");
}

void Tour::waits() {
    // A service that does not answer for a while: the loading overlay.
    service_.pause();
    // take() would not do here: it waits for the application to settle, and the picture wanted is
    // of one still waiting.
    auto icon = app_.rbIcon("RB_gameRoom");
    if (!app_.shows(icon)) app_.openRightBar();
    if (app_.shows(icon)) {
        app_.driver().tap(icon);
        app_.run(3200);
        shot("loading");
    } else {
        miss("the loading overlay");
    }
    service_.resume();
    // Gives the held request time to finish before the next tap.
    waitFor([&] { return app_.settled(); }, 20'000);
    // The lock comes last, as nothing in the tour opens it again.
    take("RB_lock", "locked");
}
