#pragma once

// The whole application against the real service, as a user meets it: an
// account with two maps of real tiles stored on the service, and steps that
// each run in a process of their own (this program again), so that a cold
// step starts with nothing in memory. A step walks to where it measures on
// the virtual clock, then moves onto the system clock for what it times.

#include "MapPageWorld.h"

#include "core/services/Services.h"
#include "net/RestClient.h"
#include "support/RealService.h"
#include "support/WholeApp.h"

#include <QtCore/QJsonArray>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QPainter>

#include <sys/resource.h>

#include <optional>

using vellane::core::PageKey;

namespace bench::app {

constexpr const char* kStepVariable = "VELLANE_BENCH_APP_STEP";
inline const QString kName = "Cartwright";
inline const QString kCode = "2684";
inline const QString kLargeMap = "Wide";
inline const QString kSmallMap = "Small";
// Every row of both maps carries this one stamp, as a map laid in one go does.
constexpr qint64 kRowStamp = 1'700'000'000'000;
const QSize kWindow(1920, 1080);
constexpr int kLargeSide = 270;  // squares a side: some 100,000 rows
constexpr int kSmallSide = 27;   // some 1,000

inline double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

inline std::optional<double> figureOf(const QString& out, const QString& key) {
    for (const QString& line : out.split('\n'))
        if (line.startsWith(key + ' ')) return line.mid(key.size() + 1).trimmed().toDouble();
    return std::nullopt;
}

// The off-screen platform's configuration for one screen of the window's size.
inline QString writeScreen(const QString& dir) {
    const QString path = dir + "/screen.json";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(QString(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2, )"
                    R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})")
                .arg(kWindow.width())
                .arg(kWindow.height())
                .toUtf8());
    return path;
}

// Runs one step in a process of its own, over the folder `home`; its
// standard output, or nothing when it failed.
inline std::optional<QString> runStep(const QString& bench, const QString& step, const QString& home,
                                      const QString& screen) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kStepVariable, step);
    environment.insert("XDG_DATA_HOME", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screen);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {bench});
    if (!child.waitForFinished(600'000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        std::cerr << bench.toStdString() << ": step " << step.toStdString() << " failed ("
                  << child.errorString().toStdString() << ", exit " << child.exitCode() << ")\n";
        return std::nullopt;
    }
    return QString::fromUtf8(child.readAllStandardOutput());
}

inline void say(const QString& key, double value) {
    std::cout << key.toStdString() << ' ' << value << std::endl;
}

inline vellane::storage::Database& database(vellane::testing::WholeApp& app) {
    return app.app().services().database;
}

inline qint64 mapIdOf(vellane::testing::WholeApp& app, const QString& name) {
    const auto rows =
        database(app).callDB(vellane::storage::Db::User, "maps", "id", {"WHERE mapName = ?", {name}});
    return rows.empty() ? 0 : rows.front()["id"].toInt();
}

// The signed-in account's number, as the service's look-up gives it.
inline qint64 accountId(vellane::testing::WholeApp& app) {
    using namespace vellane;
    qint64 id = 0;
    bool answered = false;
    app.app().services().rest->restAPI({.page = net::RestPath("accounts") / kName,
                                        .success =
                                            [&](const net::RestReply& reply) {
                                                const auto answer = net::parseJSON(reply);
                                                if (!answer.empty())
                                                    id = answer.front().toObject().value("ID").toInteger();
                                                answered = true;
                                            },
                                        .fail = [&](const net::RestFailure&) { answered = true; },
                                        .loadingOverlay = false});
    app.until([&] { return answered; });
    return id;
}

