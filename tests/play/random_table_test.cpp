// A host and three players, with clocks hours apart both ways, make seeded
// moves and edits in one game: the host moves and removes the players'
// tokens as well as his own, and changes the game's options while players
// have locked their devices; streams drop and come back and the service is
// stopped and started again over the same data. Afterwards each client
// holds the service's rows, its game page shows exactly them, each once,
// and its fog, on the page, in its model and on its overview map, is the
// fog that the service's rows give when it is computed afresh.

#include "play/GameDevice.h"

#include "games/play/LeavingClip.h"
#include "maps/overview/OverviewMarks.h"
#include "net/DownloadSync.h"
#include "net/StreamChannel.h"
#include "tiles/view/TileClips.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cmath>
#include <set>

namespace vellane::games::testing {
namespace {

using Shown = std::map<std::string, std::string>;

// A row drawn more than once shows up as such.
void show(Shown& out, const std::string& key, const std::string& what) {
    auto [it, added] = out.try_emplace(key, what);
    if (!added) it->second += " and again" + what;
}

constexpr int kRadius = 2;
constexpr int kReach = 4;  // moves and edits stay within ±4 squares of the centre

std::string tileKey(std::int64_t blob, std::int64_t z) {
    return QStringLiteral("tile %1 z%2").arg(blob).arg(z).toStdString();
}
std::string tokenKey(std::int64_t owner, std::int64_t id) {
    return QStringLiteral("token %1/%2").arg(owner).arg(id).toStdString();
}
std::string at(double x, double y) {
    return QStringLiteral(" at %1,%2").arg(std::lround(x)).arg(std::lround(y)).toStdString();
}

std::vector<GameDataRow> gameRows(Seat& s) {
    std::vector<GameDataRow> out;
    for (const auto& r : s.db.callDB(Db::User, "gameData", "*", {"WHERE gameId = ?", {s.gameId}}))
        out.push_back(GameDataRow::fromRow(r));
    return out;
}

bool isToken(const GameDataRow& r) {
    return r.blob == int(storage::TileKind::Token);
}

// What the rows put on a page whose window is `b`.
Shown shownBy(const std::vector<GameDataRow>& rows, const maps::WindowBounds& b) {
    Shown out;
    for (const auto& r : rows) {
        if (r.XX < b.minX || r.XX > b.maxX || r.YY < b.minY || r.YY > b.maxY) continue;
        if (isToken(r))
            out[tokenKey(r.tokenOwner.value_or(0), r.id)] =
                at(r.XX, r.YY) + " design " + std::to_string(r.tokenId.value_or(0));
        else
            out[tileKey(r.blob, r.zOrder)] = r.tileName.toStdString() + at(r.XX, r.YY);
    }
    return out;
}

constexpr std::pair<const char*, int> kTileLayers[] = {{"indiv", 0}, {"blob", 1}, {"edge", 2}};

// What the device's game page shows: the tile clips of its layers and the
// placed tokens, read from its display list.
Shown shownOn(const Device& d) {
    Shown out;
    for (const auto& [layer, blob] : kTileLayers)
        for (const auto& clip : d.view->tilesOf(layer))
            if (const auto* t = clip->findData<tiles::TileClipData>())
                show(out, tileKey(blob, t->zIndex), t->name.toStdString() + at(t->at.x, t->at.y));
    for (const auto& c : d.view->layer("tokens")->children())
        if (const auto* info = tokens::findTokenInfo(*c))
            show(out, tokenKey(info->tokenOwner, info->id),
                 at(c->x(), c->y()) + " design " + std::to_string(info->dbID.value_or(0)));
    return out;
}

// The fog that the rows give one viewer, computed afresh.
RebuiltFog freshFog(const std::vector<GameDataRow>& rows, const Seat& s) {
    std::vector<VisionSource> sources;
    for (const auto& r : rows) {
        QString kind = r.mapObjectType;
        if (r.tokenOwner != s.id && !kind.startsWith('o')) kind = "o" + kind;  // another's
        if (isToken(r) && revealsMap(kind, s.fogSettings.allyView, s.role))
            sources.push_back({{int(r.XX), int(r.YY)}, 1});
    }
    return rebuildVisibility(sources, kRadius);
}

std::string modelDifference(const Visibility& have, const Visibility& fresh) {
    std::string diff;
    for (const auto& [p, n] : have.visible)
        if (!fresh.visible.contains(p) || fresh.visible.at(p) != n)
            diff += " have" + at(p.x, p.y) + ":" + std::to_string(n);
    for (const auto& [p, n] : fresh.visible)
        if (!have.visible.contains(p)) diff += " lack" + at(p.x, p.y);
    return diff.substr(0, 300);
}

// Where the page's fog differs from the fresh fog. Block fog: the alpha of
// every parchment, tile and token in the window; realistic fog: full alphas
// under one circle for every vision point.
std::string pageFogDifference(const Device& d, const RebuiltFog& fresh) {
    std::string diff;
    auto differs = [&](const char* what, MapPoint p, double have, double want) {
        if (std::abs(have - want) > 0.01)
            diff += std::string(" ") + what + at(p.x, p.y) + " alpha " + std::to_string(have) + " not " +
                    std::to_string(want);
    };
    const Role role = d.seat.role;
    const bool block = !d.realistic;
    const auto& b = d.view->bounds();
    for (int x = b.minX; x <= b.maxX; x += 100)
        for (int y = b.minY; y <= b.maxY; y += 100)
            if (auto square = d.view->parchmentAt({x, y}))
                differs("square", {x, y}, square->alpha(),
                        block ? parchmentAlpha(fresh.fog.isVisible({x, y}), role) : 1.0);
    for (const auto& [layer, blob] : kTileLayers)
        for (const auto& clip : d.view->tilesOf(layer))
            if (const auto* t = clip->findData<tiles::TileClipData>())
                differs("tile", t->at, clip->alpha(),
                        block ? rowTileAlpha(fresh.fog.isVisible(t->at), role) : 1.0);
    for (const auto& c : d.view->layer("tokens")->children()) {
        const auto* info = tokens::findTokenInfo(*c);
        if (!info) continue;
        const MapPoint p{int(std::lround(c->x())), int(std::lround(c->y()))};
        const TokenLook look = block ? tokenLook(fresh.fog.isVisible(p), role) : TokenLook{};
        const std::string name = tokenKey(info->tokenOwner, info->id) + " " + info->which.toStdString();
        differs(name.c_str(), p, c->visible() ? c->alpha() : 0.0, look.shown ? look.alpha : 0.0);
    }
    if (!block) {
        std::set<std::pair<int, int>> circles, points;
        for (const auto& c : d.game->fog().overlay().circles())
            if (!c.fadingOut) circles.insert({c.at.x, c.at.y});
        for (const auto& [p, size] : fresh.points) points.insert({p.x, p.y});
        points.insert({0, 0});
        if (circles != points)
            diff +=
                " circles " + ::testing::PrintToString(circles) + " not " + ::testing::PrintToString(points);
        if (!d.game->fog().overlay().shown()) diff += " overlay hidden";
    }
    return diff.substr(0, 400);
}

// Where the device's overview map, built from its rows, shows a mark that
// the fresh fog hides or hides one that it shows.
std::string overviewDifference(Device& d, const std::vector<GameDataRow>& rows, const RebuiltFog& fresh) {
    const std::map<QString, storage::OverviewMark> colours{{"cairn", {.color = 0x808080}}};
    std::vector<maps::OverviewRow> marked;
    for (const auto& r : rows)
        marked.push_back({.x = int(r.XX),
                          .y = int(r.YY),
                          .tileName = r.tileName,
                          .blob = int(r.blob),
                          .tokenId = r.tokenId.value_or(0)});
    const auto list = maps::overviewMarks(marked, colours);
    const bool seesAll = d.seat.role == Role::Cartographer;
    std::string diff;
    for (const auto& m : list.marks) {
        const MapPoint p{int(std::lround(m.x * 10)), int(std::lround(m.y * 10))};
        const bool shown = maps::overviewMarkSeen(m, 0, d.revealed);
        if (shown != (seesAll || fresh.fog.isVisible(p)))
            diff += std::string(shown ? " shows" : " hides") +
                    (m.kind == maps::OverviewMarkItem::Kind::Token ? " token" : " tile") + at(p.x, p.y);
    }
    return diff.substr(0, 300);
}

class RandomTable : public GameTable {
protected:
    // Each device listens to the service's stream as the application does;
    // every word of a game change wakes its game's live fetch.
    void listen(Device& d) {
        auto& stream = streams[&d];
        stream = std::make_unique<net::StreamChannel>(
            net::StreamOptions{.http = &http, .authToken = [&d] { return d.seat.rest.authToken(); }});
        stream->gameDataSaid.connect([&d] { d.game->gameUpdateTimerTick(); });
        stream->checkSyncChannel(stream->addressFor(service.base() + "stream/", d.seat.id));
    }

