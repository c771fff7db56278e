// Thousands of seeded edits of every kind on the map page, through the stage
// and against the real service: once all is sent, what the screen shows,
// what is stored here and what the service holds are the same map.

#include "MapOnTheService.h"

#include "tiles/rules/Rooms.h"
#include "tokens/placing/PlacedRows.h"

#include <set>
#include <sstream>

namespace tilesynctest {
namespace {

using vellane::tiles::TileKind;

// One tile as a line of text, so that the three accounts compare as sets.
std::string line(MapPoint at, int kind, std::int64_t z, const QString& name, const QString& code,
                 int rotation, int variant) {
    std::ostringstream out;
    out << at.x << ',' << at.y << " k" << kind << " z" << z << ' ' << name.toStdString() << ' '
        << code.toStdString() << " r" << rotation << " v" << variant;
    return out.str();
}

template <typename Row>
std::string line(const Row& r) {
    return line({int(r.XX), int(r.YY)}, int(r.blob), r.zOrder, r.tileName, r.tType, int(r.rotationInt),
                int(r.whichTile));
}

// Every column the service keeps, for rows compared whole.
std::string whole(const storage::MapDataRow& r) {
    std::ostringstream out;
    out << r.id << ": " << line(r) << ' ' << r.mapObjectType.toStdString() << " token "
        << r.tokenId.value_or(-1) << " owner " << r.tokenOwner.value_or(-1) << " shift " << r.shiftX << ','
        << r.shiftY;
    return out.str();
}

std::multiset<std::string> wholeRows(const std::vector<storage::MapDataRow>& rows) {
    std::multiset<std::string> out;
    for (const auto& r : rows) out.insert(whole(r));
    return out;
}

// What two sets of lines do not share, at most a few of each.
std::string difference(const std::multiset<std::string>& a, const std::multiset<std::string>& b,
                       const char* aName, const char* bName) {
    std::vector<std::string> onlyA, onlyB;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
    std::ostringstream out;
    for (std::size_t i = 0; i < onlyA.size() && i < 6; ++i) out << "\n  only " << aName << ": " << onlyA[i];
    for (std::size_t i = 0; i < onlyB.size() && i < 6; ++i) out << "\n  only " << bName << ": " << onlyB[i];
    if (onlyA.size() + onlyB.size() > 12) out << "\n  (" << onlyA.size() << " and " << onlyB.size() << ")";
    return out.str();
}

// The brushes a user picks from the palette and the toolbar, by kind.
const std::vector<std::vector<QString>> kBrushes{
    {"cracked-square", "stone-wall", "dirtpath", "grass", "woodfloor", "kingscarpet", "water",
     "stone-wall-heavy"},
    {"barrel", "treasure-chest", "torch", "wall-indiv", "column"},
    {"wall", "brickedge", "stone-wall-edge"},
    {"eraser", "cw", "cycle artwork", "down tile", "doormaker", "windowmaker", "diagonal", "pathbreaker",
     "move tile", "select tile"}};
// The brushes a press held still drags out as a swath.
const QString kSwathBrushes[] = {"cracked-square", "grass", "stone-wall", "woodfloor", "water", "eraser"};

class SyncedEdits : public MapOnTheService {
protected:
    int any(int low, int high) { return std::uniform_int_distribution<int>(low, high)(pick); }

    // A point of the map area, away from the rulers and the bottom bar.
    QPointF onTheMap() { return QPointF(any(30, 570), any(90, 560)); }
    MapPoint squareAt(QPointF stagePoint) {
        const QPointF p = page->view()->content()->globalToLocal(stagePoint);
        return vellane::tiles::nearestSquareCentre(p.x(), p.y());
    }

    // As the palette, the room bar or a shortcut sets the brush.
    void choose(const QString& name) {
        if (const auto* t = catalogue.find(name))
            tiles->setBrush(name, t->kind, t->rNumber);
        else
            tiles->setBrush(name, std::nullopt);
    }
    // The room bar is built once; a tap on a room's button chooses it, and
    // now and then the turn button turns the rooms.
    void chooseRoom(const QString& name) {
        if (!roomHolder) {
            tiles->roomBar().getRoommaker();
            auto parchment = shell.bottomBar().parchment();
            auto bar =
                std::dynamic_pointer_cast<stage::Clip>(parchment->childAt(parchment->numChildren() - 1));
            ASSERT_TRUE(bar);
            roomHolder = bar->child("roomMakerHolder");
        }
        if (any(0, 3) == 0) roomHolder->child("rmRoomRotation")->dispatchEvent(stage::EventType::Click);
        if (tiles->brush().tilePaintbrush() != vellane::tiles::kRoomBrushPrefix + name)
            roomHolder->child(name.toStdString())->dispatchEvent(stage::EventType::Click);
        // The bar's title fades in under blockers; the map takes presses again after.
        ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    }

