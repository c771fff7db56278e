// A game of six devices on the real service over loopback: how long from one
// player's release of a token until another device starts to draw the move,
// the work of one move under block fog of the largest radius, the realistic
// fog overlay alone while the map pans at 1920 × 1080, and a player's whole
// frames on the game page of the application (LiveTable.h).

#include "AppOnService.h"
#include "Bench.h"
#include "LiveTable.h"
#include "games/GameTable.h"
#include "games/play/FogPainter.h"
#include "games/rules/FogFades.h"
#include "net/StreamChannel.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>

#include <algorithm>

using namespace vellane;
using namespace vellane::games;
using namespace vellane::games::testing;

namespace {

using bench::percentile;

using Clock = std::chrono::steady_clock;

// Seat 0 is the host and the other five are players, so each player gets 50 / (6 - 1) = 10 tokens
// and each move is awaited on five devices.
constexpr int kDevices = 6;
constexpr int kTokens = 50;
// Counts the tokens too: the host lays 20,000 - 50 = 19,950 tiles with the ids 1 to 19,950, and
// token ids start at 20,000, clear of them.
constexpr int kRows = 20'000;
constexpr int kMoves = 40;

// Sends without waiting, a few at a time, until every request has answered.
void sendAll(Seat& seat, std::vector<QJsonObject> bodies) {
    // `next` is the first body not yet sent, `out` the requests without an answer and `done` those
    // with one. The callbacks change all three by reference, so this frame has to outlive the
    // requests, which is why the function waits at its end.
    std::size_t next = 0, done = 0, out = 0;
    const std::size_t total = bodies.size();
    std::function<void()> pump = [&] {
        while (out < 16 && next < total) {
            ++out;
            // Either callback counts the answer and pumps again, which keeps up to 16 requests out
            // until the bodies run out. A failure counts as done as well, so a refused row cannot
            // keep `done` from reaching `total`.
            seat.rest.restAPI({.method = net::Put,
                               .page = seat.path("gameDataTest"),
                               .success = [&](const net::RestReply&) { --out, ++done, pump(); },
                               .body = QJsonValue(bodies[next++]),
                               .fail = [&](const net::RestFailure&) { --out, ++done, pump(); },
                               .loadingOverlay = false,
                               .withResponse = true,
                               .retries = 0});
        }
    };
    pump();
    waitUntil([&] { return done == total; }, std::chrono::minutes{10});
}

// Sets up the game through the service, gives each device its own download, then makes the moves
// one by one and times them on the listening devices. A failed setup returns 1, but a move that
// some device misses only leaves fewer samples.
int liveLatency(const bench::Report& report) {
    RealService service;
    if (!service.ready()) return 1;
    io::HttpClient http;
    std::vector<std::unique_ptr<Seat>> seats;
    for (int i = 0; i < kDevices; ++i) {
        seats.push_back(std::make_unique<Seat>(service, http, QStringLiteral("seat%1").arg(i), 0));
        seats.back()->signUp();
    }
    Seat& host = *seats[0];
    host.call({.method = net::Post,
               .page = host.path("maps"),
               .body = QJsonObject{{"mapId", 1}, {"mapName", "Keep"}, {"category", 1}}});
    // The host made the game and is not among the invited; below, it takes the game's id like the
    // others but skips the acceptance.
    QJsonArray invited;
    for (int i = 1; i < kDevices; ++i) invited.append(seats[i]->name);
    const auto made = host.call({.method = net::Post,
                                 .page = host.path("games"),
                                 .body = QJsonObject{{"gameName", "Raid"},
                                                     {"mapId", 1},
                                                     {"gameDesc", ""},
                                                     {"invitedPlayers", invited},
                                                     {"currentBackgroundColor", 1},
                                                     {"fowType", 0},
                                                     {"fowRadius", 6},
                                                     {"allyView", 1}}});
    const std::int64_t gameId = host.first(made).toObject().value("gameId").toInteger();
    for (auto& s : seats) {
        s->gameId = gameId;
        s->mapId = 1;
        if (s.get() != &host)
            s->call({.method = net::Put,
                     .page = s->path(QStringLiteral("games/%1").arg(gameId)),
                     .body = QJsonObject{{"accept", true}}});
    }

    // The host's map: tiles in a block around the centre.
    std::vector<QJsonObject> tiles;
    // The smallest square block that holds the tiles: the root of 19,950 is about 141.2, so 142 a
    // side. Tile 0 lies at (-7100, -7100), and the last one, i = 19,949, falls in row 140 at y =
    // 6900.
    const int side = int(std::ceil(std::sqrt(double(kRows - kTokens))));
    for (int i = 0; i < kRows - kTokens; ++i) {
        GameDataRow r = tile(i + 1, (i % side - side / 2) * 100, (i / side - side / 2) * 100, "flagstone");
        r.gameId = gameId;
        r.mapId = 1;
        r.tokenOwner = host.id;
        r.lastModified = host.now();
        tiles.push_back(r.toJson());
    }
    sendAll(host, std::move(tiles));
    // Ten tokens for each player.
    std::vector<std::pair<Seat*, std::int64_t>> tokens;
    // Each player uses the same ids, 20,000 to 20,009, so a token is known only by its owner and
    // id together. That pair is the key in `released` and in the query for `tokenId` below.
    for (int i = 1; i < kDevices; ++i) {
        Seat& s = *seats[i];
        const std::int64_t design = s.design("pc");
        for (int t = 0; t < kTokens / (kDevices - 1); ++t) {
            s.change(token(kRows + t, t * 100, i * 100, design));
            tokens.emplace_back(&s, kRows + t);
        }
    }
    // Runs after all tiles and tokens have been sent, so that each device starts from the full
    // game and the timed moves are changes to rows it can already hold.
    for (auto& s : seats) {
        const auto list = gameListFrom(200, s->call({.page = s->path("games")}).body);
        if (!list || list->empty()) return 1;
        writeLocalGame(s->db, s->now(), LocalGameRow::fromRecord(list->front(), s->now()));
        if (!s->download()) return 1;
    }

    // Every device listens to its stream; a move starts to draw in tokenMoved.
    std::map<std::pair<std::int64_t, std::int64_t>, Clock::time_point> released;
    // One sample for each tokenMoved that matches an entry in `released`. An entry stands there
    // only while its move is being timed, so other movements leave no sample.
    std::vector<double> latencies;
    std::vector<std::unique_ptr<net::StreamChannel>> streams;
    for (auto& s : seats) {
        Seat* seat = s.get();
        seat->sync.reset();
        // The row's owner and id find the moment of release, whichever device reports the move.
        // The clock is read in the handler itself, at the start of drawing, so the time of the
        // drawing is not part of the sample.
        seat->live().tokenMoved.connect([&](const TokenPlacement&, const TokenPlacement& to) {
            const auto it = released.find({*to.row.tokenOwner, to.row.id});
            if (it == released.end()) return;
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - it->second).count());
        });
        auto stream = std::make_unique<net::StreamChannel>(
            net::StreamOptions{.http = &http, .authToken = [seat] { return seat->rest.authToken(); }});
        // The stream only gives the signal; the tick then has the device deal with the change. A
        // sample therefore spans the owner's sending, the service, the stream and the receiving
        // device's own work.
        stream->gameDataSaid.connect([seat] { seat->live().gameUpdateTimerTick(); });
        stream->checkSyncChannel(stream->addressFor(service.base() + "stream/", seat->id));
        streams.push_back(std::move(stream));
    }
    // The condition never holds, so this is a plain pause of half a second. It gives the streams
    // time to open before the first move, whose sample would otherwise include the connecting.
    waitUntil([] { return false; }, std::chrono::milliseconds{500});

    for (int m = 0; m < kMoves; ++m) {
        // 7 and 50 share no factor, so the 40 moves take 40 different tokens and go round the
        // players: m = 0 and 1 pick tokens 0 and 7 of the first player, m = 2 picks token 14, of
        // the second.
        auto [owner, id] = tokens[std::size_t(m * 7) % tokens.size()];
        const std::size_t before = latencies.size();
        // Tokens start at x from 0 to 900 and the targets have x from 1000 to 1800. As no token is
        // moved twice, each move is a real change of place.
        GameDataRow row = token(id, (m % 9) * 100 + 1000, 100 * (m % 5), 0);
        // The row was built with 0 for its design, so the real one is read from the owner's own
        // database. The owner belongs in the condition because players share ids.
        row.tokenId = owner->db
                          .callDB(storage::Db::User, "gameData", "tokenId",
                                  {"WHERE id = ? AND tokenOwner = ?", {id, owner->id}})
                          .front()["tokenId"]
                          .toInt();
        // Must stand before the change: the handler drops a token that it does not find here, and
        // the owner's own work on the move is meant to count.
        released[{owner->id, id}] = Clock::now();
        owner->change(row);
        // Goes on as soon as five more samples are in. After five seconds it gives up without
        // failing, and the shortfall shows in `moves_seen`.
        waitUntil([&] { return latencies.size() >= before + kDevices - 1; }, std::chrono::seconds{5});
        // A report that comes in after the wait is over then finds no entry, so it cannot add a
        // late sample during the next move.
        released.erase({owner->id, id});
    }
    // The percentiles cover only what was seen, so they are to be read beside `moves_seen`: five
    // samples for each of 40 moves make 200.
    report.put("p95_ms", percentile(latencies, 0.95));
    report.put("p50_ms", percentile(latencies, 0.5));
    report.put("moves_seen", double(latencies.size()));
    return 0;
}

