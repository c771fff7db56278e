// A seeded monkey: taps, drags, keys, text and resizes, anywhere but mostly
// on what listens, while the service is now and then slow, down or answers
// rubbish. It signs up through the real pages first and now and then takes
// a right-bar icon, so that it roams every page and not only the title page;
// a lock or a sign-out sends it back in through the passcode. Nothing may
// escape as an uncaught error, and once the weather is fine again no blocker
// or loading overlay may stay up.
//
// MONKEY_EVENTS and MONKEY_SEED set the length and the seed of a run; CI
// runs a short one.

#include "TroubledProxy.h"

#include "platform/stage/Clip.h"
#include "platform/stage/KeyCodes.h"
#include "platform/stage/UncaughtErrors.h"
#include "support/RealService.h"
#include "support/WholeApp.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>

using namespace vellane;

namespace {

int envOr(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Every visible object that listens for presses, in paint order.
void collectTargets(const stage::DisplayObjectPtr& object, std::vector<stage::DisplayObjectPtr>& out) {
    if (!object->visible() || !object->mouseEnabled()) return;
    if (object->hasEventListener(stage::EventType::MouseDown) ||
        object->hasEventListener(stage::EventType::Click))
        out.push_back(object);
    if (auto* clip = dynamic_cast<stage::Clip*>(object.get()))
        for (const auto& child : clip->children()) collectTargets(child, out);
}

// The right bar's icons that lead somewhere; the exit and the maker's link leave the run.
const char* const kRoads[] = {"RB_pc",       "RB_npc",    "RB_foe",      "RB_map",        "RB_tilesets",
                              "RB_gameRoom", "RB_chat",   "RB_diceSets", "RB_storyTools", "RB_help",
                              "RB_lock",     "RB_config", "RB_about"};

class Monkey {
public:
    Monkey(vellane::testing::WholeApp& app, monkey::TroubledProxy& proxy, std::uint32_t seed)
        : app_(app), stage_(app.stage()), proxy_(proxy), random_(seed), seed_(seed) {}

    void step() {
        const QString page = app_.page();
        ++pagesSeen_[page];
        samePageFor_ = page == lastPage_ ? samePageFor_ + 1 : 0;
        lastPage_ = page;
        if (stuckOutside()) return comeBackIn();
        waitForTheService();
        if (samePageFor_ > 150) return moveOn();
        const int roll = pick(100);
        if (roll < 48)
            tapSomething();
        else if (roll < 60)
            dragSomewhere();
        else if (roll < 71)
            pressAKey();
        else if (roll < 78)
            typeText();
        else if (roll < 81)
            resize();
        else if (roll < 84)
            changeWeather();
        else if (roll < 88)
            takeARoad();
        else
            app_.run(pick(400));
        app_.run(16);
    }

    const std::map<QString, int>& pagesSeen() const { return pagesSeen_; }
    int signIns() const { return signIns_; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    QPointF anywhere() {
        const QSize size = stage_.size();
        return QPointF(pick(std::max(1, size.width())), pick(std::max(1, size.height())));
    }
    QPointF onSomething() {
        std::vector<stage::DisplayObjectPtr> targets;
        collectTargets(stage_.root(), targets);
        if (targets.empty() || pick(5) == 0) return anywhere();
        const auto& target = targets[pick(int(targets.size()))];
        const QRectF box = target->bounds(nullptr);
        if (box.isEmpty()) return anywhere();
        return {box.left() + box.width() * pick(1000) / 1000.0,
                box.top() + box.height() * pick(1000) / 1000.0};
    }
    void tapSomething() {
        const QPointF at = onSomething();
        stage_.pointerMove(at);
        stage_.pointerDown(at);
        app_.run(pick(3) == 0 ? 150 : 8);
        stage_.pointerUp(at);
    }
    void dragSomewhere() {
        QPointF at = onSomething();
        const QPointF by(pick(600) - 300, pick(600) - 300);
        stage_.pointerDown(at);
        const int steps = 2 + pick(12);
        for (int i = 0; i < steps; ++i) {
            at += by / steps;
            stage_.pointerMove(at);
            app_.run(6);
        }
        if (pick(10) == 0)
            stage_.pointerLeave();
        else
            stage_.pointerUp(at);
    }
    void pressAKey() {
        static const std::uint32_t keys[] = {stage::key::Enter,  stage::key::Escape, stage::key::Backspace,
                                             stage::key::Tab,    stage::key::F1,     stage::key::Left,
                                             stage::key::Up,     stage::key::Right,  stage::key::Down,
                                             stage::key::Delete, stage::key::Space,  stage::key::Back};
        std::uint32_t code = keys[pick(int(std::size(keys)))];
        QString text;
        if (pick(2) == 0) {
            code = stage::key::A + pick(26);
            text = QString(QChar(char('a' + (code - stage::key::A))));
        }
        stage_.keyDown(code, text.isEmpty() ? 0 : text.at(0).unicode(), text);
        stage_.keyUp(code, text.isEmpty() ? 0 : text.at(0).unicode());
    }
    void typeText() {
        static const QString samples[] = {"Aldra",   "O'Brien & Sons", "x@y.z", "   ",   "1234",
                                          "Ünïcødé", "%u0416;DROP",    "a\rb",  "!!!!!!"};
        const QString text = samples[pick(int(std::size(samples)))];
        for (QChar c : text) stage_.keyDown(0, c.unicode(), QString(c));
    }
    void resize() {
        static const QSize sizes[] = {{600, 1000}, {1920, 1080}, {800, 600}, {1080, 2400}, {1280, 720}};
        stage_.setSize(sizes[pick(int(std::size(sizes)))]);
    }
    void changeWeather() {
        const int roll = pick(10);
        proxy_.setWeather(roll < 5   ? monkey::Weather::Fine
                          : roll < 7 ? monkey::Weather::Slow
                          : roll < 9 ? monkey::Weather::Down
                                     : monkey::Weather::Rubbish);
    }
    // The service answers in real time and the clock here runs many times
    // faster: a page waiting behind the loading overlay for an answer gets
    // the time a user would give it, not thousands of events that reach
    // nothing. A wait that lasts is abused like any other screen.
    void waitForTheService() {
        QElapsedTimer waited;
        waited.start();
        while (!app_.app().layers().loadingHolder->children().empty() && app_.requestsOut() &&
               waited.elapsed() < 1500) {
            QThread::msleep(10);
            app_.run(10);
        }
    }
    // A right-bar icon, when it shows and nothing covers it.
    void takeARoad() {
        const auto icon = app_.rbIcon(kRoads[pick(int(std::size(kRoads)))]);
        if (app_.shows(icon)) app_.driver().tap(icon);
    }
    // A page that has held the monkey for long is left as a user would:
    // the tutorial tapped away, the back key, then any icon that shows.
    void moveOn() {
        samePageFor_ = 0;
        app_.dismissTutor();
        stage_.keyDown(stage::key::Back, 0, {});
        stage_.keyUp(stage::key::Back, 0);
        app_.run(300);
        for (int tries = 0; tries < 6; ++tries) {
            const auto icon =
                app_.rbIcon(kRoads[pick(int(std::size(kRoads)) - 3)]);  // not the lock, options or about
            if (app_.shows(icon)) return app_.driver().tap(icon);
            if (tries == 2) app_.openRightBar();  // a page that closed the bar
        }
    }

    // The title page and the lock are abused for a while, then left again
    // the way a user would: by the passcode, or by a new account when this
    // one was deleted.
    bool stuckOutside() {
        const bool outside = app_.page() == "title page" || app_.page() == "create acct" ||
                             app_.page() == "forgot login" || app_.lockOpen();
        outsideFor_ = outside ? outsideFor_ + 1 : 0;
        return outsideFor_ > 60 || (name_.isEmpty() && app_.page() == "title page");
    }
    void comeBackIn() {
        outsideFor_ = 0;
        const monkey::Weather weather = proxy_.weather();
        proxy_.setWeather(monkey::Weather::Fine);
        // Hundreds of sign-ins an hour are many users, not one: each way back
        // in comes from an address of its own, or the service's limits on
        // sign-ins and new accounts would keep the monkey out for good.
        proxy_.moveHouse();
        stage_.pointerUp({1, 1});
        stage_.setSize({600, 1000});
        ++signIns_;
        if (!app_.until([&] { return app_.settled(); }, 20'000)) return;
        if (!name_.isEmpty() && app_.lockOpen()) {
            // An account that the service holds out (its sign-ins from new
            // places are throttled after the monkey's wrong swipes) is left
            // for a new one, rather than tried again at every way back in.
            if (!app_.signIn(name_, code_)) name_.clear();
        } else if (app_.page() == "title page" && app_.shows("login_btn")) {
            if (name_.isEmpty() || !app_.signIn(name_, code_)) {
                name_ = QString("Monkey %1 %2").arg(seed_).arg(signIns_);
                code_ = "3571";
                app_.createAccount(name_, QString("monkey%1.%2@example.org").arg(seed_).arg(signIns_), code_);
            }
        } else {
            stage_.keyDown(stage::key::Back, 0, {});  // out of the create or forgotten sign-in page
            stage_.keyUp(stage::key::Back, 0);
        }
        proxy_.setWeather(weather);
    }

    vellane::testing::WholeApp& app_;
    stage::Stage& stage_;
    monkey::TroubledProxy& proxy_;
    std::mt19937 random_;
    std::uint32_t seed_;
    QString name_, code_;
    int outsideFor_ = 0;
    int samePageFor_ = 0;
    QString lastPage_;
    int signIns_ = 0;
    std::map<QString, int> pagesSeen_;
};

TEST(Monkey, NothingEscapesAndNothingStaysBlockedWhateverTheServiceDoes) {
    vellane::testing::RealService service;
    ASSERT_TRUE(service.ready()) << "vellane-service did not start";
    const auto seed = static_cast<std::uint32_t>(envOr("MONKEY_SEED", 20261229));
    const int events = envOr("MONKEY_EVENTS", 1500);
    monkey::TroubledProxy proxy(service.port(), seed);

    QTemporaryDir home;
    vellane::testing::pointSettingsAt(home.path(),
                                      "http://127.0.0.1:" + QByteArray::number(proxy.port()) + "/");

    QStringList escaped;
    auto& errors = stage::UncaughtErrors::instance();
    const stage::Handler listener([&escaped](stage::Event& event) { escaped << event.text; });
    errors.addEventListener(stage::EventType::UncaughtError, listener);

    {
        vellane::testing::WholeApp app(home.path());
        ASSERT_TRUE(app.launch());
        Monkey monkey(app, proxy, seed);
        QElapsedTimer took;
        took.start();
        int done = 0;
        for (; done < events && escaped.isEmpty(); ++done) monkey.step();
        const qint64 eventsMs = took.elapsed();

        proxy.setWeather(monkey::Weather::Fine);
        app.stage().pointerUp({1, 1});
        const bool settled = app.until([&] { return app.settled(); }, 90'000);
        EXPECT_TRUE(settled) << app.blockersUp() << " blockers and "
                             << app.app().layers().loadingHolder->children().size()
                             << " loading overlays stayed up on " << app.page().toStdString()
                             << " after seed " << seed;
        std::cout << "seed " << seed << ", " << done << " events in " << eventsMs << " ms, "
                  << monkey.signIns() << " ways back in; pages:";
        for (const auto& [page, steps] : monkey.pagesSeen())
            std::cout << " [" << page.toStdString() << "] " << steps;
        std::cout << std::endl;
        EXPECT_GE(monkey.pagesSeen().size(), 5u) << "the monkey hardly left the title page";
    }
    errors.removeEventListener(stage::EventType::UncaughtError, listener);
    EXPECT_TRUE(escaped.isEmpty()) << "seed " << seed << ": " << escaped.join("\n").toStdString();
}

}  // namespace
