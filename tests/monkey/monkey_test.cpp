// A seeded monkey: taps, drags, keys, text and resizes, anywhere but mostly
// on what listens, while the service is now and then slow, down or answers
// rubbish. Nothing may escape as an uncaught error, and once the weather is
// fine again no blocker or loading overlay may stay up.
//
// MONKEY_EVENTS and MONKEY_SEED set the length and the seed of a run; CI
// runs a short one.

#include "TroubledProxy.h"

#include "core/Layers.h"
#include "core/Startup.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Handler.h"
#include "platform/stage/KeyCodes.h"
#include "platform/stage/Stage.h"
#include "platform/stage/UncaughtErrors.h"
#include "support/RealService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace vellane;

namespace {

int envOr(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

void spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

bool spinUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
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

class Monkey {
public:
    Monkey(stage::Stage& stage, monkey::TroubledProxy& proxy, std::uint32_t seed)
        : stage_(stage), proxy_(proxy), random_(seed) {}

    void step() {
        const int roll = pick(100);
        if (roll < 50)
            tapSomething();
        else if (roll < 62)
            dragSomewhere();
        else if (roll < 74)
            pressAKey();
        else if (roll < 82)
            typeText();
        else if (roll < 85)
            resize();
        else if (roll < 88)
            changeWeather();
        else
            spin(pick(120));
        spin(4);
    }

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
        spin(pick(3) == 0 ? 150 : 8);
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
            spin(6);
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

    stage::Stage& stage_;
    monkey::TroubledProxy& proxy_;
    std::mt19937 random_;
};

int blockersUp(core::Layers& layers) {
    int up = 0;
    for (const auto& child : layers.pagesBlockerHolder->children()) up += child->name() == "blocker";
    return up;
}

TEST(Monkey, NothingEscapesAndNothingStaysBlockedWhateverTheServiceDoes) {
    vellane::testing::RealService service;
    ASSERT_TRUE(service.ready()) << "vellane-service did not start";
    const auto seed = static_cast<std::uint32_t>(envOr("MONKEY_SEED", 20261229));
    const int events = envOr("MONKEY_EVENTS", 1500);
    monkey::TroubledProxy proxy(service.port(), seed);

    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QDir().mkpath(home.path() + "/vellane");
    QFile ini(home.path() + "/vellane/settings.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(proxy.port()) + "/";
    ini.write("service = " + base + "\nfiles = " + base + "files\nrelay = " + base + "api\n");
    ini.close();

    QStringList escaped;
    auto& errors = stage::UncaughtErrors::instance();
    const stage::Handler listener([&escaped](stage::Event& event) { escaped << event.text; });
    errors.addEventListener(stage::EventType::UncaughtError, listener);

    {
        stage::Stage stage({600, 1000});
        Startup app(stage);
        app.launchApp();
        ASSERT_TRUE(spinUntil([&] { return app.neighbours.currentPg() == "title page"; }, 60'000));
        Monkey monkey(stage, proxy, seed);
        for (int i = 0; i < events && escaped.isEmpty(); ++i) monkey.step();

        proxy.setWeather(monkey::Weather::Fine);
        stage.pointerUp({1, 1});
        const bool settled = spinUntil(
            [&] { return blockersUp(app.layers()) == 0 && app.layers().loadingHolder->children().empty(); },
            90'000);
        EXPECT_TRUE(settled) << blockersUp(app.layers()) << " blockers and "
                             << app.layers().loadingHolder->children().size()
                             << " loading overlays stayed up on " << app.neighbours.currentPg().toStdString()
                             << " after seed " << seed;
    }
    errors.removeEventListener(stage::EventType::UncaughtError, listener);
    qunsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(escaped.isEmpty()) << "seed " << seed << ": " << escaped.join("\n").toStdString();
}

}  // namespace
