#pragma once

// The tile clips of the map content: one clip per drawn tile in the layer of
// its kind, kept in ascending zOrder, its art as child "pImg" and, where
// the tile casts one, its shadow as child "shadow" below it. The tile rules
// decide what changes (SceneChange); this draws it.

#include "platform/stage/Clip.h"
#include "tiles/rules/SceneChange.h"

#include <QImage>

#include <array>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vellane::tiles {

// What a tile clip carries.
struct TileClipData {
    QString name;
    MapPoint at;
    qint64 zIndex = 0;  // the row's zOrder
    int which = 1;      // art variant
    int blobZ = 99;
    int rotation = 0;
    QString art;  // canonical art code
    bool shadowed = false;
    double shadowWidthDiff = 0;
    double shadowHeightDiff = 0;
    bool cShadowed = false;
};

// One picture asked for a tile: its file name ("tilesets/..."), where it
// goes, the stand-in shown while it is on its way (the loader decides
// whether one shows), and whether input waits for it.
struct ArtAsk {
    QString file;
    std::function<void(const QImage&)> place;
    std::function<void(bool thumbnail)> addPlaceholder;
    std::function<void()> removePlaceholder;
    bool blockHit = false;
};

// Fetches a picture at once or later and hands it to `place`; a picture
// that cannot be had never arrives. A loader that takes only the name and
// the destination serves too, without stand-ins or blocking.
class ArtLoader {
public:
    using Place = std::function<void(const QImage&)>;
    ArtLoader() = default;
    template <typename F>
    requires std::invocable<F&, ArtAsk> ArtLoader(F load) : load_(std::move(load)) {}
    template <typename F>
    requires(!std::invocable<F&, ArtAsk> && std::invocable<F&, const QString&, Place>) ArtLoader(F load)
        : load_([load = std::move(load)](ArtAsk ask) mutable { load(ask.file, std::move(ask.place)); }) {}

    void operator()(ArtAsk ask) const { load_(std::move(ask)); }
    void operator()(const QString& file, Place place) const {
        load_({.file = file, .place = std::move(place)});
    }
    explicit operator bool() const { return static_cast<bool>(load_); }

private:
    std::function<void(ArtAsk)> load_;
};

// The stand-in "tileLoading" of a picture on its way: 85 across from the
// holder's corner for a thumbnail, else centred on the tile's origin.
void addTileLoading(stage::Clip& dest, bool thumbnail);
void removeTileLoading(stage::Clip& dest);
// The two steps of the stand-in for a picture on its way to `dest`, for
// the image loader; nothing happens once `dest` is gone.
struct TileLoadingSteps {
    std::function<void(bool thumbnail)> add;
    std::function<void()> remove;
};
TileLoadingSteps tileLoadingOn(const std::weak_ptr<stage::Clip>& dest);

// The name of a tile clip: tile name + "<--&&-->" + x + "-" + y.
std::string tileClipName(const QString& tileName, MapPoint at);

class TileClips {
public:
    using ClipPtr = stage::ClipPtr;

    // The clip that holds the tiles of a layer at a point: the layer itself
    // ("blob", "edge", "indiv"), or a part of it that the view paints as one.
    using HolderOf = std::function<ClipPtr(Layer, MapPoint)>;

    TileClips(HolderOf holderOf, ArtLoader art);

    // Draws what the rules decided; gives back the changes that are not the
    // tile clips' (notices, a chosen tile, a recentre, a dropped token).
    std::vector<SceneChange> apply(std::vector<SceneChange> changes);

    // Takes a tile's clip off its layer and out of the order table.
    void remove(Layer layer, qint64 zOrder);
    // The clip of a layer's zOrder, or null.
    ClipPtr clipOf(Layer layer, qint64 zOrder) const;
    std::size_t count(Layer layer) const { return order_[index(layer)].size(); }
    std::size_t count() const;
    // Empties the order tables (a fresh build; the layers are new too).
    void clear();

    // A clip in a game under block fog takes the square's fog alpha.
    std::function<double(MapPoint)> fogAlpha;
    // A picture arrived for a tile; the tile rules fall back to variants that have.
    std::function<void(const QString& tile, const QString& art, int variant)> artArrived;

private:
    static std::size_t index(Layer l) { return static_cast<std::size_t>(l); }
    void draw(const TileDrawn& d);
    void lower(const TileLowered& l);
    void turn(const TileTurned& t);
    void mark(const TileMarked& m);
    void setArt(const ClipPtr& clip, const TileDrawn& d);
    void insertByZ(const ClipPtr& holder, const ClipPtr& clip);

    HolderOf holderOf_;
    std::array<std::map<qint64, ClipPtr>, 3> order_;  // mapTilesBlobDict, ...EdgeDict, ...IndivDict
    ArtLoader art_;
};

// Puts a picture into a tile clip as its centred "pImg" and gives it the
// shadow its tile casts (computed, or the library's hand-drawn one).
void placeTileArt(stage::Clip& tile, const QImage& picture, const QString& tileName, int rotation);
// Moves the shadow of a turned tile so that it keeps falling to the lower right.
void turnTileShadow(stage::Clip& tile, int fromRotation, int toRotation);

}  // namespace vellane::tiles
