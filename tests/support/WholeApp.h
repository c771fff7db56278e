#pragma once

// The whole application on a stage off screen: the real Startup on a
// storage folder whose settings point at a service, driven through its real
// pages by clip name on a virtual clock, as a user would reach them.

#include "app/Startup.h"
#include "core/Intro.h"
#include "core/Layers.h"
#include "core/pages/PageKey.h"
#include "core/services/Services.h"
#include "net/RestClient.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"
#include "platform/stage/testing/Application.h"
#include "platform/stage/testing/StageDriver.h"
#include "support/PageKeyPrinting.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <memory>

using vellane::core::PageKey;

namespace vellane::testing {

// Writes the settings that send every request of the application to
// `base`, with the lines of `extra` after them.
inline void pointSettingsAt(const QString& home, const QByteArray& base, const QByteArray& extra = {}) {
    QDir().mkpath(home + "/vellane");
    QFile ini(home + "/vellane/settings.ini");
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + ini.fileName().toStdString());
    ini.write("service = " + base + "\nfiles = " + base + "files\nrelay = " + base + "api\n" + extra);
}

class WholeApp {
public:
    // The storage folder is `home`; XDG_DATA_HOME points there for as long
    // as the object lives. The window fills the screen, whose size the
    // platform's configuration gives; a size asked that the screen has not
    // would lay out for one window and show in another.
    explicit WholeApp(const QString& home, QSize size = {}) {
        stage::testing::ensureApplication();
        const QSize screen = screenSize();
        if (size.isValid() && size != screen)
            throw std::runtime_error(QString("the screen is %1 x %2, not %3 x %4")
                                         .arg(screen.width())
                                         .arg(screen.height())
                                         .arg(size.width())
                                         .arg(size.height())
                                         .toStdString());
        qputenv("XDG_DATA_HOME", home.toUtf8());
        stage_ = std::make_unique<stage::Stage>(screen);
        driver_ = std::make_unique<stage::testing::StageDriver>(*stage_);
        app_ = std::make_unique<Startup>(*stage_);
    }
    ~WholeApp() {
        app_.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    // The primary screen, which the application measures for its layout.
    static QSize screenSize() {
        stage::testing::ensureApplication();
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->size() : QSize(600, 1000);
    }

    Startup& app() { return *app_; }
    // From here on time is the system's, for timers and frames alike; the
    // driver goes with its virtual clock.
    void toSystemClock() {
        driver_.reset();
        stage_->restartFrames();
    }
    stage::Stage& stage() { return *stage_; }
    stage::testing::StageDriver& driver() { return *driver_; }
    QString page() { return app_->neighbours.currentPg(); }

    // Moves the virtual clock on by `ms` while the event loop takes answers.
    void run(double ms) {
        for (double done = 0; done < ms; done += 20) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            driver_->advance(std::min(20.0, ms - done));
            if (eachStep) eachStep();
        }
    }
    // Looks at the application after every step of the clock, for what
    // shows only while something runs.
    std::function<void()> eachStep;
    // Runs the application until the condition holds, for `realMs` of real
    // time at most. Its clock runs ahead of real time for what it does by
    // itself (fades, its own delays), by a minute at most: a wait for the
    // service or for another player takes real time for a user too, and a
    // clock raced hours ahead would bring on what an idle hour does.
    bool until(const std::function<bool()>& condition, int realMs = 30'000) {
        QElapsedTimer clock;
        clock.start();
        const double from = driver_->clock().now();
        while (!condition()) {
            if (clock.elapsed() > realMs) return false;
            if (driver_->clock().now() - from > static_cast<double>(clock.elapsed()) + kLeadMs)
                waitReal(10);
            else
                run(20);
        }
        return true;
    }
    static constexpr double kLeadMs = 60'000;
    // Takes the events of `ms` of real time while the application's clock stands.
    void waitReal(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        if (eachStep) eachStep();
    }

    // Whether the REST client has a request sent or waiting at its gate.
    bool requestsOut() {
        const auto& rest = *app_->services().rest;
        return rest.inFlight() > 0 || rest.waiting() > 0;
    }
    int blockersUp() {
        int up = 0;
        for (const auto& child : app_->layers().pagesBlockerHolder->children())
            up += child->name() == "blocker";
        return up;
    }
    bool settled() { return blockersUp() == 0 && app_->layers().loadingHolder->children().empty(); }
    bool onPage(PageKey key, int realMs = 30'000) {
        return until([&] { return page() == vellane::core::pageText(key) && settled(); }, realMs);
    }
    // Where a press would reach it, uncovered.
    bool shows(const stage::DisplayObjectPtr& object) {
        try {
            return object && (driver_->pressPoint(object), true);
        } catch (const stage::testing::DriverError&) {
            return false;
        }
    }
    bool shows(std::string_view name) { return driver_->exists(name) && shows(driver_->find(name)); }
    // On display, whether or not something covers it.
    static bool present(const stage::DisplayObjectPtr& object) {
        if (!object || !object->stage()) return false;
        for (auto* o = object.get(); o; o = o->parent())
            if (!o->visible()) return false;
        return true;
    }

