#pragma once

// The map view: the map content of the open map or game with its layers,
// the window of square records built around the view centre and streamed
// along as the map is dragged or glides, the drag itself, and the zoom.
// It stands on its own: the page that shows it places its content clip on
// the maps layer, wires the hooks and listens to what the view announces.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "maps/view/Glide.h"
#include "maps/view/MapRows.h"
#include "maps/view/MapWindow.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Handler.h"
#include "platform/stage/Timer.h"
#include "tiles/rules/TileEngine.h"
#include "tiles/view/TileClips.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace vellane::stage {
class Stage;
}

namespace vellane::maps {

// What a token clip on the map tells the view: its size in squares.
struct MapTokenData {
    QString tSize = QStringLiteral("X1");  // "X1" .. "X4"
};

// The rest of the application, as the view needs it. Every hook may stay empty.
struct MapViewHooks {
    // Row changes the tile rules decided while drawing (the stack limit's
    // removals): by default they are deleted locally.
    std::function<void(std::vector<tiles::RowChange>)> rowChanges;
    // Builds a token row into the token layer; false when it cannot, and
    // the token's rows go. Without the hook tokens are not drawn.
    std::function<bool(const TileRow&, stage::Clip& tokens)> drawToken;
    std::function<void()> blockersOn, blockersOff;
    // A parchment square's alpha (fog of war in games), 1 without.
    std::function<double(MapPoint)> squareAlpha;
    // Whether the fog of war shows a square to this user; empty: all are.
    std::function<bool(MapPoint)> revealed;
    // Changes the tile rules hand back that are not the view's to draw.
    std::function<void(std::vector<tiles::SceneChange>)> otherChanges;

    // The start-up wires these; the map page gives the blockers its own.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "MapViewHooks", rowChanges, drawToken, squareAlpha, revealed, otherChanges);
    }
};

// What the view announces to any part that listens.
struct MapViewSignals {
    // The content moved (the rulers and the fog overlay follow it).
    core::Signal<QPointF> moved;
    // A press on the map (the rulers take their reference from it).
    core::Signal<> pressed;
    // A drag began: the tile placement of the press is off.
    core::Signal<> dragStarted;
    // The pans were stored in the maps (games) table.
    core::Signal<MapPoint> pansStored;
};

struct MapViewOptions {
    storage::Database* db = nullptr;
    MapScope scope;
    // The page's content clip (`MapActual_pg`) to build into; none: the view makes one.
    stage::ClipPtr content;
    const tiles::TileCatalogue* catalogue = nullptr;
    tiles::ArtLoader art;
    AppArea area;
    int zoom = 1;  // 1, 2 or 4
    MapPoint pan;
    int background = 1;  // mapBGColor
    bool centrePin = true;
    qint64 editor = 0;  // the account that edits
    bool host = true;
    std::function<qint64()> now;
    tiles::RandomSource random;
};

class MapView {
public:
    explicit MapView(MapViewOptions options, MapViewHooks hooks = {});
    ~MapView();
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // The map content (`MapActual_pg`): put it on the maps layer.
    const stage::ClipPtr& content() const { return content_; }

    MapViewSignals& viewSignals() { return signals_; }

    // Builds the window afresh around the pan at the zoom.
    void build();
    // A zoom step or a jump: a fresh build at the new zoom and pan.
    void rebuild(int zoom, MapPoint pan);

    // Listens for presses on the content and releases on the stage.
    void attach(stage::Stage& stage);
    void detach();

    // The drag (`downMap`, the drag tick, `dragMapOff`), callable by hosts
    // and tests; a pointer that leaves the page ends it without a glide.
    void press();
    void release(bool leftThePage = false);
    void killMomentum(bool updatePans = true);
    // Takes every indicator box off the map (a drag, a placement, a swath).
    void removeIBox();

    // Moves the content to a position (stage units) and streams the window after it.
    void moveContentTo(QPointF pos);
    void checkMapCoords();
    void calculateMapPans();