    // The device's requests have all been answered.
    static bool sent(Device& d) {
        return waitUntil([&] { return d.seat.rest.inFlight() == 0; });
    }

    // No fetch is out, every stream is open, and so it stays for half a
    // second: the words of the last changes have been heard and fetched.
    // Then the fades run out.
    bool allQuiet() {
        QElapsedTimer calm;
        const bool quiet = waitUntil(
            [&] {
                const bool still = std::all_of(devices.begin(), devices.end(), [&](const auto& d) {
                    return !d->game->live().fetching() && d->seat.rest.inFlight() == 0 &&
                           streams[d.get()]->isOpen();
                });
                if (!still) calm.invalidate();
                if (still && !calm.isValid()) calm.start();
                return still && calm.elapsed() > 500;
            },
            std::chrono::seconds(20));
        Device::settle();
        return quiet;
    }

    // --- the devices' own changes, made as their users make them ---------

    stage::ClipPtr ownToken(Device& d, std::int64_t design) {
        for (const auto& c : d.view->layer("tokens")->children())
            if (const auto* info = tokens::findTokenInfo(*c);
                info && info->tokenOwner == d.seat.id && info->dbID == design)
                return std::static_pointer_cast<stage::Clip>(c);
        return nullptr;
    }

    // The host's tile edit, stored and sent as the tile engine's rows are,
    // its answer heard by the page's own live sync, and drawn on the host's
    // page as the engine draws a row.
    void paint(Device& d, GameDataRow row, bool erased) {
        for (const auto& old : gameRows(d.seat))
            if (old.id == row.id && !isToken(old)) {
                const tiles::Layer layer = layerOfBlob(old.blob);
                if (auto* sq = d.view->squares().find({int(old.XX), int(old.YY)}))
                    std::erase_if(sq->indiv,
                                  [&](const tiles::PlacedTile& t) { return t.zOrder == old.zOrder; });
                d.view->clips().remove(layer, old.zOrder);
            }
        d.seat.change(row, erased, &d.game->live());
        if (erased) return;
        tiles::TileRow drawn = tileRowOf(row);
        drawn.mapId = d.seat.mapId;
        drawn.gameId = d.seat.gameId;
        drawn.tokenOwner = d.seat.id;
        d.view->engine().placeTile(drawn);
        d.view->applyScene();
    }

