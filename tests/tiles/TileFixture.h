/*
 * Drives the tile engine against an in-memory table and keeps what it produced for the tests to
 * look at. A press goes to the engine, which leaves its row changes in the row book and its
 * drawing changes in a scene list. Settling carries the first into the stored rows and appends the
 * second to the fixture's own list, so a press made on the engine directly must be settled before
 * the rows are read. A swath differs in that its flushes reach the table while it still runs.
 */
#pragma once

// A tile map without a window: square records, an in-memory table of rows
// that takes the engine's changes as the database would, and a random
// source that answers from a script.

#include "tiles/rules/Rooms.h"
#include "tiles/rules/RowBook.h"
#include "tiles/rules/Swath.h"
#include "tiles/rules/TileEngine.h"

#include <QStringList>

#include <deque>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

namespace tilestest {

using namespace vellane::tiles;

// Rows of one open map, matched by id, owner and kind as the writer does.
class MemoryRows : public TileRowSource {
public:
    // Kept in the order of insertion and searched from the front. Ids stay unique as long as rows
    // come in through apply.
    std::vector<TileRow> rows;
    std::vector<SwathFlush> flushes;

    std::vector<TileRow> rowsAt(MapPoint p) const override {
        std::vector<TileRow> out;
        for (const auto& r : rows)
            if (r.point() == p) out.push_back(r);
        return out;
    }
    qint64 highestId() const override {
        qint64 h = 0;
        for (const auto& r : rows) h = std::max(h, r.id);
        return h;
    }
    // An empty table gives no value instead of 0, because 0 and below are real zOrders: a tile
    // slipped under others is counted down from the lowest.
    std::optional<qint64> lowestZOrder() const override {
        std::optional<qint64> low;
        for (const auto& r : rows)
            if (!low || r.zOrder < *low) low = r.zOrder;
        return low;
    }

    void apply(const std::vector<RowChange>& changes) {
        for (const auto& c : changes) {
            // Id, owner and kind must agree, so a change that carries another owner or kind does
            // not touch the row: as an update it throws, as a delete it passes without effect.
            auto same = [&](const TileRow& r) {
                return r.id == c.row.id && r.tokenOwner == c.row.tokenOwner && r.blob == c.row.blob;
            };
            switch (c.kind) {
                case RowChange::Kind::Insert:
                    // Looks at the id alone, which is stricter than the match above: the same id
                    // under another owner or kind is refused too.
                    if (std::any_of(rows.begin(), rows.end(),
                                    [&](const TileRow& r) { return r.id == c.row.id; }))
                        throw std::runtime_error("insert of an id in use");
                    rows.push_back(c.row);
                    break;
                case RowChange::Kind::Update: {
                    auto it = std::find_if(rows.begin(), rows.end(), same);
                    if (it == rows.end()) throw std::runtime_error("update of a missing row");
                    *it = c.row;
                    break;
                }
                case RowChange::Kind::Delete:
                    std::erase_if(rows, same);
                    break;
            }
        }
    }

    // Written at once, as the swath writer does before it lays on.
    void apply(const SwathFlush& f) {
        flushes.push_back(f);
        // Deletes go before inserts, so a flush may bring in a row under an id that it removes
        // itself. They match by id among the tile rows, without regard to owner or kind.
        std::erase_if(rows, [&](const TileRow& r) {
            return r.isTile() &&
                   std::find(f.localDeletes.begin(), f.localDeletes.end(), r.id) != f.localDeletes.end();
        });
        for (const auto& r : f.rows) {
            // Rows pushed earlier in this loop are seen as well, so an id given twice in one flush
            // throws too.
            if (std::any_of(rows.begin(), rows.end(), [&](const TileRow& o) { return o.id == r.id; }))
                throw std::runtime_error("bulk insert of an id in use");
            rows.push_back(r);
        }
    }

