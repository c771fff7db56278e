// The processor time of a start, from launch to the title page, with the
// catalogue already on the device: each start runs in a process of its own
// (this program again), the first to fill the cache, the rest measured.

#include "Bench.h"
#include "core/Startup.h"
#include "platform/stage/Stage.h"
#include "support/RealService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>

using namespace vellane;

namespace {

constexpr const char* kChildVariable = "VELLANE_BENCH_START_CHILD";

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

std::optional<double> childStart(const QString& home) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildVariable, "1");
    environment.insert("XDG_DATA_HOME", home);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"start"});
    if (!child.waitForFinished(90'000) || child.exitCode() != 0) return std::nullopt;
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const auto at = out.indexOf("work_ms ");
    if (at < 0) return std::nullopt;
    return out.mid(at + 8).trimmed().toDouble();
}

int run(const bench::Report& report) {
    if (qEnvironmentVariableIsSet(kChildVariable)) std::exit(startOnce());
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
    return 0;
}

const bench::Register reg("start", "processor time from launch to the title page, catalogue cached", run);

}  // namespace