// A host moves a player's token while the two devices' clocks stand an hour
// apart: from the host's change until the player's device starts to draw it.
int skewLatency(const bench::Report& report) {
    RealService service;
    if (!service.ready()) return 1;
    io::HttpClient http;
    Seat host(service, http, "skewhost", 0);
    // The last argument sets this device's clock off by 3,600,000 ms, one hour, while the host's
    // has no offset. The latencies themselves are taken from the one steady clock of this process,
    // so the offset does not enter them.
    Seat player(service, http, "skewplayer", 3'600'000);
    host.signUp();
    player.signUp();
    host.call({.method = net::Post,
               .page = host.path("maps"),
               .body = QJsonObject{{"mapId", 1}, {"mapName", "Keep"}, {"category", 1}}});
    const auto made = host.call({.method = net::Post,
                                 .page = host.path("games"),
                                 .body = QJsonObject{{"gameName", "Raid"},
                                                     {"mapId", 1},
                                                     {"gameDesc", ""},
                                                     {"invitedPlayers", QJsonArray{player.name}},
                                                     {"fowType", 0}}});
    const std::int64_t gameId = host.first(made).toObject().value("gameId").toInteger();
    for (Seat* s : {&host, &player}) {
        s->gameId = gameId;
        s->mapId = 1;
    }
    player.call({.method = net::Put,
                 .page = player.path(QStringLiteral("games/%1").arg(gameId)),
                 .body = QJsonObject{{"accept", true}}});
    const std::int64_t design = player.design("pc");
    player.change(token(1, 0, 0, design));
    for (Seat* s : {&host, &player}) {
        const auto list = gameListFrom(200, s->call({.page = s->path("games")}).body);
        if (!list || list->empty()) return 1;
        writeLocalGame(s->db, s->now(), LocalGameRow::fromRecord(list->front(), s->now()));
        if (!s->download()) return 1;
    }
    // Holds the start of the move under way and is empty between moves. The handler empties it
    // after taking the sample, which ends the wait in the loop and keeps a repeated report of the
    // same move from counting twice.
    std::optional<Clock::time_point> moved;
    std::vector<double> latencies;
    player.sync.reset();
    player.live().tokenMoved.connect([&](const TokenPlacement&, const TokenPlacement&) {
        if (moved)
            latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - *moved).count());
        moved.reset();
    });
    net::StreamChannel stream({.http = &http, .authToken = [&] { return player.rest.authToken(); }});
    stream.gameDataSaid.connect([&] { player.live().gameUpdateTimerTick(); });
    stream.checkSyncChannel(stream.addressFor(service.base() + "stream/", player.id));
    waitUntil([] { return false; }, std::chrono::milliseconds{500});
    for (int m = 0; m < kMoves; ++m) {
        // x goes 100, 200, 100 and so on from a start at 0, so no move leaves the token where it
        // was.
        GameDataRow row = token(1, (m % 2 + 1) * 100, 0, design);
        // The row keeps the player as its owner although the host sends it; with id 1 that names
        // the token the player placed above.
        row.tokenOwner = player.id;
        row.mapObjectType = "opc";
        moved = Clock::now();
        host.change(row);
        // Stricter than the game of six: one move not drawn within five seconds fails the
        // benchmark.
        if (!waitUntil([&] { return !moved; }, std::chrono::seconds{5})) return 1;
    }
    report.put("skew_p95_ms", percentile(latencies, 0.95));
    return 0;
}

