#pragma once

#include "tiles/rules/Brush.h"
#include "tiles/rules/MapSquares.h"
#include "tiles/rules/RowBook.h"
#include "tiles/rules/SceneChange.h"
#include "tiles/rules/TileAbilities.h"

#include <functional>
#include <optional>
#include <vector>

namespace vellane::tiles {

// Object tiles of older maps whose edge form now replaces them.
std::optional<QString> edgeFormOfLegacyWall(const QString& objectTile);
std::optional<QString> legacyWallOfEdge(const QString& edgeTile);

// A uniform whole number from low to high, both included.
using RandomSource = std::function<int(int high, int low)>;

// Where the map is shown and who edits it.
struct EditContext {
    bool desktop = true;
    int zoom = 1;  // 1, 2 or 4
    bool inGame = false;
    bool host = true;  // a player's client never changes the host's rows
};

// The last object tile placed or removed, so that the next one of its kind
// keeps or advances its orientation.
struct PlaceHistory {
    std::optional<int> rotation;
    std::optional<MapPoint> at;
    QString name;
};

// The object tile marked by the move tool.
struct PendingMove {
    QString name;
    MapPoint at;
    int rotation = 0;
    int variant = 1;
    qint64 zOrder = 0;
};

// A hint that shows after a doubling number of misses.
struct MissCounter {
    int count = 0;
    int threshold = 3;
};

// What the engine keeps for the whole run, from one build of the map view
// to the next: the orientation of the last object tile and the miss counts
// of the hints.
struct RunMemory {
    PlaceHistory indivPlaceHistory;
    int clickEdgeWrongCnt = 0;
    MissCounter doorMisses, windowMisses, diagonalMisses;

    // Sign-out: no remembered orientation, the cut-corner hint counted
    // afresh; the door, window and edge hints keep their counts.
    void signedOut() {
        indivPlaceHistory = {};
        diagonalMisses = {};
    }
};

// The tile engine: the brush applied to a square, and the drawing of stored
// rows into square records. It keeps the square records and decides the row
// changes (through the RowBook) and what the screen shows (takeScene).
class TileEngine {
public:
    TileEngine(MapSquares& squares, const TileCatalogue& catalogue, RowBook& rows, const LoadedArt& loaded,
               RandomSource random);

    // The brush a press applies: tile editing's, lent to the engine of the
    // view shown. Without one a press does nothing.
    void useBrush(Brush* brush) { brush_ = brush; }
    bool hasBrush() const { return brush_ != nullptr; }
    Brush& brush() { return *brush_; }
    const Brush& brush() const { return *brush_; }

    // The engine's fields.
    qint64 currTileZIndex = 1;
    int tileRandomMax = 4;
    PlaceHistory indivPlaceHistory;
    std::optional<int> forcedTileRotate;
    std::vector<int> forcedTileRandom;  // empty: no forced variant
    bool ignoreWarnings = false;
    std::optional<PendingMove> queuedtomove;
    QString roommakerTPB;    // the room brush while a room is laid
    QString swathEraserTPB;  // the tile a swath erase removes
    int clickEdgeWrongCnt = 0;
    MissCounter doorMisses, windowMisses, diagonalMisses;
    EditContext context;

    // A press released on the square centred at `square`; `exact` is the
    // press point. `prevBrush`, when given, is the brush again afterwards.
    void addTheTileToTheMap(MapPoint square, std::optional<MapPoint> exact = std::nullopt,
                            const QString& prevBrush = {}, std::optional<bool> fromOldEdge = std::nullopt);

    // Draws one stored row into its square record (the map build and live
    // updates), applying the stack limit; the rows it takes away wait in the
    // RowBook's changes like those of a press.
    void placeTile(const TileRow& row, bool fadeIn = false);

    // Ends a pending move.
    void clearmTmc();

    // Sign-out: no brush, no pending move, and the memory as RunMemory says.
    void reset() {
        if (brush_) brush_->clear();
        RunMemory kept = memory();
        kept.signedOut();
        recall(kept);
        queuedtomove.reset();
    }

