// The processor time of a start, from launch to the title page, with the
// catalogue already on the device: each start runs in a process of its own
// (this program again), the first to fill the cache, the rest measured.
// Off screen until the title page is set up (`work_ms`), and as the user
// meets it: the program in a real window on an X server, until the title
// page stands still (`window_work_ms`).

#include "Bench.h"
#include "app/DesktopApp.h"
#include "app/Startup.h"
#include "platform/stage/Stage.h"
#include "platform/stage/StageWindow.h"
#include "support/RealService.h"
#include "support/XServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QWindow>

#include <sys/resource.h>

#include <algorithm>

using namespace vellane;

namespace {

constexpr const char* kChildVariable = "VELLANE_BENCH_START_CHILD";
constexpr const char* kWindowChildVariable = "VELLANE_BENCH_START_WINDOW_CHILD";
// The title page stands still once no frame has been painted for this long.
constexpr int kStillMs = 1500;

double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// In the child: one start, as the window's first frame would run it.
int startOnce() {
    stage::Stage stage({1920, 1080});
    Startup app(stage);
    app.launchApp();
    QElapsedTimer clock;
    clock.start();
    while (app.neighbours.currentPg() != "title page" && clock.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (app.neighbours.currentPg() != "title page") return 1;
    std::cout << "work_ms " << processorMs() << '\n';
    return 0;
}

// The processor and wall time at the end of the last frame painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWindow& window) {
        since_.start();
        window.installEventFilter(this);
    }
    double lastWorkMs() const { return lastWorkMs_; }
    double lastWallMs() const { return lastWallMs_; }
    double msSincePaint() const { return static_cast<double>(since_.elapsed()) - lastWallMs_; }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest || e->type() == QEvent::Expose)
            QTimer::singleShot(0, this, [this] {  // after the frame is painted
                lastWorkMs_ = processorMs();
                lastWallMs_ = static_cast<double>(since_.elapsed());
            });
        return false;
    }

private:
    QElapsedTimer since_;
    double lastWorkMs_ = 0, lastWallMs_ = 0;
};

// In the child: the program as a desktop starts it, in a real window.
int startInWindow() {
    DesktopApp desktop;
    PaintWatch watch(desktop.window());
    desktop.show();
    QElapsedTimer clock;
    clock.start();
    const auto still = [&] {
        return desktop.app().neighbours.currentPg() == "title page" && watch.msSincePaint() > kStillMs;
    };
    // The loop sleeps until something happens, as the program's own does;
    // the tick only wakes it to look.
    QTimer look;
    look.start(50);
    while (!still() && clock.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!still()) return 1;
    std::cout << "work_ms " << watch.lastWorkMs() << "\nwall_ms " << watch.lastWallMs() << '\n';
    return 0;
}

std::optional<double> figureOf(const QString& out, const QString& key) {
    const auto at = out.indexOf(key + ' ');
    if (at < 0) return std::nullopt;
    return out.mid(at + key.size() + 1).section('\n', 0, 0).trimmed().toDouble();
}

std::optional<QString> childRun(const QString& home, const char* variable,
                                const QProcessEnvironment& extra = {}) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, "1");
    environment.insert("XDG_DATA_HOME", home);
    for (const QString& key : extra.keys()) environment.insert(key, extra.value(key));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"start"});
    if (!child.waitForFinished(90'000) || child.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(child.readAllStandardOutput());
}

std::optional<double> childStart(const QString& home) {
    const auto out = childRun(home, kChildVariable);
    return out ? figureOf(*out, "work_ms") : std::nullopt;
}

int startsInWindow(const bench::Report& report, const QString& home) {
    vellane::testing::XServer x;
    if (x.display().empty()) return std::cerr << "start: Xvfb could not start\n", 1;
    QProcessEnvironment display;
    display.insert("DISPLAY", QString::fromStdString(x.display()));
    display.insert("QT_QPA_PLATFORM", "xcb");
    std::vector<double> work, wall;
    for (int i = 0; i < 5; ++i) {
        const auto out = childRun(home, kWindowChildVariable, display);
        const auto w = out ? figureOf(*out, "work_ms") : std::nullopt;
        const auto t = out ? figureOf(*out, "wall_ms") : std::nullopt;
        if (!w || !t) return std::cerr << "start: the window never showed a still title page\n", 1;
        work.push_back(*w);
        wall.push_back(*t);
    }
    std::sort(work.begin(), work.end());
    std::sort(wall.begin(), wall.end());
    report.put("window_work_ms", work[work.size() / 2]);
    report.put("window_work_ms_max", work.back());
    report.put("window_wall_ms", wall[wall.size() / 2]);
    return 0;
}

int run(const bench::Report& report) {
    if (qEnvironmentVariableIsSet(kChildVariable)) std::exit(startOnce());
    if (qEnvironmentVariableIsSet(kWindowChildVariable)) std::exit(startInWindow());
    vellane::testing::RealService service;
    if (!service.ready()) {
        std::cerr << "start: vellane-service did not start\n";
        return 1;
    }
    QTemporaryDir home;
    QDir().mkpath(home.path() + "/vellane");
    QFile ini(home.path() + "/vellane/settings.ini");
    if (!ini.open(QIODevice::WriteOnly)) return 1;
    ini.write("service = " + service.base() + "\n");
    ini.close();

    if (!childStart(home.path())) {  // the first start downloads the catalogue
        std::cerr << "start: the first start did not reach the title page\n";
        return 1;
    }
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        const auto ms = childStart(home.path());
        if (!ms) {
            std::cerr << "start: a start did not reach the title page\n";
            return 1;
        }
        runs.push_back(*ms);
    }
    std::sort(runs.begin(), runs.end());
    report.put("work_ms", runs[runs.size() / 2]);
    report.put("work_ms_max", runs.back());
    return startsInWindow(report, home.path());
}

const bench::Register reg("start",
                          "processor time from launch to a still title page, off screen and in a window",
                          run);

}  // namespace