// Stores a seeded map of side × side squares on the service under the map's
// id of the account that `rest` speaks for, in requests of a few thousand
// rows, while the application waits; the number of rows.
inline std::size_t storeOnService(vellane::testing::WholeApp& app, vellane::net::RestClient& rest,
                                  qint64 account, qint64 mapId, int side, unsigned seed) {
    using namespace vellane;
    const auto rows = sample::sampleMap({.squaresX = side, .squaresY = side, .seed = seed, .mapId = mapId});
    int sent = 0, answered = 0, refused = 0;
    constexpr std::size_t kPart = 4000;  // well below the service's limit for a body
    for (std::size_t start = 0; start < rows.size(); start += kPart) {
        QJsonArray part;
        for (std::size_t i = start; i < std::min(rows.size(), start + kPart); ++i) {
            tiles::TileRow row = rows[i];
            row.mapObjectType = "tile";
            row.lastModified = kRowStamp;
            part.append(row.toJson(false));
        }
        ++sent;
        rest.restAPI({.method = net::Put,
                      .page = net::RestPath("accounts") / QString::number(account) / "mapSwath" /
                              QString::number(mapId),
                      .success = [&](const net::RestReply&) { ++answered; },
                      .body = part,
                      .fail =
                          [&](const net::RestFailure& f) {
                              std::cerr << "swath refused: " << f.status << ' '
                                        << f.body.left(200).toStdString() << '\n';
                              ++refused;
                          },
                      .loadingOverlay = false});
    }
    if (!app.until([&] { return answered + refused == sent; }, 300'000) || refused > 0) return 0;
    return rows.size();
}
// The same for the account signed in on the application.
inline std::size_t storeOnService(vellane::testing::WholeApp& app, qint64 mapId, int side, unsigned seed) {
    return storeOnService(app, *app.app().services().rest, accountId(app), mapId, side, seed);
}

// The open button of the room's sheaf that shows `name`.
inline vellane::stage::DisplayObjectPtr sheafButton(vellane::testing::WholeApp& app, const QString& name) {
    using vellane::testing::WholeApp;
    if (!app.driver().exists("mapFiles")) return nullptr;
    auto board = std::dynamic_pointer_cast<vellane::stage::Clip>(app.driver().find("mapFiles"));
    for (int n = 0; n < 12; ++n) {
        auto holder = WholeApp::sub(board, "msh_" + std::to_string(n));
        if (!holder || holder->numChildren() == 0) continue;
        auto sheaf =
            std::dynamic_pointer_cast<vellane::stage::Clip>(holder->childAt(holder->numChildren() - 1));
        auto field = sheaf ? sheaf->field("txt") : nullptr;
        if (field && field->text() == name) return WholeApp::sub(sheaf, "loadMapBtn");
    }
    return nullptr;
}

// A map opened from the room on the virtual clock, and the room again.
inline bool openAndLeave(vellane::testing::WholeApp& app, const QString& name) {
    if (!app.openMapRoom() || !app.tapWhenShown([&] { return sheafButton(app, name); }) ||
        !app.onPage(PageKey::mapActual))
        return false;
    app.run(1000);
    while (app.dismissTutor()) {
    }
    return app.openMapRoom();
}

struct Timed {
    double shownMs = 0;  // until `shown` held and its frame was painted
    double stillMs = 0;  // until `still` held as well
    double workMs = 0;   // processor time until `shown`
};

// From a press on `button` on the system clock until `shown` holds and the
// window's next frame is painted, as the user waits for it, and on until
// `still` holds. The clock stays the system's afterwards.
inline std::optional<Timed> tapOnRealClock(vellane::testing::WholeApp& app,
                                           const vellane::stage::DisplayObjectPtr& button,
                                           const std::function<bool()>& shown,
                                           const std::function<bool()>& still, int limitMs = 120'000) {
    const QPointF at = app.driver().pressPoint(button);
    app.toSystemClock();
    auto& stage = app.stage();
    QTimer look;  // wakes the loop to look, as a window's frames would
    look.start(5);
    const double work = processorMs();
    QElapsedTimer clock;
    clock.start();
    auto waitFor = [&](const std::function<bool()>& done) {
        while (!done()) {
            if (clock.elapsed() > limitMs) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    };
    stage.pointerMove(at);
    stage.pointerDown(at);
    stage.pointerUp(at);
    Timed timed;
    if (!waitFor(shown)) return std::nullopt;
    QImage frame(stage.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    stage.paint(painter);
    painter.end();
    timed.shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    timed.workMs = processorMs() - work;
    if (!waitFor(still)) return std::nullopt;
    timed.stillMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return timed;
}

// In the step's process: the application over the folder that the parent gave.
inline std::unique_ptr<vellane::testing::WholeApp> launched() {
    auto app = std::make_unique<vellane::testing::WholeApp>(qEnvironmentVariable("XDG_DATA_HOME"), kWindow);
    if (!app->launch()) return nullptr;
    return app;
}

// The seeding step: the account and its two maps, stored on the service.
inline int seedAccount() {
    auto app = launched();
    if (!app) return std::cerr << "seed: no title page\n", 1;
    if (!app->createAccount(kName, "cartwright@example.org", kCode))
        return std::cerr << "seed: no account, on " << app->page().toStdString() << '\n', 1;
    if (!app->makeMap(kLargeMap) || !app->makeMap(kSmallMap))
        return std::cerr << "seed: no maps, on " << app->page().toStdString() << '\n', 1;
    const auto large = storeOnService(*app, mapIdOf(*app, kLargeMap), kLargeSide, 5);
    const auto small = storeOnService(*app, mapIdOf(*app, kSmallMap), kSmallSide, 9);
    if (large == 0 || small == 0) return std::cerr << "seed: the service did not take the rows\n", 1;
    say("rows_large", static_cast<double>(large));
    say("rows_small", static_cast<double>(small));
    return 0;
}

// The parent's side: the service, the user's folder and the screen.
class Served {
public:
    Served() : screen_(writeScreen(scratch_.path())) {
        if (service_.ready()) vellane::testing::pointSettingsAt(home_.path(), service_.base());
    }
    bool ready() const { return service_.ready() && !screen_.isEmpty(); }
    std::optional<QString> step(const QString& bench, const QString& name) const {
        return runStep(bench, name, home_.path(), screen_);
    }
    QString home() const { return home_.path(); }

private:
    vellane::testing::RealService service_;
    QTemporaryDir home_, scratch_;
    QString screen_;
};

}  // namespace bench::app