// A revealing token moved by one square under block fog of radius 50: the
// vision taken away and given again, and the notes turned into fades.
int fogWork(const bench::Report& report) {
    Visibility fog;
    applyVision(fog, {0, 0}, 50, 1, VisionChange::Add);
    // The second vision is the one that moves. It starts 30 squares from the first, and with a
    // radius of 50 the two overlap, so many squares that it leaves are still seen by the other.
    applyVision(fog, {3000, 0}, 50, 1, VisionChange::Add);
    // Drops the notes of the setup, so that the first timed move does not turn two whole areas of
    // vision into fades.
    fog.added.clear();
    std::vector<TokenSpot> tokens;
    for (int i = 0; i < kTokens; ++i) tokens.push_back({{i * 100, 500}, 1});
    std::vector<double> times;
    for (int m = 0; m < 50; ++m) {
        // Each move starts where the last one ended: 3000 to 3100 first, 7900 to 8000 last.
        // Otherwise the removal would not match a vision that was given.
        const MapPoint from{3000 + m * 100, 0}, to{3100 + m * 100, 0};
        QElapsedTimer t;
        t.start();
        applyVision(fog, from, 50, 1, VisionChange::Remove);
        // Squares that the other vision still covers must not darken, so they leave the notes
        // before these become fades. It has to come after the removal, which changes what is
        // visible.
        std::erase_if(fog.removed, [&](MapPoint sq) { return fog.isVisible(sq); });
        auto darkened = showNotes(fog, tokens, Role::Player, true);
        applyVision(fog, to, 50, 1, VisionChange::Add);
        auto lit = showNotes(fog, tokens, Role::Player, true);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        // Checked after the time is taken. A move without fades in both directions would not have
        // done the work that is measured, so it fails.
        if (darkened.empty() || lit.empty()) return 1;
    }
    report.put("fog_ms", percentile(times, 0.95));
    return 0;
}