    // The parts that the roads look for, reached by their places rather
    // than by a search of the whole stage.
    static stage::ClipPtr sub(const stage::ClipPtr& clip, std::string_view name) {
        return clip ? std::dynamic_pointer_cast<stage::Clip>(clip->find(name)) : nullptr;
    }
    stage::ClipPtr lockRunes() { return sub(sub(app_->layers().lockPageHolder, "lockPage"), "runeHits"); }
    bool lockOpen() { return present(lockRunes()); }
    stage::ClipPtr dialogButton() { return sub(sub(app_->layers().app, "cancelOverlay"), "coBtn"); }
    stage::ClipPtr rbIcon(std::string_view icon) {
        return sub(sub(sub(sub(app_->layers().rightBar, "bar"), "parchment"), "rb"), icon);
    }
    // A first visit's tutorial, which a tap takes away.
    bool dismissTutor() {
        auto tutor = sub(app_->layers().app, "tutor");
        if (!shows(tutor)) return false;
        driver_->tap(tutor);
        run(400);
        return true;
    }
    // A dialog over the page or the lock taken away as a user would: a tap
    // on its message, which closes it without its button's action.
    bool closeDialog() {
        auto message = sub(sub(app_->layers().app, "cancelOverlay"), "msg");
        if (!shows(message)) return false;
        driver_->tap(message);
        run(600);
        return true;
    }
    // Taps what `object` finds once it shows, taking a tutorial out of the
    // way, and waits until the page has settled after it.
    bool tapWhenShown(const std::function<stage::DisplayObjectPtr()>& object, int realMs = 30'000) {
        const bool ready = until(
            [&] {
                if (!settled()) return false;
                dismissTutor();
                return shows(object());
            },
            realMs);
        if (!ready) return false;
        driver_->tap(object());
        run(400);
        return until([&] { return settled(); }, realMs);
    }
    // A right-bar icon: the bar dragged open by its grab and its column
    // wheeled until the icon is in view.
    bool take(std::string_view icon, int realMs = 30'000) {
        int attempt = 0;
        return tapWhenShown(
            [&] {
                auto found = rbIcon(icon);
                if (present(found) && settled() && !shows(found)) {
                    if (++attempt % 2 == 1)
                        openRightBar();
                    else
                        wheelTowards(found);
                }
                return found;
            },
            realMs);
    }
    void openRightBar() {
        auto grab = sub(sub(app_->layers().rightBar, "bar"), "grab");
        if (!shows(grab)) return;
        const QPointF from = driver_->pressPoint(grab);
        stage_->pointerMove(from);
        stage_->pointerDown(from);
        for (int i = 1; i <= 10; ++i) {
            run(20);
            stage_->pointerMove(from - QPointF(40 * i, 0));
        }
        stage_->pointerUp(from - QPointF(400, 0));
        run(600);
    }
    void wheelTowards(const stage::DisplayObjectPtr& icon) {
        const QRectF box = icon->bounds(nullptr);
        const double middle = stage_->size().height() / 2.0;
        stage_->wheel({box.center().x(), middle}, box.center().y() < middle ? 10 : -10);
        run(100);
    }