    void tap(QPointF at) {
        world.stage.pointerMove(at);
        world.stage.pointerDown(at);
        world.driver.advance(40);
        world.stage.pointerUp(at);
        world.driver.advance(20);
    }
    // A press held still, then dragged out and released: a swath or a room.
    void holdAndDrag(QPointF from, QPointF to) {
        world.stage.pointerMove(from);
        world.stage.pointerDown(from);
        world.driver.advance(260);
        world.stage.pointerMove(to);
        world.driver.advance(20);
        world.stage.pointerUp(to);
        // The laying goes on a batch at a time on the clock.
        for (int turn = 0; tiles->swathing() && turn < 2000; ++turn) {
            QCoreApplication::processEvents();
            world.driver.advance(25);
        }
        ASSERT_FALSE(tiles->swathing());
    }
    // The map dragged along a little.
    void pan(QPointF by) {
        QPointF at = onTheMap();
        world.stage.pointerMove(at);
        world.stage.pointerDown(at);
        for (int i = 0; i < 6; ++i) {
            at += by / 6;
            world.stage.pointerMove(at);
            world.driver.advance(20);
        }
        world.stage.pointerUp(at);
        world.driver.advance(1500);  // any glide runs out
    }

    // Tokens are placed, moved and removed as the token tools store and send them.
    struct Placed {
        std::int64_t id;
        MapPoint at;
    };
    void placeToken(MapPoint at) {
        const vellane::tokens::PlacementScope scope{.mapId = kMapId, .user = user};
        const std::int64_t design = any(1, 3);
        const auto np = vellane::tokens::nextPlacement(db, scope, design);
        const std::int64_t z = page->view()->engine().currTileZIndex++;
        rows->write(vellane::tokens::rowScope(scope),
                    {vellane::tokens::placementPut(scope,
                                                   {.id = np.id,
                                                    .owner = user,
                                                    .tokenId = design,
                                                    .kind = "foe",
                                                    .stored = at,
                                                    .zOrder = z,
                                                    .whichTile = np.whichTile},
                                                   now())});
        tokens.push_back({np.id, at});
    }
    void moveToken(std::size_t which, MapPoint to) {
        const vellane::tokens::PlacementScope scope{.mapId = kMapId, .user = user};
        rows->write(vellane::tokens::rowScope(scope),
                    {vellane::tokens::placementMove(
                        scope, {.id = tokens[which].id, .owner = user, .stored = to}, now())});
        tokens[which].at = to;
    }
    void removeToken(std::size_t which) {
        const vellane::tokens::PlacementScope scope{.mapId = kMapId, .user = user};
        rows->write(vellane::tokens::rowScope(scope),
                    {vellane::tokens::placementRemoval(scope, tokens[which].id, user, now())});
        tokens.erase(tokens.begin() + std::ptrdiff_t(which));
    }

    void edit() {
        const int what = any(0, 99);
        if (what < 6) {
            choose(kSwathBrushes[any(0, int(std::size(kSwathBrushes)) - 1)]);
            const QPointF from = onTheMap();
            holdAndDrag(from, from + QPointF(any(-250, 250), any(-250, 250)));
        } else if (what < 9) {
            const auto& rooms = tiles->roomBar().rooms().rooms;
            chooseRoom(rooms[std::size_t(any(0, int(rooms.size()) - 1))].name);
            const QPointF from = onTheMap();
            holdAndDrag(from, from + QPointF(any(100, 400), any(100, 400)));
        } else if (what < 11) {
            pan(QPointF(any(-300, 300), any(-300, 300)));
        } else if (what < 22) {
            const std::size_t n = tokens.size();
            const MapPoint at = squareAt(onTheMap());
            if (n == 0 || what < 15)
                placeToken(at);
            else if (what < 20)
                moveToken(std::size_t(any(0, int(n) - 1)), at);
            else
                removeToken(std::size_t(any(0, int(n) - 1)));
        } else {
            const auto& kind = kBrushes[std::size_t(any(0, int(kBrushes.size()) - 1))];
            choose(kind[std::size_t(any(0, int(kind.size()) - 1))]);
            tap(onTheMap() + QPointF(any(-40, 40), any(-40, 40)));
        }
        QCoreApplication::processEvents();
    }