    // The result points into the vector and is good only until the rows next change. Of several
    // matches the earliest stored one is returned; with none, the result is null.
    const TileRow* tileAt(MapPoint p, const QString& name) const {
        for (const auto& r : rows)
            if (r.point() == p && r.tileName == name && r.isTile()) return &r;
        return nullptr;
    }
    std::size_t tileCount() const {
        return std::count_if(rows.begin(), rows.end(), [](const TileRow& r) { return r.isTile(); });
    }
};

// Answers from a script; when the script runs dry, from a seeded generator.
class ScriptedRandom {
public:
    std::deque<int> script;
    // The fixed seed repeats the draws from run to run with one standard library; another
    // library's distribution may map them differently.
    std::mt19937 generator{7};
    bool scriptOnly = false;
    // Takes the upper bound first, and both ends count: (3, 1) may give 1, 2 or 3.
    int operator()(int high, int low) {
        if (!script.empty()) {
            const int v = script.front();
            script.pop_front();
            // A scripted value out of range means that the script is out of step with the draws
            // the engine makes, so it stops here and not at some later expectation. A 4 for a draw
            // of 1 to 3 reports "scripted draw 4 outside 1..3".
            if (v < low || v > high)
                throw std::runtime_error("scripted draw " + std::to_string(v) + " outside " +
                                         std::to_string(low) + ".." + std::to_string(high));
            return v;
        }
        // The lowest value keeps unscripted tests steady: a draw of 1 to 3 gives 1 each time.
        if (scriptOnly) return low;
        return std::uniform_int_distribution<int>(low, high)(generator);
    }
};

// The catalogue's tiles: name | kind | variants | abilities | turns | random | rank.
inline const char* const kCatalogueLines[] = {
    "altar|object|2|-|8|0|0",
    "anvil|object|2|-|8|1|0",
    "archerytarget|object|1|-|8|0|0",
    "armorrack|object|2|-|8|0|0",
    "autumnal-trees-indiv|object|3|-|8|1|0",
    "autumnal-trees|area|3|-|4|0|31",
    "ballista|object|1|-|8|0|0",
    "barrel|object|3|-|8|1|0",
    "bar|area|2|-|4|0|45",
    "bassonet|object|2|-|8|0|0",
    "battering-ram|object|1|-|8|0|0",
    "bearskin|object|2|-|8|1|0",
    "bed-double|object|3|-|8|0|0",
    "bed-single|object|3|-|8|0|0",
    "bedroll|object|3|-|8|1|0",
    "bellows|object|1|-|8|0|0",
    "berrybush|object|3|-|8|1|0",
    "bloodsplatter|object|3|-|8|1|0",
    "bones|object|3|-|8|1|0",
    "bookshelf|object|3|-|8|0|0",
    "boulder|object|3|-|8|1|0",
    "bowsprit|object|1|-|8|0|0",
    "brambles|object|3|-|8|1|0",
    "brazier|object|1|-|8|1|0",
    "brickedgeindiv|object|2|-|8|0|0",
    "brickedge|edge|2|door window|4|0|0",
    "cairn|object|2|-|8|1|0",
    "campfire|object|2|-|8|1|0",
    "cannon|object|2|-|8|0|0",
    "carttrail|area|3|path|4|0|12",
    "cart|object|2|-|8|0|0",
    "catapult|object|1|-|8|0|0",
    "cave-in-indiv|object|2|-|8|0|0",
    "cave-in|edge|3|-|4|0|0",
    "cavegems|object|3|-|8|1|0",
    "chair|object|3|-|8|1|0",
    "chasm|area|3|-|4|0|2",
    "cobbledstoneslarge|area|3|-|4|0|20",
    "coffin|object|2|-|8|0|0",
    "column|object|2|-|1|0|0",
    "cracked-square|area|3|diagonal|4|0|21",
    "crate|object|3|-|8|1|0",
    "cross-spiked-walls|object|2|-|8|0|0",
    "crowsnest|object|1|-|1|0|0",
    "dirtareadark|area|3|-|4|0|7",
    "dirtarea|area|3|-|4|0|8",
    "dirtpath|area|3|path|4|0|13",
    "dragonskull|object|1|-|8|1|0",
    "dungeongrate|object|2|-|4|0|0",
    "faeriering|area|2|-|4|0|95",
    "fallenlog|object|2|-|8|1|0",
    "fancy-stairs|object|2|-|8|0|0",
    "firepit|object|2|-|8|1|0",
    "firewood|object|2|-|8|1|0",
    "flag|object|3|-|8|0|0",
    "footlocker|object|2|-|8|0|0",
    "forgepit|object|1|-|8|0|0",
    "garden-plot|area|3|-|4|0|24",
    "giantmushrooms|object|3|-|8|1|0",
    "glasswall-indiv|object|2|-|8|0|0",
    "grass|area|3|-|4|0|10",
    "grave|object|3|-|8|0|0",
    "graybrickwallind|object|2|-|8|0|0",
    "haybed|object|2|-|8|1|0",
    "hearth|object|2|-|8|0|0",
    "holevent|object|2|-|8|1|0",
    "iceflow|area|3|-|4|0|5",
    "keg|object|2|-|8|1|0",
    "kingscarpet|area|2|-|4|0|41",
    "ladder|object|2|-|8|0|0",
    "lava|area|3|-|4|0|3",
    "metal-spikes|object|2|-|4|0|0",
    "militarytent|object|2|-|8|0|0",
    "mounted-trophy|object|2|-|8|0|0",
    "nest|object|2|-|8|1|0",
    "opengrave|object|2|-|8|0|0",
    "ore|object|3|-|8|1|0",
    "parapet-indiv|object|2|-|8|0|0",
    "parapet-tower|object|1|-|1|0|0",
    "parapet|edge|2|-|4|0|0",
    "parchpartdark|area|3|-|4|0|6",
    "pew|object|2|-|8|0|0",
    "pile-of-skulls|object|2|-|8|1|0",
    "pillarwall-indiv|object|2|-|8|0|0",
    "pillarwall|edge|2|-|4|0|0",
    "planks|object|3|-|8|1|0",
    "r-stone-wall-heavy|area|2|door window|4|0|99",
    "railcart|object|2|-|8|0|0",
    "redbrickwallind|object|2|-|8|0|0",
    "rope-coil|object|2|-|8|1|0",
    "round-stone-stairs|object|2|-|8|0|0",
    "rowboat|object|2|-|8|0|0",
    "sailboat|object|2|-|8|0|0",
    "sail|object|2|-|8|0|0",
    "saltcircle|object|2|-|1|0|0",
    "ship-decking-edge-indiv|object|2|-|8|0|0",
    "ship-decking-edge|edge|2|door|4|0|0",
    "ship-decking|area|3|diagonal|4|0|23",
    "ship-grate|area|2|-|4|0|40",
    "shipwheel|object|1|-|8|0|0",
    "sign|object|2|-|8|0|0",
    "smallrug|object|3|-|8|0|0",
    "spidereggs|object|2|-|8|1|0",
    "spike-post|object|1|-|1|0|0",
    "spiralstaircase|object|2|-|8|1|0",
    "stalagmites|object|3|-|8|1|0",
    "stone-rubble|object|3|-|8|1|0",
    "stone-stairs|object|2|-|8|0|0",
    "stone-wall-edge-indiv|object|2|-|8|0|0",
    "stone-wall-edge|edge|3|door window|4|0|0",
    "stone-wall-heavy|area|2|-|4|0|98",
    "stone-wall|area|3|diagonal door window|4|0|97",
    "stonearch|object|1|-|8|0|0",
    "strategy-table|object|2|-|8|0|0",
    "summoning-circle|object|2|-|1|0|0",
    "sunbeam|object|1|-|8|0|0",
    "table-rectangular|object|3|-|8|0|0",
    "table-round|object|2|-|8|1|0",
    "tanning-rack|object|2|-|8|0|0",
    "tapestry|object|3|-|8|0|0",
    "target-dummy|object|1|-|8|1|0",
    "throne|object|2|-|8|0|0",
    "toadstools|object|3|-|8|1|0",
    "toilet|object|1|-|8|0|0",
    "tomb|object|2|-|8|0|0",
    "torch|object|1|-|8|1|0",
    "tower-top|object|1|-|1|0|0",
    "town-well|object|2|-|1|0|0",
    "trapdoor|object|2|-|8|0|0",
    "trash-pile|object|2|-|8|1|0",
    "treasure-chest|object|2|-|8|0|0",
    "trees-indiv|object|3|-|8|1|0",
    "treestump|object|3|-|8|1|0",
    "trees|area|3|-|4|0|30",
    "wall-indiv|object|2|-|8|0|0",
    "wall|edge|2|door window|4|0|0",
    "waterwheel|object|1|-|8|0|0",
    "water|area|3|-|4|0|4",
    "weaponrack|object|2|-|8|0|0",
    "windmill|object|1|-|8|0|0",
    "wolfskin|object|2|-|8|1|0",
    "wooden-spikes|object|2|-|8|0|0",
    "woodenbarricade|object|2|-|8|0|0",
    "woodfloor|area|3|-|4|0|22",
    "woodstairs|object|2|-|8|0|0",
    "woodwall-edge|edge|2|door window|4|0|0",
    "woodwall-indiv|object|2|-|8|0|0",
    "woodwall|area|2|door|4|0|96",
};

// Reads the fields by position, so a line needs all seven. "trees|area|3|-|4|0|30" becomes an area
// tile with 3 variants, no abilities, 4 turns, no random turn and rank 30.
inline TileAbilities abilitiesFrom(const QString& line) {
    const QStringList f = line.split(u'|');
    TileAbilities t;
    t.name = f[0];
    // A word other than area or edge falls through to Object, a misspelt one included.
    t.kind = f[1] == u"area" ? TileKind::Area : f[1] == u"edge" ? TileKind::Edge : TileKind::Object;
    t.rNumber = f[2].toInt();
    // Looks for the word inside the field, so "diagonal door window" sets three flags and "-" sets
    // none.
    t.hasDoor = f[3].contains(u"door");
    t.hasWindow = f[3].contains(u"window");
    t.diagonal = f[3].contains(u"diagonal");
    t.path = f[3].contains(u"path");
    t.rotatable = f[4].toInt();
    t.randomRotate = f[5] == u"1";
    t.blobZ = f[6].toInt();
    t.displayName = t.name;
    return t;
}

inline TileCatalogue fullCatalogue() {
    TileCatalogue c;
    for (const char* line : kCatalogueLines) c.add(abilitiesFrom(QString::fromLatin1(line)));
    return c;
}

// One open map of 21 × 21 squares from (-500, -500), every variant loaded.
struct MapFixture {
    // Members are built in the order written, and the row book and the engine take earlier ones in
    // their constructors. Keep store above rows, and squares, catalogue, rows, loaded and random
    // above engine.
    TileCatalogue catalogue = fullCatalogue();
    MemoryRows store;
    LoadedArt loaded;
    qint64 clock = 1000;
    // The clock steps before it is read, so its values run 1001, 1002 and on, no two alike. The
    // lambda holds this fixture's address, so the fixture must stay where it was built.
    RowBook rows{store, RowScope{.mapId = 3, .owner = 42}, [this] { return ++clock; }};
    MapSquares squares;
    ScriptedRandom random;
    Brush held;
    // std::ref makes the engine draw from the random member itself; with a copy, a script set
    // after construction would not reach it.
    TileEngine engine{squares, catalogue, rows, loaded, std::ref(random)};
    std::vector<SceneChange> scene;