    bool launch() {
        app_->launchApp();
        return onPage(PageKey::titlePage, 60'000) && until([&] { return !app_->intro().onStage(); });
    }

    void typeInto(std::string_view box, const QString& text) {
        auto field = std::dynamic_pointer_cast<stage::Clip>(driver_->find(box))->field("txt");
        driver_->tap(field);
        field->setText(text);
        stage_->setFocus(nullptr);
    }
    // Taps the dialog's first button once it shows.
    bool confirm(int realMs = 30'000) {
        if (!until([&] { return shows(dialogButton()); }, realMs)) return false;
        run(600);
        if (!until([&] { return shows(dialogButton()); }, realMs)) return false;
        driver_->tap(dialogButton());
        run(600);
        return true;
    }

    // A press on the first rune, moves over the others in turn, a release.
    void swipe(const QString& code) {
        auto hits = lockRunes();
        if (!hits) return;
        auto centre = [&](QChar rune) {
            return hits->child("rune_" + std::to_string(rune.digitValue()))->localToGlobal(QPointF(0, 0));
        };
        QPointF at = centre(code.front());
        stage_->pointerDown(at);
        for (QChar rune : code.mid(1)) {
            const QPointF to = centre(rune);
            for (int step = 1; step <= 8; ++step) {
                stage_->pointerMove(at + (to - at) * (step / 8.0));
                driver_->advance(5);
            }
            at = to;
        }
        stage_->pointerUp(at);
    }

    // The road of a new user from the title page to the home page.
    bool createAccount(const QString& name, const QString& email, const QString& code) {
        driver_->tap("createAcct_btn");
        if (!onPage(PageKey::createAcct) || !confirm()) return false;  // the page's word on accounts
        typeInto("userName", name);
        typeInto("email", email);
        typeInto("emailAgain", email);
        driver_->tap("enter_btn");
        if (!until([&] { return lockOpen(); }) || !confirm()) return false;  // "Got It!"
        run(1500);
        swipe(code);
        if (!confirm()) return false;  // "Set Code"
        if (!confirm()) return false;  // "Enter Vellane", after the welcome email
        return onPage(PageKey::homePage);
    }

    // From the title page, or from the lock that covers any page: the
    // passcode, and the remembered name where the page asks for one.
    bool signIn(const QString& name, const QString& code) {
        // A remembered sign-in may enter from the title page by itself, by
        // requests that follow one another: once none is left, none comes.
        until([&] { return lockOpen() || (settled() && (page() != "title page" || !requestsOut())); }, 3000);
        if (!lockOpen() && page() == "title page") {
            typeInto("userName", name);
            driver_->tap("login_btn");
            if (!until([&] { return lockOpen(); })) return false;
        }
        if (!lockOpen()) return settled();
        run(1500);
        // A code swiped before is answered first; then a dialog over the
        // runes is tapped away.
        until([&] { return !app_->layers().invisilock->visible(); }, 10'000);
        closeDialog();
        // That answer opened it, or the lock seen was fading out after an earlier entry.
        if (!lockOpen()) return until([&] { return settled(); });
        swipe(code);
        return until([&] { return !lockOpen() && settled(); });
    }

    // The map room, from wherever the application is.
    bool openMapRoom() {
        for (int tries = 0; tries < 2 && page() != "map room"; ++tries)
            if (!take("RB_map")) return false;  // the second one out of a map left open
        return page() == "map room";
    }
    // A new map named in the map room; back in the room after it.
    bool makeMap(const QString& name) {
        auto found = [&](std::string_view n) { return driver_->exists(n) ? driver_->find(n) : nullptr; };
        if (!openMapRoom() || !tapWhenShown([&] {
                return sub(sub(std::dynamic_pointer_cast<stage::Clip>(found("createNewMap_btn")), "hit"),
                           "hit");
            }))
            return false;
        if (!onPage(PageKey::mapRoom2)) return false;
        dismissTutor();
        typeInto("mapName", name);
        return tapWhenShown([&] { return found("done_btn"); }) && onPage(PageKey::mapRoom);
    }
    // The map on the room's sheaf n, opened on the map page.
    bool openMap(int n) {
        if (!openMapRoom()) return false;
        const bool tapped = tapWhenShown([&]() -> stage::DisplayObjectPtr {
            auto holder = sub(std::dynamic_pointer_cast<stage::Clip>(driver_->find("mapFiles")),
                              "msh_" + std::to_string(n));
            if (!holder || holder->numChildren() == 0) return nullptr;
            return sub(std::dynamic_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1)),
                       "loadMapBtn");
        });
        return tapped && onPage(PageKey::mapActual);
    }

    // The first clip of the name at any depth below `c`, nearest first.
    static stage::ClipPtr deep(const stage::ClipPtr& c, std::string_view name) {
        if (!c) return nullptr;
        if (auto direct = sub(c, name)) return direct;
        for (const auto& child : c->children())
            if (auto found = deep(std::dynamic_pointer_cast<stage::Clip>(child), name)) return found;
        return nullptr;
    }
    // The object of the name nearest a shown text field of that text on the
    // pages: a room's buttons stand beside the name of what they open.
    stage::DisplayObjectPtr besideText(const QString& text, std::string_view name) {
        std::function<stage::TextFieldPtr(const stage::ClipPtr&)> field =
            [&](const stage::ClipPtr& c) -> stage::TextFieldPtr {
            if (!c || !c->visible()) return nullptr;
            for (const auto& child : c->children()) {
                if (auto f = std::dynamic_pointer_cast<stage::TextField>(child)) {
                    if (f->visible() && f->text() == text) return f;
                } else if (auto found = field(std::dynamic_pointer_cast<stage::Clip>(child))) {
                    return found;
                }
            }
            return nullptr;
        };
        auto f = field(app_->layers().pages);
        for (auto* up = f ? f->parent() : nullptr; up; up = up->parent())
            for (const auto& child : up->children())
                if (auto found = deep(std::dynamic_pointer_cast<stage::Clip>(child), name);
                    found || child->name() == name)
                    return found ? found : child;
        return nullptr;
    }
    // From the game room onto the game's map, through its title page when it
    // shows one, as a player enters it.
    bool enterGame(const QString& gameName) {
        if (!tapWhenShown([&] { return besideText(gameName, "enterGame_btn"); })) return false;
        if (!until([&] { return page() == "game title page" || page() == "game actual"; })) return false;
        if (page() == "game title page" &&
            !(onPage(PageKey::gameTitlePage) && tapWhenShown([&] { return driver_->find("enter_btn"); })))
            return false;
        return onPage(PageKey::gameActual);
    }

private:
    std::unique_ptr<stage::Stage> stage_;
    std::unique_ptr<stage::testing::StageDriver> driver_;
    std::unique_ptr<Startup> app_;
};

}  // namespace vellane::testing