    // --- state ------------------------------------------------------------
    int zoom() const { return zoom_; }
    MapPoint pan() const { return pan_; }
    WindowSize windowSize() const { return size_; }
    const WindowBounds& bounds() const { return bounds_; }
    MapPoint initialCoords() const { return initialCoords_; }
    MapPoint prevMapCoords() const { return prevMapCoords_; }
    const AppArea& area() const { return options_.area; }
    void setArea(const AppArea& area) { options_.area = area; }

    bool draggingMap = false;
    bool justStoppedMomentum = false;
    bool mapCurrentlyLocked = false;
    bool dragMomentumOn = true;
    bool movingAMapToken = false;
    QPointF mapV{qQNaN(), qQNaN()};  // mapVX, mapVY
    bool gliding() const;

    tiles::MapSquares& squares() { return squares_; }
    tiles::TileEngine& engine() { return *engine_; }
    tiles::TileClips& clips() { return *clips_; }
    MapRows& rows() { return rows_; }
    stage::ClipPtr layer(const char* name) const;
    std::size_t parchmentCount() const { return parchments_.size(); }
    // The parchment of a square centre of the built window, or null.
    stage::ClipPtr parchmentAt(MapPoint p) const {
        auto it = parchments_.find(p);
        return it == parchments_.end() ? nullptr : it->second;
    }
    // Every tile clip of a layer, in paint order.
    std::vector<stage::DisplayObjectPtr> tilesOf(const char* layerName) const;

    // Draws what the tile rules decided since the last call and hands on
    // the row changes; the editing tools call it after each press.
    void applyScene();

private:
    void makeLayers();
    void addAMapSquare(MapPoint p, const std::vector<TileRow>* rows);
    void removeAMapSquare(MapPoint p);
    void loadRow(const TileRow& row);
    void dropToken(const TileRow& row);
    void applyStep(StreamStep step);
    void showIndicatorBox();
    void dragTick();
    void glideTick();
    QPointF pointer() const;
    void setContentPos(QPointF pos);
    void storePans();
    qint64 now() const { return options_.now ? options_.now() : 0; }

    MapViewOptions options_;
    MapViewHooks hooks_;
    MapViewSignals signals_;
    MapRows rows_;
    tiles::MapSquares squares_;
    tiles::LoadedArt loaded_;
    std::unique_ptr<tiles::RowBook> book_;
    std::unique_ptr<tiles::TileEngine> engine_;
    std::unique_ptr<tiles::TileClips> clips_;
    std::unordered_map<MapPoint, stage::ClipPtr, tiles::MapPointHash> parchments_;

    // The layers are cut into square cells of the map, each painted as one
    // picture once all its records are built, so that a frame of a pan
    // blits a few dozen pictures instead of thousands of tiles. Cells at the
    // window's edges, still growing or shrinking, paint tile by tile.
    struct Cell {
        std::array<stage::ClipPtr, 4> parts;  // squares, blob, edge, indiv
        int records = 0;
    };
    MapPoint cellOf(MapPoint p) const;
    stage::ClipPtr partOf(int layerIndex, MapPoint p);
    void countRecord(MapPoint p, int delta);
    std::unordered_map<MapPoint, Cell, tiles::MapPointHash> cells_;
    int cellSide_ = 400;

    stage::ClipPtr content_;
    int zoom_ = 1;
    MapPoint pan_;
    WindowSize size_;
    WindowBounds bounds_;
    MapPoint initialCoords_{-400, -600};
    MapPoint prevMapCoords_;

    // The press and its drag.
    struct Press {
        bool started = false;
        QPointF offset;      // pointer minus content at the press
        QPointF dragOffset;  // the same when the drag started
        QPointF point;       // the pointer at the press
        QPointF lastPointer;
        double lastPointerMs = 0;  // when the pointer last moved
        double pointerGapMs = 0;   // the wait before that move
        QPointF lastContent;
        Deltas deltas;
    };
    std::optional<Press> press_;
    QPointF glideSpeed_;
    std::unique_ptr<stage::Timer> dragTimer_;
    std::unique_ptr<stage::Timer> momentumTimer_;
    stage::Stage* stage_ = nullptr;
    std::optional<stage::Handler> stageUp_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