    // A placed token of another owner, or null.
    stage::ClipPtr othersToken(Device& d, QRandomGenerator& random) {
        std::vector<stage::ClipPtr> found;
        for (const auto& c : d.view->layer("tokens")->children())
            if (const auto* info = tokens::findTokenInfo(*c);
                info && info->tokenOwner != d.seat.id && !isLeaving(*c))
                found.push_back(std::static_pointer_cast<stage::Clip>(c));
        return found.empty() ? nullptr : found[random.bounded(int(found.size()))];
    }

    // The host changes the game's description: its record becomes newer.
    void changeOptions(Seat& host, int step) {
        QJsonArray invited;
        for (auto& d : devices)
            if (&d->seat != &host) invited.append(d->seat.name);
        const auto r = host.call({.method = net::Put,
                                  .page = host.path(QStringLiteral("games/%1").arg(host.gameId)),
                                  .body = QJsonObject{{"gameName", "Raid"},
                                                      {"mapId", 1},
                                                      {"gameDesc", QStringLiteral("after step %1").arg(step)},
                                                      {"invitedPlayers", invited},
                                                      {"currentBackgroundColor", 1},
                                                      {"fowType", 1},
                                                      {"fowRadius", kRadius},
                                                      {"allyView", 1}}});
        EXPECT_LT(r.status, 300) << r.body.toStdString();
    }