// The realistic overlay alone, drawn and multiplied over a 1920 × 1080 frame
// while the map pans, with fifty vision circles of radius 6 (the whole frame,
// as the player waits for it, is `frame_p95_ms`).
int fogOverlay(const bench::Report& report) {
    FogOverlay overlay;
    VisionPoints points;
    // Ten columns and five rows, 400 apart: x from -2000 to 1600 and y from -1000 to 600.
    for (int i = 0; i < kTokens; ++i) points[{(i % 10) * 400 - 2000, (i / 10) * 400 - 1000}] = 100;
    overlay.activate(points, {.realistic = true, .radius = 6, .role = Role::Player, .mapZoom = 1});
    auto holder = stage::Clip::make("fowOverlay");
    FogPainter painter(holder, overlay);
    painter.setArea(QRectF(0, 0, 1920, 1080));
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QImage sprite;
    qint64 spriteOf = 0;
    std::vector<double> times;
    for (int f = 0; f < 240; ++f) {
        // The frame is filled afresh before the timer starts, since multiplying again over the
        // last result would darken it further and the filling is not the overlay's work.
        frame.fill(QColor(200, 180, 140));
        QElapsedTimer t;
        t.start();
        overlay.follow(QPointF(960 + f * 7, 540 + f * 3));
        painter.paint(Clock::now());
        // As the stage's painter does: a new picture scaled once to the
        // window's pixels, then multiplied 1:1 where the clip stands.
        if (painter.picture().cacheKey() != spriteOf) {
            spriteOf = painter.picture().cacheKey();
            // The painter's picture is smaller or larger than the window's pixels by
            // `kResolution`; dividing by it gives the size to draw at. The scaling is paid only in
            // frames with a new picture, so it weighs on the 95th percentile more than on the
            // median.
            const QSizeF full = QSizeF(painter.picture().size()) / FogPainter::kResolution;
            sprite = painter.picture().scaled(full.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // The picture reaches past the window by `kMargin` of its width and height, so its corner
        // lies that far left of and above the clip.
        const QPointF at =
            QPointF(painter.clip()->x(), painter.clip()->y()) - QPointF(1920, 1080) * FogPainter::kMargin;
        QPainter p(&frame);
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.drawImage(at, sprite);
        p.end();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report.put("overlay_p95_ms", percentile(times, 0.95));
    report.put("overlay_p50_ms", percentile(times, 0.5));
    return 0;
}

int run(const bench::Report& report) {
    // The table is played in a process of its own, started with this variable set. It must leave
    // here, before the benchmarks, or the child would run them all again; an unknown step exits
    // with 1.
    if (qEnvironmentVariableIsSet(bench::app::kStepVariable))
        std::exit(qEnvironmentVariable(bench::app::kStepVariable) == bench::live::kTableStep
                      ? bench::live::playTable()
                      : 1);
    // Failures are added up, so one part that fails does not keep the later ones from running and
    // reporting.
    int failed = fogWork(report);
    failed += fogOverlay(report);
    failed += bench::live::tableFrames(report);
    failed += liveLatency(report);
    failed += skewLatency(report);
    return failed;
}

const bench::Register reg("live",
                          "six devices in a game of 20,000 rows: a move from release to the others' draw, "
                          "fog work of a move, the realistic overlay, a player's frames on the game page; "
                          "a host's move of a player's token "
                          "with the devices' clocks an hour apart",
                          run);

}  // namespace
