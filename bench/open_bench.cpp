// Opening a map as the user waits for it: from the tap on its sheaf in the
// map room, through the row sync with the real service and the picture
// preload, until the map page shows the map with its frame painted, on the
// system clock, at 1920 × 1080; `*_still_ms` goes on until the page's own
// motions are over and input is taken again. The account's two maps (some
// 100,000 rows and some 1,000, every row of one stamp) are stored on the
// service first.
//
//   first_ms     the large map's first opening on the device: every row and
//                picture downloaded
//   cold_ms      the large map in a fresh process, rows and pictures on disk
//   warm_ms      the large map again in the process that opened it before
//   small_ms     the small map again, its pictures in memory (small_cold_ms:
//                in a fresh process)
//   reopen_rows  rows written by reopening a map that changed nowhere

#include "AppOnService.h"
#include "Bench.h"

#include <algorithm>

using namespace vellane;
using namespace bench::app;
using vellane::testing::WholeApp;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The map page with its map, the loading overlay gone: what the opening's
// work made the user wait for. The page's own motions (the page fading in,
// the rulers sliding out and in) hold input for some 0.9 s more, until the
// application has settled.
bool mapShown(WholeApp& app) {
    return app.page() == "map actual" && app.app().layers().loadingHolder->children().empty();
}

// Marks every local row of the map, so that a row that the opening writes
// again can be told from one that it left alone.
void markRows(WholeApp& app, qint64 mapId) {
    database(app).updateDB(storage::Db::User, 0, "mapData", {{"lastModified", storage::Value(qint64(-1))}},
                           {"WHERE mapId = ?", {static_cast<long long>(mapId)}}, storage::Stamp::Off);
}
qint64 rowsWritten(WholeApp& app, qint64 mapId) {
    const auto rows =
        database(app).callDB(storage::Db::User, "mapData", "count(*) [n]",
                             {"WHERE mapId = ? AND lastModified <> -1", {static_cast<long long>(mapId)}});
    return rows.empty() ? -1 : rows.front()["n"].toInt();
}

// Signs in, walks to the room (after opening `before` once when given) and
// times the tap on the sheaf of `map`.
int timedOpening(const QString& map, const QString& before) {
    auto app = launched();
    if (!app || !app->signIn(kName, kCode)) return 1;
    if (!before.isEmpty() && !openAndLeave(*app, before)) return 1;
    if (!app->openMapRoom()) return 1;
    app->dismissTutor();
    const qint64 id = mapIdOf(*app, map);
    auto button = sheafButton(*app, map);
    if (!button || !app->shows(button))
        return std::cerr << "open: no sheaf shows " << map.toStdString() << '\n', 1;
    markRows(*app, id);
    const auto timed = tapOnRealClock(
        *app, button, [&] { return mapShown(*app); }, [&] { return app->settled(); });
    if (!timed) return std::cerr << "open: the map page never settled\n", 1;
    say("ms", timed->shownMs);
    say("still_ms", timed->stillMs);
    say("work_ms", timed->workMs);
    say("rows_written", static_cast<double>(rowsWritten(*app, id)));
    say("rss_mb", bench::rssMb());
    return 0;
}

int step(const QString& name) {
    if (name == "seed") return seedAccount();
    if (name == "large") return timedOpening(kLargeMap, {});
    if (name == "large-again") return timedOpening(kLargeMap, kLargeMap);
    if (name == "small") return timedOpening(kSmallMap, {});
    if (name == "small-again") return timedOpening(kSmallMap, kSmallMap);
    return 2;
}

int run(const bench::Report& report) {
    if (qEnvironmentVariableIsSet(kStepVariable)) std::exit(step(qEnvironmentVariable(kStepVariable)));
    Served served;
    if (!served.ready()) return std::cerr << "open: vellane-service did not start\n", 1;
    const auto seeded = served.step("open", "seed");
    if (!seeded) return 1;
    report.put("rows_large", figureOf(*seeded, "rows_large").value_or(0));
    report.put("rows_small", figureOf(*seeded, "rows_small").value_or(0));
    // Runs a step `times` times; the median of each figure.
    auto measured = [&](const QString& name, int times) -> std::optional<std::map<QString, double>> {
        std::map<QString, std::vector<double>> figures;
        for (int i = 0; i < times; ++i) {
            const auto out = served.step("open", name);
            if (!out) return std::nullopt;
            for (const char* key : {"ms", "still_ms", "work_ms", "rows_written", "rss_mb"})
                figures[key].push_back(figureOf(*out, key).value_or(-1));
        }
        std::map<QString, double> medians;
        for (auto& [key, values] : figures) medians[key] = median(values);
        return medians;
    };
    const auto first = measured("large", 1);  // downloads every row and picture
    const auto cold = first ? measured("large", 3) : std::nullopt;
    const auto warm = cold ? measured("large-again", 3) : std::nullopt;
    const auto smallFirst = warm ? measured("small", 1) : std::nullopt;  // downloads its rows
    const auto smallCold = smallFirst ? measured("small", 3) : std::nullopt;
    const auto small = smallCold ? measured("small-again", 3) : std::nullopt;
    if (!small) return 1;
    report.put("first_ms", first->at("ms"));
    report.put("first_rows_written", first->at("rows_written"));
    report.put("first_still_ms", first->at("still_ms"));
    report.put("cold_ms", cold->at("ms"));
    report.put("cold_still_ms", cold->at("still_ms"));
    report.put("cold_work_ms", cold->at("work_ms"));
    report.put("cold_rss_mb", cold->at("rss_mb"));
    report.put("warm_ms", warm->at("ms"));
    report.put("warm_still_ms", warm->at("still_ms"));
    report.put("warm_work_ms", warm->at("work_ms"));
    report.put("small_ms", small->at("ms"));
    report.put("small_still_ms", small->at("still_ms"));
    report.put("small_work_ms", small->at("work_ms"));
    report.put("small_cold_ms", smallCold->at("ms"));
    // The cold and warm reopenings of the large map: neither changed anywhere.
    report.put("reopen_rows", std::max(cold->at("rows_written"), warm->at("rows_written")));
    return 0;
}

const bench::Register reg("open",
                          "from the tap on a sheaf to the settled map page, 100,000 and 1,000 rows, through "
                          "the real service on the real clock",
                          run);

}  // namespace