    // Locking ends the stream; unlocking runs the download sync's refresh of
    // the listed games, as the application does, and opens the stream again.
    void lock(Device& d) { streams[&d]->close(); }
    void unlock(Device& d) {
        net::DownloadSync sync(d.seat.db,
                               {.now = [&d] { return d.seat.now(); },
                                .send = [&d](net::RestCall c) { d.seat.rest.restAPI(std::move(c)); },
                                .currentUser = [&d] { return d.seat.id; },
                                .openGame = [&d] { return d.game->openGameId(); },
                                .refreshOpenGame = [&d] { d.game->gameUpdateTimerTick(); }});
        const auto list = gameListFrom(200, d.seat.call({.page = d.seat.path("games")}).body);
        ASSERT_TRUE(list && !list->empty());
        for (const auto& record : *list) sync.refreshGame(record);
        listen(d);
    }

    std::vector<std::unique_ptr<Device>> devices;
    std::map<Device*, std::unique_ptr<net::StreamChannel>> streams;
};

TEST_F(RandomTable, SeededPlayThroughDropsAndARestartEndsTheSameEverywhere) {
    constexpr std::int64_t kHour = 3'600'000;
    Seat& host = seat("hostess");
    Seat& ann = seat("ann", 3 * kHour);
    Seat& bob = seat("bob", -2 * kHour);
    Seat& cy = seat("cy", 5 * kHour + 60'000);
    startGame(host, {&ann, &bob, &cy}, 1);
    for (Seat* s : {&host, &ann, &bob, &cy}) {
        devices.push_back(std::make_unique<Device>(*s));
        Device& d = *devices.back();
        d.realistic = s == &cy;  // cy keeps realistic fog; the others chose block fog
        d.placing->playerMaxPC = 2;
        d.open(1, kRadius, 1);
        s->fogSettings = {.mode = 1, .radius = kRadius, .allyView = 1};
        const auto& b = d.view->bounds();
        ASSERT_TRUE(b.minX <= -kReach * 100 && b.maxX >= kReach * 100 && b.minY <= -kReach * 100 &&
                    b.maxY >= kReach * 100)
            << "the page's window " << b.minX << ".." << b.maxX << " × " << b.minY << ".." << b.maxY
            << " holds every square the play reaches";
        listen(d);
    }
    ASSERT_TRUE(allQuiet());

    QRandomGenerator random(20261229);
    std::map<Device*, std::array<std::int64_t, 2>> designs;
    for (auto& d : devices) {
        const QString kind = &d->seat == &host ? "foe" : "pc";
        designs[d.get()] = {d->seat.design(kind), d->seat.design(kind)};
    }
    std::map<Device*, int> reopenAt;  // a dropped stream and the step it comes back
    std::map<Device*, int> unlockAt;  // a locked device and the step it is unlocked
    // How the timing of the live fetches falls decides which token the host
    // picks, so the play differs from run to run; what it did is counted.
    int placed = 0, hostMovedTheirs = 0, painted = 0;

    constexpr int kSteps = 240;
    for (int step = 0; step < kSteps; ++step) {
        if (step == kSteps / 3 || step == 2 * kSteps / 3) {
            // The service goes away while every device fetches, and every
            // stream drops; the fetches try again meanwhile.
            service.stop();
            for (auto& d : devices) d->game->gameUpdateTimerTick();
            waitUntil([] { return false; }, std::chrono::milliseconds(400));
            ASSERT_TRUE(service.start()) << "the service did not come back";
        }
        for (auto it = reopenAt.begin(); it != reopenAt.end();)
            if (it->second <= step) {
                listen(*it->first);
                it = reopenAt.erase(it);
            } else {
                ++it;
            }
        for (auto it = unlockAt.begin(); it != unlockAt.end();)
            if (it->second <= step) {
                unlock(*it->first);
                it = unlockAt.erase(it);
            } else {
                ++it;
            }
        Device& actor = *devices[random.bounded(int(devices.size()))];
        if (random.bounded(8) == 0 && !reopenAt.contains(&actor) && !unlockAt.contains(&actor)) {
            streams[&actor]->closeConnection();  // its words are lost until it reopens
            reopenAt[&actor] = step + random.bounded(1, 10);
        }
        if (&actor.seat != &host && random.bounded(10) == 0 && !reopenAt.contains(&actor) &&
            !unlockAt.contains(&actor)) {
            // Locked a while: the host plays on and changes the game's options.
            lock(actor);
            unlockAt[&actor] = step + random.bounded(2, 12);
            continue;
        }
        if (&actor.seat == &host && random.bounded(12) == 0) {
            changeOptions(host, step);
            continue;
        }

        const MapPoint to{random.bounded(-kReach, kReach + 1) * 100,
                          random.bounded(-kReach, kReach + 1) * 100};
        if (&actor.seat == &host && random.bounded(2) == 0) {
            // Reused ids come as updates; the host's tiles and tokens never
            // share an id, as on a real map.
            int id = random.bounded(41, 48);
            // One cairn to a square, as the tile engine keeps it: a second
            // one there replaces the first.
            for (const auto& r : gameRows(actor.seat))
                if (!isToken(r) && r.XX == to.x && r.YY == to.y) id = int(r.id);
            paint(actor, tile(id, to.x, to.y, "cairn", 1000 + step), random.bounded(4) == 0);
            ++painted;
        } else if (auto theirs = &actor.seat == &host && random.bounded(2) == 0 ? othersToken(actor, random)
                                                                                : nullptr) {
            // The host moves a player's token, or takes it off the map.
            actor.drag(theirs, random.bounded(6) == 0 ? std::nullopt : std::optional(to));
            ++hostMovedTheirs;
        } else {
            const std::int64_t design = designs[&actor][random.bounded(2)];
            const QString kind = &actor.seat == &host ? "foe" : "pc";
            if (auto token = ownToken(actor, design)) {
                actor.drag(token, random.bounded(5) == 0 ? std::nullopt : std::optional(to));
            } else {
                actor.place(design, kind, to);
                ++placed;
            }
        }
        ASSERT_TRUE(sent(actor)) << "step " << step;
    }
    // The dropped streams come back, the locked devices are unlocked, and
    // each opening catches its device up.
    for (auto& [d, step] : reopenAt) listen(*d);
    for (auto& [d, step] : unlockAt) unlock(*d);
    ASSERT_TRUE(allQuiet());

    // What each page shows, before a fresh download brings the service's
    // rows to cy.
    std::map<Device*, Shown> pages;
    for (auto& d : devices) pages[d.get()] = shownOn(*d);
    const auto kept = cy.rows();
    ASSERT_TRUE(cy.download());
    const auto atService = cy.rows();
    EXPECT_EQ(kept, atService) << "cy's rows before its fresh download";
    const auto serviceRows = gameRows(cy);
    EXPECT_GT(placed, 8);
    EXPECT_GT(hostMovedTheirs, 4);
    EXPECT_GT(painted, 8);
    EXPECT_GT(std::count_if(serviceRows.begin(), serviceRows.end(), isToken), 0);
    for (auto& d : devices) {
        const std::string who = d->seat.name.toStdString();
        EXPECT_EQ(d->seat.rows(), atService) << who;
        EXPECT_EQ(pages[d.get()], shownBy(serviceRows, d->view->bounds()))
            << who << "'s page shows other rows";
        const RebuiltFog fresh = freshFog(serviceRows, d->seat);
        EXPECT_EQ(modelDifference(d->game->fog().visibility(), fresh.fog), "") << who << "'s fog";
        EXPECT_EQ(pageFogDifference(*d, fresh), "") << who << "'s page shows other fog";
        EXPECT_EQ(overviewDifference(*d, serviceRows, fresh), "") << who << "'s overview map shows other fog";
    }
}

}  // namespace
}  // namespace vellane::games::testing