    MapFixture() {
        engine.useBrush(&held);
        loaded.assumeAllLoaded();
        squares.addWindow({-500, -500}, {1500, 1500});
    }

    void add(TileAbilities t) { catalogue.add(std::move(t)); }

    // A name that the catalogue lacks gets no kind, so a test must add its own tile before taking
    // it up.
    void brush(const QString& name) {
        const TileAbilities* t = catalogue.find(name);
        held.set(name, t ? std::optional(t->kind) : std::nullopt);
    }

    // A release at the press point, as the map input hands it over.
    void press(double px, double py) {
        engine.addTheTileToTheMap(nearestSquareCentre(px, py), exactPoint(px, py));
        settle();
    }
    // Hands over no exact point, unlike press, so it suits tiles whose place does not depend on
    // where in the square the press fell.
    void pressSquare(int x, int y) {
        engine.addTheTileToTheMap({x, y});
        settle();
    }
    // The scene list grows through the whole test, so counts taken from it include earlier
    // presses, and the last entry of a type is the newest.
    void settle() {
        store.apply(rows.takeChanges());
        auto more = engine.takeScene();
        scene.insert(scene.end(), more.begin(), more.end());
    }

    void swath(MapPoint a, MapPoint b, bool erase = false) {
        // The callback writes flushes at once, while changes left in the row book wait for the
        // settle after the last step.
        SwathRun run(
            engine, [this](const SwathFlush& f) { store.apply(f); },
            SwathRun::Options{.rect = sortedBounds(a, b), .erase = erase});
        while (run.layNext()) {
        }
        settle();
    }

    // The result of find is used unchecked, so the square must have a record.
    SquareRecord& at(int x, int y) { return *squares.find({x, y}); }

    QStringList codes(const TileStack& stack) const {
        QStringList out;
        for (const auto& t : stack) out << t.name + u'=' + t.code;
        return out;
    }
    QStringList names(const TileStack& stack) const {
        QStringList out;
        for (const auto& t : stack) out << t.name;
        return out;
    }

    template <typename T>
    std::vector<T> shown() const {
        std::vector<T> out;
        for (const auto& c : scene)
            if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
        return out;
    }

    // The records and the stored rows tell the same story.
    std::string mismatch() const;
};

}  // namespace tilestest
