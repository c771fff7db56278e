// A host and three players, with clocks a minute and more apart, make seeded
// moves and edits in one game, while their streams drop and come back and
// the service is stopped and started again over the same data. Afterwards
// each client holds the service's rows, has drawn exactly them, and sees
// the fog that its rows give when it is computed afresh.

#include "GameTable.h"

#include "net/StreamChannel.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

namespace vellane::games::testing {
namespace {

// What a client has drawn, as its map view finds it again: tiles by layer
// and zOrder, tokens by placement id and owner.
struct Drawn {
    std::map<std::string, std::string> shown;

    static std::pair<std::string, std::string> entry(const GameDataRow& r) {
        const auto at = QStringLiteral(" at %1,%2").arg(r.XX).arg(r.YY);
        if (r.blob == int(storage::TileKind::Token))
            return {QStringLiteral("token %1/%2").arg(r.tokenOwner.value_or(0)).arg(r.id).toStdString(),
                    (at + QStringLiteral(" design %1").arg(r.tokenId.value_or(0))).toStdString()};
        return {QStringLiteral("tile %1 z%2").arg(r.blob).arg(r.zOrder).toStdString(),
                (r.tileName + at).toStdString()};
    }
    void draw(const GameDataRow& r) {
        auto [key, value] = entry(r);
        shown[key] = value;
    }
    void undraw(const GameDataRow& r) { shown.erase(entry(r).first); }
    LiveViewHooks hooks() {
        return {.tileAdded = [this](const GameDataRow& r) { draw(r); },
                .tileRemoved = [this](const GameDataRow& r) { undraw(r); },
                .tokenAdded = [this](const TokenPlacement& p) { draw(p.row); },
                .tokenMoved =
                    [this](const TokenPlacement& from, const TokenPlacement& to) {
                        undraw(from.row);
                        draw(to.row);
                    },
                .tokenRemoved = [this](const TokenPlacement& p) { undraw(p.row); }};
    }
};

std::vector<GameDataRow> gameRows(Seat& s) {
    std::vector<GameDataRow> out;
    for (const auto& r : s.db.callDB(Db::User, "gameData", "*", {"WHERE gameId = ?", {s.gameId}}))
        out.push_back(GameDataRow::fromRow(r));
    return out;
}

std::map<std::string, std::string> drawnFrom(const std::vector<GameDataRow>& rows) {
    Drawn d;
    for (const auto& r : rows) d.draw(r);
    return d.shown;
}

std::string fogDifference(const Visibility& have, const Visibility& fresh) {
    std::string diff;
    for (const auto& [p, n] : have.visible)
        if (!fresh.visible.contains(p) || fresh.visible.at(p) != n)
            diff += QStringLiteral(" have %1,%2:%3/%4")
                        .arg(p.x)
                        .arg(p.y)
                        .arg(n)
                        .arg(fresh.visible.contains(p) ? fresh.visible.at(p) : 0)
                        .toStdString();
    for (const auto& [p, n] : fresh.visible)
        if (!have.visible.contains(p))
            diff += QStringLiteral(" lack %1,%2:%3").arg(p.x).arg(p.y).arg(n).toStdString();
    return diff.substr(0, 200);
}

class RandomTable : public GameTable {
protected:
    // Each device listens to the service's stream as the application does;
    // every word of a game change wakes its live fetch.
    void listen(Seat& s) {
        auto& stream = streams[&s];
        stream = std::make_unique<net::StreamChannel>(net::StreamOptions{.http = &http});
        stream->hooks().gameData = [&s] { s.live().gameUpdateTimerTick(); };
        stream->checkSyncChannel(stream->addressFor(service.base() + "stream/", s.id));
    }

    // The device's own change: stored, sent, and drawn at once.
    void change(Seat& s, GameDataRow row, bool deleted = false) {
        row.tokenOwner = s.id;
        row.gameId = s.gameId;
        row.mapId = s.mapId;
        for (const auto& old : gameRows(s))
            if (old.id == row.id && old.tokenOwner == row.tokenOwner && old.blob == row.blob)
                drawn[&s].undraw(old);
        s.change(row, deleted);
        if (!deleted) drawn[&s].draw(row);
    }

    // No fetch is out and every stream is open, and so it stays for half a
    // second: the words of the last changes have been heard and fetched.
    bool allQuiet(const std::vector<Seat*>& all) {
        QElapsedTimer calm;
        return waitUntil(
            [&] {
                const bool quiet = std::all_of(all.begin(), all.end(), [&](Seat* s) {
                    return !s->live().fetching() && streams[s]->isOpen();
                });
                if (!quiet) calm.invalidate();
                if (quiet && !calm.isValid()) calm.start();
                return quiet && calm.elapsed() > 500;
            },
            std::chrono::seconds(20));
    }

