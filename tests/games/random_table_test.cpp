#include <QRandomGenerator>

#include "GameTable.h"

namespace vellane::games::testing {
namespace {

TEST_F(GameTable, SeededPlayAgreesEverywhereAndFogMatchesARebuild) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann", 60'000);
    Seat& bob = seat("bob", -60'000);
    Seat& cy = seat("cy", 120'000);
    const std::vector<Seat*> all{&host, &ann, &bob, &cy};
    startGame(host, {&ann, &bob, &cy}, 1);
    for (Seat* s : all) {
        s->fogOn = true;
        s->fog = rebuildVisibility({}, s->fogSettings.radius).fog;
    }

    QRandomGenerator random(20261229);
    std::map<Seat*, std::int64_t> design;
    for (Seat* s : all) design[s] = s->design(s == &host ? "foe" : "pc");
    std::map<std::pair<Seat*, int>, MapPoint> placed;  // what each owner placed where

    // Each device moves its own tokens and sees its own vision at once, as
    // the token code does; the host also paints. Words are lost at random,
    // as when a stream drops, and heard in bursts.
    for (int step = 0; step < 60; ++step) {
        Seat* actor = all[random.bounded(int(all.size()))];
        const int token = random.bounded(1, 3);
        const MapPoint to{random.bounded(-10, 10) * 100, random.bounded(-10, 10) * 100};
        const auto key = std::pair(actor, token);
        const bool removing = placed.contains(key) && random.bounded(5) == 0;
        if (actor == &host && random.bounded(2) == 0) {
            const int id = random.bounded(1, 8);
            host.change(tile(id, to.x, to.y, "cairn", step), random.bounded(4) == 0);
        } else {
            const QString kind = actor == &host ? "foe" : "pc";
            const auto row = testing::token(token, to.x, to.y, design[actor], kind);
            if (removing) {
                if (kind == "pc")
                    applyVision(actor->fog, placed[key], actor->fogSettings.radius, 1, VisionChange::Remove);
                actor->change(row, true);
                placed.erase(key);
            } else {
                if (kind == "pc") {
                    if (placed.contains(key))
                        applyVision(actor->fog, placed[key], actor->fogSettings.radius, 1,
                                    VisionChange::Remove);
                    applyVision(actor->fog, to, actor->fogSettings.radius, 1, VisionChange::Add);
                }
                actor->change(row);
                placed[key] = to;
            }
        }
        for (Seat* s : all)
            if (s != actor && random.bounded(3) != 0) s->live().gameUpdateTimerTick();
    }
    // One word reaches everyone at the end, as after a stream reopens.
    for (Seat* s : all) ASSERT_TRUE(waitUntil([&] { return !s->live().fetching(); }));
    for (Seat* s : all) s->word();

    for (Seat* s : all) EXPECT_EQ(s->rows(), host.rows()) << s->name.toStdString();
    // And with the service: a fresh download brings the same rows.
    const auto kept = ann.rows();
    ASSERT_TRUE(ann.download());
    EXPECT_EQ(ann.rows(), kept);
    for (Seat* s : all) {
        std::vector<VisionSource> sources;
        for (const auto& r :
             s->db.callDB(Db::User, "gameData", "*", {"WHERE gameId = ? AND blob = 999", {s->gameId}})) {
            const auto row = GameDataRow::fromRow(r);
            if (revealsMap(row.mapObjectType, s->fogSettings.allyView, s->role))
                sources.push_back({{int(row.XX), int(row.YY)}, 1});
        }
        const auto fresh = rebuildVisibility(sources, s->fogSettings.radius).fog.visible;
        std::string diff;
        for (const auto& [p, n] : s->fog.visible)
            if (!fresh.contains(p) || fresh.at(p) != n)
                diff += QStringLiteral(" have %1,%2:%3/%4")
                            .arg(p.x)
                            .arg(p.y)
                            .arg(n)
                            .arg(fresh.contains(p) ? fresh.at(p) : 0)
                            .toStdString();
        for (const auto& [p, n] : fresh)
            if (!s->fog.visible.contains(p))
                diff += QStringLiteral(" lack %1,%2:%3").arg(p.x).arg(p.y).arg(n).toStdString();
        EXPECT_TRUE(diff.empty()) << s->name.toStdString() << diff.substr(0, 100);
    }
}

}  // namespace
}  // namespace vellane::games::testing