    RunMemory memory() const {
        return {.indivPlaceHistory = indivPlaceHistory,
                .clickEdgeWrongCnt = clickEdgeWrongCnt,
                .doorMisses = doorMisses,
                .windowMisses = windowMisses,
                .diagonalMisses = diagonalMisses};
    }
    void recall(const RunMemory& kept) {
        indivPlaceHistory = kept.indivPlaceHistory;
        clickEdgeWrongCnt = kept.clickEdgeWrongCnt;
        doorMisses = kept.doorMisses;
        windowMisses = kept.windowMisses;
        diagonalMisses = kept.diagonalMisses;
    }

    std::vector<SceneChange> takeScene() { return std::exchange(scene_, {}); }

    MapSquares& squares() { return squares_; }
    const TileCatalogue& catalogue() const { return catalogue_; }
    RowBook& rows() { return rows_; }
    int rand(int high, int low = 0) { return random_(high, low); }
    bool swathing() const { return rows_.swathing(); }

    // Pieces the swath and the tools share.
    MapPoint snapTarget(MapPoint square, std::optional<MapPoint> exact, bool eraser) const;
    std::optional<Side> edgeSide(MapPoint square, std::optional<MapPoint> exact) const;

private:
    struct Target {
        MapPoint at;
        SquareRecord* square = nullptr;
    };

    void dispatch(MapPoint square, std::optional<MapPoint> exact, std::optional<bool> fromOldEdge,
                  int variant);
    void placementStep(MapPoint square, std::optional<MapPoint> exact, std::optional<bool> fromOldEdge,
                       int variant, bool snap, const PendingMove* moved = nullptr);
    bool snapAllowed() const;

    // Object tiles.
    void objectTile(Target t, MapPoint square, std::optional<MapPoint> exact, std::optional<bool> fromOldEdge,
                    int variant, const PendingMove* moved);
    void removeObject(Target t, int index);

    // Area tiles and autotiling.
    void areaTile(MapPoint square);
    void placeArea(MapPoint square, const QString& name, qint64 zOrder,
                   const std::array<SquareRecord*, 4>& around);
    void removeArea(MapPoint square, const QString& name, const std::array<SquareRecord*, 4>& around);
    void redrawNeighbour(SquareRecord& sq, int index, Side facing, bool joined);
    int drawArea(SquareRecord& sq, PlacedTile& tile, const QString& code, std::optional<int> variant,
                 std::optional<int> passedRotation, bool isNew);
    void orderByBlobZ(SquareRecord& sq, int position);
    void lowerInLayer(Layer layer, SquareRecord& sq, TileStack& stack, int index, bool viaZOnly);

    // Edge tiles.
    void edgeTile(MapPoint square, std::optional<MapPoint> exact, std::optional<bool> fromOldEdge,
                  int variant);
    void layLegacyWallObject(MapPoint square, std::optional<MapPoint> exact, const QString& edgeForm);
    void removeEdge(SquareRecord& sq, Side side);
    void addEdge(SquareRecord& sq, Side side, const QString& name, int variant);

    // Tools.
    void doorOrWindow(MapPoint square, std::optional<MapPoint> exact, Suffix make);
    void diagonal(MapPoint square);
    void pathbreaker(MapPoint square, std::optional<MapPoint> exact);
    void rotate(MapPoint square, std::optional<MapPoint> exact);
    void cycleArtwork(MapPoint square, std::optional<MapPoint> exact);
    void downTile(MapPoint square, std::optional<MapPoint> exact);
    void selectTile(MapPoint square, std::optional<MapPoint> exact);
    void moveTile(MapPoint square, std::optional<MapPoint> exact);
    void eraser(MapPoint square, std::optional<MapPoint> exact);
    void centerMap(MapPoint square);
    void miss(MissCounter& counter, const QString& title, const QString& text);
    void redrawArt(Layer layer, SquareRecord& sq, PlacedTile& tile, TileKind kind, const QString& newCode);

    void applyStackLimit(SquareRecord& sq, TileStack& stack, Layer layer);
    int variantIfLoaded(const QString& name, const QString& art, int variant);
    void show(SceneChange change) { scene_.push_back(std::move(change)); }

    MapSquares& squares_;
    const TileCatalogue& catalogue_;
    RowBook& rows_;
    const LoadedArt& loaded_;
    RandomSource random_;
    Brush* brush_ = nullptr;
    std::vector<SceneChange> scene_;
    QString callPrevBrush_;  // the prevBrush of the entry being run
};

}  // namespace vellane::tiles