    std::map<Seat*, std::unique_ptr<net::StreamChannel>> streams;
    std::map<Seat*, Drawn> drawn;
};

TEST_F(RandomTable, SeededPlayThroughDropsAndARestartEndsTheSameEverywhere) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann", 60'000);
    Seat& bob = seat("bob", -60'000);
    Seat& cy = seat("cy", 120'000);
    const std::vector<Seat*> all{&host, &ann, &bob, &cy};
    for (Seat* s : all) s->view = drawn[s].hooks();
    startGame(host, {&ann, &bob, &cy}, 1);
    for (Seat* s : all) {
        s->fogOn = true;
        s->fog = rebuildVisibility({}, s->fogSettings.radius).fog;
        drawn[s].shown = drawnFrom(gameRows(*s));
        listen(*s);
    }
    ASSERT_TRUE(allQuiet(all));

    QRandomGenerator random(20261229);
    std::map<Seat*, std::int64_t> design;
    for (Seat* s : all) design[s] = s->design(s == &host ? "foe" : "pc");
    std::map<std::pair<Seat*, int>, MapPoint> placed;  // what each owner placed where
    std::map<Seat*, int> reopenAt;                     // a dropped stream and the step it comes back

    constexpr int kSteps = 300;
    for (int step = 0; step < kSteps; ++step) {
        if (step == kSteps / 3 || step == 2 * kSteps / 3) {
            // The service goes away while every device fetches, and every
            // stream drops; the fetches try again meanwhile.
            service.stop();
            for (Seat* s : all) s->live().gameUpdateTimerTick();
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
        Seat* actor = all[random.bounded(int(all.size()))];
        if (random.bounded(8) == 0 && !reopenAt.contains(actor)) {
            streams[actor]->closeConnection();  // its words are lost until it reopens
            reopenAt[actor] = step + random.bounded(1, 10);
        }

        // Each device moves its own tokens and sees its own vision at once, as
        // the token code does; the host also paints.
        const int token = random.bounded(1, 3);
        const MapPoint to{random.bounded(-10, 10) * 100, random.bounded(-10, 10) * 100};
        const auto key = std::pair(actor, token);
        const bool removing = placed.contains(key) && random.bounded(5) == 0;
        if (actor == &host && random.bounded(2) == 0) {
            // The host's tiles and tokens never share an id, as on a real map.
            const int id = random.bounded(11, 18);
            change(host, tile(id, to.x, to.y, "cairn", step), random.bounded(4) == 0);
            continue;
        }
        const QString kind = actor == &host ? "foe" : "pc";
        const auto row = testing::token(token, to.x, to.y, design[actor], kind);
        const int radius = actor->fogSettings.radius;
        if (kind == "pc" && placed.contains(key))
            applyVision(actor->fog, placed[key], radius, 1, VisionChange::Remove);
        if (removing) {
            change(*actor, row, true);
            placed.erase(key);
        } else {
            if (kind == "pc") applyVision(actor->fog, to, radius, 1, VisionChange::Add);
            change(*actor, row);
            placed[key] = to;
        }
    }
    // The dropped streams come back, and each opening catches its device up.
    for (auto& [s, at] : reopenAt) listen(*s);
    ASSERT_TRUE(allQuiet(all));

    // The service's rows, as a fresh download brings them to a new device.
    const auto kept = cy.rows();
    ASSERT_TRUE(cy.download());
    const auto atService = cy.rows();
    EXPECT_EQ(kept, atService) << "cy's rows before its fresh download";
    EXPECT_GT(atService.size(), 4u);
    for (Seat* s : all) {
        const std::string who = s->name.toStdString();
        EXPECT_EQ(s->rows(), atService) << who;
        const auto rows = gameRows(*s);
        EXPECT_EQ(drawn[s].shown, drawnFrom(rows)) << who << " drew other than it holds";
        std::vector<VisionSource> sources;
        for (const auto& row : rows)
            if (row.blob == int(storage::TileKind::Token) &&
                revealsMap(row.mapObjectType, s->fogSettings.allyView, s->role))
                sources.push_back({{int(row.XX), int(row.YY)}, 1});
        EXPECT_EQ(fogDifference(s->fog, rebuildVisibility(sources, s->fogSettings.radius).fog), "") << who;
    }
}

}  // namespace
}  // namespace vellane::games::testing
