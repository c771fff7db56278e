/*
 * Times a player's frames in the whole application, with the game played in a child process and
 * the figures reported by the parent. The parent starts the service and runs the step; the child
 * sets the table with two accounts, takes the player through the pages into the game, then drags
 * the map while the host moves foes. Figures pass from child to parent by name, so a name said in
 * one must be the name looked up in the other. The table has to be set before the player sits
 * down, and the frames start only once the game has settled.
 */
#include "LiveTable.h"

#include "AppOnService.h"
#include "core/play/PlayParts.h"
#include "dice/ServiceAccounts.h"
#include "support/WaitedCall.h"

#include <QtCore/QElapsedTimer>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

using vellane::core::PageKey;

namespace bench::live {

using namespace vellane;
using namespace bench::app;
using vellane::testing::ServiceAccount;

namespace {

constexpr int kMapSide = 40;        // squares a side of the game's map
constexpr int kPcs = 4;             // the player's tokens
constexpr int kFoes = 20;           // the host's
// Makes 600 / 60 = 10 whole drags and 600 / 15 = 40 foe moves, which is two rounds of the 20 foes.
constexpr int kFrames = 600;        // ten seconds at 60 frames a second
constexpr int kDragFrames = 60;     // one drag of the map, pressed to released
constexpr int kFramesPerMove = 15;  // a foe moved by the host four times a second
constexpr auto kFrame = std::chrono::microseconds(16'667);

// Foes stand five to a row: i = 7 gives x = 200 - 200 = 0 and y = 100 + 300 = 400. `step` shifts a
// foe right by that many squares and leaves its other numbers alone, so a second call for the same
// i describes a move of the same foe.
QJsonObject foeRow(std::int64_t game, int i, std::int64_t design, std::int64_t host, std::int64_t stamp,
                   int step = 0) {
    return vellane::testing::gameTokenRow(game, 100 + i, i + 1, "foe", design, host, stamp,
                                          100 * (i % 5) - 200 + 100 * step, 100 * (i / 5) + 300);
}

// Gives 0 when the answer holds no `tokenId`, because a missing JSON value converts to 0.
std::int64_t designOf(ServiceAccount& owner, const char* type, const char* name) {
    return owner
        .answer(
            {.method = net::Post,
             .page = owner.path("tokens"),
             .body =
                 QJsonObject{
                     {"typeId", type}, {"tokenName", name}, {"tIcon", "bowman.png"}, {"lastModified", 5}}})
        .value("tokenId")
        .toInteger();
}

// The host's game on a map of real tiles, the player invited and in, their
// tokens placed: the game's id, or 0.
std::int64_t setTheTable(vellane::testing::WholeApp& app, ServiceAccount& host, ServiceAccount& player) {
    const std::int64_t game = vellane::testing::hostRaid(host, {&player}, {{"fowType", 1}, {"fowRadius", 6}});
    if (game <= 0) return 0;
    if (storeOnService(app, *host.rest, host.id, 1, kMapSide, 3) == 0) return 0;
    const std::int64_t pc = designOf(player, "pc", "Cart");
    const std::int64_t foe = designOf(host, "foe", "Wolf");
    // Grows with each row, so later rows carry later stamps. The 24 tokens take it to 34, and
    // `playTable` goes on from 1000, above all of these.
    std::int64_t stamp = 10;
    for (int i = 1; i <= kPcs; ++i)
        if (vellane::testing::placePc(player, game, i, i, pc, ++stamp) >= 300) return 0;
    for (int i = 0; i < kFoes; ++i)
        if (host.call({.method = net::Put,
                       .page = host.path("gameDataTest"),
                       .body = foeRow(game, i, foe, host.id, ++stamp)})
                .status >= 300)
            return 0;
    return game;
}

// The player through the title page and the game room onto the game's map.
bool sitDown(vellane::testing::WholeApp& app, const QString& name) {
    // Each step needs the page that the one before it opened, so the first that fails ends the
    // attempt, and the caller then names the page where it stopped.
    if (!app.signIn(name, "1234") || !app.onPage(PageKey::homePage)) return false;
    app.run(1500);
    app.dismissTutor();
    if (!app.take("RB_gameRoom") || !app.onPage(PageKey::gameRoom)) return false;
    app.run(1500);
    app.dismissTutor();
    if (!app.enterGame("Raid")) return false;
    app.run(2000);
    while (app.dismissTutor()) app.run(500);
    // Waits for the requests of entering the game to finish, so that loading does not fall into
    // the timed frames.
    return app.until([&] { return !app.requestsOut() && app.settled(); }, 60'000);
}

}  // namespace

// The result becomes the exit code of the child process, so a failed setup gives 1 and a line on
// the error stream.
int playTable() {
    auto app = launched();
    if (!app) return std::cerr << "live: no title page\n", 1;
    const QByteArray api = app->app().services().environment.rAPI.toUtf8();
    io::HttpClient http;
    ServiceAccount host(api, http), player(api, http);
    host.signUp("warden");
    player.signUp("rowan");
    const std::int64_t game = setTheTable(*app, host, player);
    if (game == 0) return std::cerr << "live: the service did not set the table\n", 1;
    if (!sitDown(*app, player.name))
        return std::cerr << "live: not in the game, on " << app->page().toStdString() << '\n', 1;
    const auto& play = app->app().play().state;
    // Tells whether the fog was really on, as the frame times mean little for fog without it.
    say("fogged", play.fog.fogged() ? 1 : 0);

    auto& stage = app->stage();
    // The loop below sleeps on real time, so the application has to follow the system clock as
    // well before the first frame.
    app->toSystemClock();
    QImage frame(stage.size(), QImage::Format_ARGB32_Premultiplied);
    const std::int64_t foe = designOf(host, "foe", "Wolf");
    const QPointF centre(stage.size().width() * 0.35, stage.size().height() * 0.6);
    std::vector<double> frames, paints;
    std::int64_t stamp = 1000;
    auto next = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        // A frame's work: what has come in since the last one, then the whole window painted.
        QElapsedTimer t;
        t.start();
        const int phase = f % kDragFrames;
        const double turn = 2 * std::numbers::pi * phase / kDragFrames;
        // The pointer runs round a closed loop: no offset at phase 0, (160, 90) at 15, (0, 180) at
        // 30 and (-160, 90) at 45. It is released close to where it was pressed, so the map does
        // not wander off over the ten drags.
        const QPointF at = centre + QPointF(160 * std::sin(turn), 90 * (1 - std::cos(turn)));
        if (phase == 0) {
            stage.pointerMove(at);
            stage.pointerDown(at);
        } else if (phase == kDragFrames - 1) {
            stage.pointerUp(at);
        } else {
            stage.pointerMove(at);
        }
        if (f % kFramesPerMove == 0) {
            const int i = (f / kFramesPerMove) % kFoes;
            // Sent without waiting for the answer, as a wait would count as frame time. The last
            // argument is 1 in frames 0 to 299 and 2 after that, so each foe moves one square
            // right in each round.
            host.rest->restAPI(
                {.method = net::Put,
                 .page = host.path("gameDataTest"),
                 .body = foeRow(game, i, foe, host.id, ++stamp, (f / kFramesPerMove / kFoes) % 2 + 1),
                 .loadingOverlay = false});
        }
        QCoreApplication::processEvents();
        // Splits the frame: `frames` counts from the input on, `paints` only from here, so their
        // difference is the handling of input and events.
        const qint64 painting = t.nsecsElapsed();
        QPainter painter(&frame);
        stage.paint(painter);
        painter.end();
        frames.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        paints.push_back(static_cast<double>(t.nsecsElapsed() - painting) / 1e6);
        // Counted from the schedule and not from the present, so a slow frame shortens the next
        // sleep, and a time already past means no sleep at all. The sleep comes after the samples
        // and is in neither figure.
        next += kFrame;
        std::this_thread::sleep_until(next);
    }
    say("frame_p95_ms", percentile(frames, 0.95));
    say("frame_p50_ms", percentile(frames, 0.5));
    say("frame_max_ms", percentile(frames, 1));
    say("paint_p95_ms", percentile(paints, 0.95));
    return 0;
}

int tableFrames(const bench::Report& report) {
    Served served;
    if (!served.ready()) return std::cerr << "live: vellane-service did not start\n", 1;
    const auto out = served.step("live", kTableStep);
    if (!out) return 1;
    for (const char* key : {"frame_p95_ms", "frame_p50_ms", "frame_max_ms", "paint_p95_ms", "fogged"})
        report.put(key, figureOf(*out, key).value_or(-1));
    return 0;
}

}  // namespace bench::live