    // Whether the built window holds a record of the point.
    bool inWindow(MapPoint p) const { return page->view()->squares().find(p) != nullptr; }
    // The tiles the square records of the window hold, and how many there are.
    std::multiset<std::string> onScreen() {
        std::multiset<std::string> out;
        auto add = [&](const vellane::tiles::SquareRecord& sq, const vellane::tiles::PlacedTile& t,
                       TileKind k) {
            out.insert(line(sq.at, int(k), t.zOrder, t.name, t.code, t.rotation, t.variant));
        };
        page->view()->squares().forEach([&](const vellane::tiles::SquareRecord& sq) {
            for (const auto& t : sq.indiv) add(sq, t, TileKind::Object);
            for (const auto& t : sq.blob) add(sq, t, TileKind::Area);
            for (const auto& e : sq.edge)
                if (e) add(sq, *e, TileKind::Edge);
        });
        return out;
    }
    std::multiset<std::string> storedInWindow() {
        std::multiset<std::string> out;
        for (const auto& r : localRows())
            if (r.blob != int(storage::TileKind::Token) && inWindow({int(r.XX), int(r.YY)}))
                out.insert(line(r));
        return out;
    }
    // Each tile on screen has its clip on its layer, and no clip is left
    // without a tile.
    std::string clipsAstray() {
        std::ostringstream out;
        auto& view = *page->view();
        std::multiset<std::string> records, clips;
        view.squares().forEach([&](const vellane::tiles::SquareRecord& sq) {
            auto check = [&](const vellane::tiles::PlacedTile& t, TileKind k) {
                const std::string name = vellane::tiles::tileClipName(t.name, sq.at);
                records.insert(name);
                const auto clip = view.clips().clipOf(vellane::tiles::layerOf(k), t.zOrder);
                if (!clip || clip->name() != name)
                    out << "\n  the clip of " << name << " z" << t.zOrder << " is "
                        << (clip ? clip->name() : "missing");
            };
            for (const auto& t : sq.indiv) check(t, TileKind::Object);
            for (const auto& t : sq.blob) check(t, TileKind::Area);
            for (const auto& e : sq.edge)
                if (e) check(*e, TileKind::Edge);
        });
        for (const char* layer : {"blob", "edge", "indiv"})
            for (const auto& clip : view.tilesOf(layer)) clips.insert(clip->name());
        return out.str() + difference(records, clips, "in the records", "among the clips");
    }

    std::mt19937 pick;
    std::vector<Placed> tokens;
    stage::ClipPtr roomHolder;
};

TEST_F(SyncedEdits, ScreenLocalRowsAndTheServiceAgreeAfterThousandsOfSeededEdits) {
    signUpWithAMap("mason");
    ASSERT_TRUE(open());
    constexpr unsigned kSeed = 20261229;
    random.seed(kSeed);
    pick.seed(kSeed * 31);
    for (int step = 0; step < 2500; ++step) {
        edit();
        // Now and then the user pauses, long enough for what was sent to be answered.
        if (step % 20 == 19) {
            ASSERT_TRUE(answered()) << "step " << step;
        }
        if (step % 100 == 99) {
            const auto shown = onScreen();
            const auto diff = difference(shown, storedInWindow(), "on screen", "stored");
            ASSERT_EQ(diff, "") << "step " << step << " brush "
                                << tiles->brush().tilePaintbrush().toStdString();
            ASSERT_EQ(clipsAstray(), "") << "step " << step;
        }
    }
    ASSERT_TRUE(synced()) << queue->queued() << " queued, " << rows->batchesInFlight() << " batches out";

    const auto shown = onScreen();
    EXPECT_EQ(difference(shown, storedInWindow(), "on screen", "stored"), "");
    EXPECT_EQ(clipsAstray(), "");
    const auto local = wholeRows(localRows());
    EXPECT_GT(local.size(), 300u);
    EXPECT_EQ(difference(local, wholeRows(serviceRows()), "here", "at the service"), "");

    // Built afresh from the stored rows, the map shows the same where the
    // two windows meet, and tokens too.
    std::set<std::pair<int, int>> before;
    page->view()->squares().forEach([&](const vellane::tiles::SquareRecord& sq) {
        before.insert({sq.at.x, sq.at.y});
    });
    drawnTokens.clear();
    play.state.open.forgetBuiltMap();
    ASSERT_TRUE(open());
    const auto rebuilt = onScreen();
    EXPECT_EQ(difference(rebuilt, storedInWindow(), "rebuilt", "stored"), "");
    auto where = [](const std::string& l) {
        int x = 0, y = 0;
        std::sscanf(l.c_str(), "%d,%d", &x, &y);
        return std::pair(x, y);
    };
    std::multiset<std::string> rebuiltThere, shownThere;
    for (const auto& l : rebuilt)
        if (before.contains(where(l))) rebuiltThere.insert(l);
    for (const auto& l : shown)
        if (inWindow({where(l).first, where(l).second})) shownThere.insert(l);
    EXPECT_FALSE(shownThere.empty());
    EXPECT_EQ(difference(rebuiltThere, shownThere, "rebuilt", "before"), "");
    std::multiset<std::string> drawn, placed;
    for (const auto& r : drawnTokens) drawn.insert(line(r));
    for (const auto& r : localRows())
        if (r.blob == int(storage::TileKind::Token) && inWindow({int(r.XX), int(r.YY)}))
            placed.insert(line(r));
    EXPECT_FALSE(placed.empty());
    EXPECT_EQ(difference(drawn, placed, "drawn", "placed"), "");
}

}  // namespace
}  // namespace tilesynctest
