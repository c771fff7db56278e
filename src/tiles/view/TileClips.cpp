/*
 * Keeps the displayed tile clips in step with the scene changes handed to apply. Each layer has a
 * table from zOrder to clip, and the clip's own TileClipData repeats that zOrder, which insertByZ
 * uses to find its display position; the two must change together. Drawing creates or reuses a
 * clip and then asks for its art, which may arrive at once or later. placeTileArt then puts in the
 * picture and its shadow, and turnTileShadow adjusts that shadow when the tile turns.
 */
#include "tiles/view/TileClips.h"

#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Tween.h"
#include "tiles/rules/Shadows.h"

#include <algorithm>

namespace vellane::tiles {

using stage::Clip;
using stage::ClipPtr;

namespace {

constexpr double kFadeInSeconds = 0.5;
constexpr double kMarkedAlpha = 0.5;

stage::ColorTransform shadowTint() {
    auto ct = stage::ColorTransform::tint(kShadowColour, 1);
    ct.alphaMultiplier = kShadowAlpha;
    return ct;
}

void removeShadow(Clip& tile) {
    if (auto old = tile.find("shadow")) tile.removeChild(*old);
    auto& d = tile.data<TileClipData>();
    d.shadowed = d.cShadowed = false;
}

// The offset goes into the drawn rectangle while the shadow clip itself stays at its origin. The
// two size differences are stored because turnTileShadow needs them to work out the offset again.
void computedShadow(Clip& tile, const QImage& picture, QRectF pictureRect, int rotation, int growth) {
    const ShadowGeometry g = computeShadow(pictureRect.size(), pictureRect.topLeft(), rotation, growth);
    auto shadow = Clip::make("shadow");
    shadow->graphics().image(picture, QRectF(g.position, g.size), false);
    shadow->setColorTransform(shadowTint());
    shadow->setBlendMode(stage::BlendMode::Multiply);
    shadow->setMouseEnabled(false);
    tile.addChildAt(shadow, 0);
    auto& d = tile.data<TileClipData>();
    d.shadowed = true;
    d.shadowWidthDiff = g.widthDiff;
    d.shadowHeightDiff = g.heightDiff;
}

void customShadow(Clip& tile, const QString& className) {
    auto& library = stage::ClipLibrary::shared();
    if (!library.has(className.toStdString())) return;
    auto shadow = library.create(className.toStdString());
    shadow->setName("shadow");
    shadow->setColorTransform(shadowTint());
    shadow->setBlendMode(stage::BlendMode::Multiply);
    // Reads the tile's current rotation, so that must be set before the art is placed; setArt does
    // so before asking for the picture.
    shadow->setRotation(customShadowRotation(tile.rotation()));
    shadow->setMouseEnabled(false);
    tile.addChildAt(shadow, 0);
    tile.data<TileClipData>().cShadowed = true;
}

}  // namespace

// The zOrder is not part of the name, so a tile redrawn at the same point gets the same name,
// which draw uses to find the clip to replace.
std::string tileClipName(const QString& tileName, MapPoint at) {
    return QStringLiteral("%1<--&&-->%2-%3").arg(tileName).arg(at.x).arg(at.y).toStdString();
}

// Old art and shadow are removed first, so repeated calls leave one of each. The picture is
// centred on the clip's origin, 200 by 100 starting at (-100, -50), so the tile turns about its
// middle. A computed shadow takes precedence over a custom one.
void placeTileArt(Clip& tile, const QImage& picture, const QString& tileName, int rotation) {
    if (auto old = tile.find("pImg")) tile.removeChild(*old);
    removeShadow(tile);
    const QRectF rect(-picture.width() / 2.0, -picture.height() / 2.0, picture.width(), picture.height());
    auto img = Clip::make("pImg");
    img->graphics().image(picture, rect, true);
    img->setMouseEnabled(false);
    tile.addChild(img);
    const QString name = tileName.toLower();
    if (const auto cls = shadowClassOf(name))
        computedShadow(tile, picture, rect, rotation, shadowGrowth(*cls));
    else if (const auto custom = customShadowOf(name))
        customShadow(tile, *custom);
}

// A computed shadow moves by the difference between its places for the two rotations, so
// fromRotation must be the one it was last placed for. A custom shadow turns back by the same
// angle: from 0 to 90 it loses 90, cancelling the turn it inherits as the tile's child.
void turnTileShadow(Clip& tile, int fromRotation, int toRotation) {
    auto shadow = tile.find("shadow");
    if (!shadow) return;
    const auto& d = tile.data<TileClipData>();
    if (d.shadowed) {
        auto pImg = tile.find("pImg");
        if (!pImg) return;
        const QRectF picture = pImg->boundsInParent();
        const QPointF at =
            shadowPositionAfterTurn(picture.topLeft(), toRotation, d.shadowWidthDiff, d.shadowHeightDiff);
        // The shadow is drawn into its own clip at the first turn's place;
        // move it by the difference.
        const QPointF was =
            shadowPositionAfterTurn(picture.topLeft(), fromRotation, d.shadowWidthDiff, d.shadowHeightDiff);
        shadow->setPosition(shadow->x() + at.x() - was.x(), shadow->y() + at.y() - was.y());
    } else if (d.cShadowed) {
        shadow->setRotation(shadow->rotation() - (toRotation - fromRotation));
    }
}

TileClips::TileClips(HolderOf holderOf, ArtLoader art)
    : holderOf_(std::move(holderOf)), art_(std::move(art)) {}

std::size_t TileClips::count() const {
    return order_[0].size() + order_[1].size() + order_[2].size();
}

// Drops the table entries without taking clips off their parents.
void TileClips::clear() {
    for (auto& table : order_) table.clear();
}

ClipPtr TileClips::clipOf(Layer layer, qint64 zOrder) const {
    const auto& table = order_[index(layer)];
    auto it = table.find(zOrder);
    return it == table.end() ? nullptr : it->second;
}

// Changes are applied in the order given, so a later one sees the tables as earlier ones left
// them; those handed back keep their order too.
std::vector<SceneChange> TileClips::apply(std::vector<SceneChange> changes) {
    std::vector<SceneChange> rest;
    for (auto& change : changes) {
        if (auto* d = std::get_if<TileDrawn>(&change))
            draw(*d);
        else if (auto* e = std::get_if<TileErased>(&change))
            remove(e->layer, e->zOrder);
        else if (auto* l = std::get_if<TileLowered>(&change))
            lower(*l);
        else if (auto* t = std::get_if<TileTurned>(&change))
            turn(*t);
        else if (auto* m = std::get_if<TileMarked>(&change))
            mark(*m);
        else
            rest.push_back(std::move(change));
    }
    return rest;
}

void TileClips::remove(Layer layer, qint64 zOrder) {
    auto& table = order_[index(layer)];
    auto it = table.find(zOrder);
    if (it == table.end()) return;
    it->second->removeFromParent();
    table.erase(it);
}

// Needs the clip's zIndex set and the children already in ascending order, as the search is
// binary. Among 10, 20 and 40, a clip with 30 goes to index 2. A child without TileClipData counts
// as not lower, so it must stand above the tiles.
void TileClips::insertByZ(const ClipPtr& holder, const ClipPtr& clip) {
    const auto& children = holder->children();
    const qint64 z = clip->data<TileClipData>().zIndex;
    // The display index is the rank of the zOrder among the layer's clips.
    auto at = std::lower_bound(children.begin(), children.end(), z, [](const auto& child, qint64 value) {
        const auto* d = child->template findData<TileClipData>();
        return d && d->zIndex < value;
    });
    holder->addChildAt(clip, static_cast<int>(at - children.begin()));
}

void TileClips::draw(const TileDrawn& d) {
    const ClipPtr layerClip = holderOf_ ? holderOf_(d.layer, d.at) : nullptr;
    if (!layerClip) return;  // no layer of that name: the clip stays off the display
    // A clip already listed under this zOrder is reused and gets new art and rotation without
    // being placed again.
    ClipPtr clip = d.isNew ? nullptr : clipOf(d.layer, d.zOrder);
    if (!clip) {
        clip = Clip::make(tileClipName(d.name, d.at));
        // A redrawn tile keeps one clip of its name on the area and object layers.
        if (d.layer != Layer::Edge)
            if (auto same = layerClip->find(clip->name())) layerClip->removeChild(*same);
        // The table entry is overwritten below, after which the old clip could no longer be
        // reached to take it off the display.
        if (auto old = clipOf(d.layer, d.zOrder)) old->removeFromParent();
        auto& data = clip->data<TileClipData>();
        data.name = d.name;
        data.at = d.at;
        data.zIndex = d.zOrder;
        clip->setPosition(d.at.x, d.at.y);
        clip->setMouseEnabled(false);
        clip->setMouseChildren(false);
        if (fogAlpha) clip->setAlpha(fogAlpha(d.at));
        insertByZ(layerClip, clip);
        order_[index(d.layer)][d.zOrder] = clip;
        if (d.fadeIn) {
            // A clip that the fog set to alpha 0 stays hidden instead of fading in.
            const double target = clip->alpha() > 0 ? 1.0 : 0.0;
            clip->setAlpha(0);
            if (target > 0)
                stage::tween(clip, {{stage::TweenProperty::Alpha, 1.0}},
                             {.seconds = kFadeInSeconds, .ease = stage::Ease::SineIn});
        }
    }
    setArt(clip, d);
}

void TileClips::setArt(const ClipPtr& clip, const TileDrawn& d) {
    // Written before the request, because the loader may deliver at once and place compares the
    // picture with these values. If a clip asks for variant 2 and is then redrawn as 3, the late
    // picture of 2 is dropped.
    auto& data = clip->data<TileClipData>();
    data.which = d.variant;
    data.art = d.art;
    data.rotation = d.rotation;
    clip->setRotation(d.rotation);
    if (!art_) return;
    std::weak_ptr<Clip> weak = clip;
    art_({.file = d.file(),
          .place =
              [weak, d, arrived = artArrived](const QImage& picture) {
                  auto tile = weak.lock();
                  if (!tile || picture.isNull()) return;
                  const auto& now = tile->data<TileClipData>();
                  // Art for a variant or code the clip no longer shows comes too late.
                  if (now.art != d.art || now.which != d.variant) return;
                  // Uses the rotation of this moment, not the requested one, as the tile may have
                  // turned while the picture was on its way.
                  placeTileArt(*tile, picture, d.name, now.rotation);
                  if (arrived) arrived(d.name, d.art, d.variant);
              },
          .addPlaceholder = tileLoadingOn(weak).add,
          .removePlaceholder = tileLoadingOn(weak).remove,
          .blockHit = d.blocksInput});
}

void addTileLoading(Clip& dest, bool thumbnail) {
    removeTileLoading(dest);
    auto stand = stage::ClipLibrary::make("TileLoading");
    stand->setName("tileLoading");
    stand->setMouseEnabled(false);
    stand->setMouseChildren(false);
    if (thumbnail) {
        stand->setWidth(85);
        stand->setHeight(85);
    } else {
        stand->setPosition(-stand->width() / 2, -stand->height() / 2);
    }
    dest.addChild(stand);
}

void removeTileLoading(Clip& dest) {
    if (auto stand = dest.find("tileLoading")) dest.removeChild(*stand);
}

TileLoadingSteps tileLoadingOn(const std::weak_ptr<stage::Clip>& dest) {
    return {.add =
                [dest](bool thumbnail) {
                    if (auto clip = dest.lock()) addTileLoading(*clip, thumbnail);
                },
            .remove =
                [dest] {
                    if (auto clip = dest.lock()) removeTileLoading(*clip);
                }};
}

// Moves the clip to a new key, which must be free by then: lowering 5 to 4 has to come before 6 to
// 5.
void TileClips::lower(const TileLowered& l) {
    auto& table = order_[index(l.layer)];
    auto it = table.find(l.from);
    if (it == table.end()) return;
    ClipPtr clip = it->second;
    table.erase(it);
    clip->data<TileClipData>().zIndex = l.to;
    table[l.to] = clip;
    if (auto holder = clip->parentPtr()) {
        // Taken out before the search, so its changed zIndex cannot upset the order that insertByZ
        // relies on.
        clip->removeFromParent();
        insertByZ(holder, clip);
    }
}

void TileClips::turn(const TileTurned& t) {
    auto clip = clipOf(t.layer, t.zOrder);
    if (!clip) return;
    clip->setRotation(t.to);
    // Art that arrives later reads this to place its shadow.
    clip->data<TileClipData>().rotation = t.to;
    turnTileShadow(*clip, t.from, t.to);
}

void TileClips::mark(const TileMarked& m) {
    if (auto clip = clipOf(Layer::Object, m.zOrder)) clip->setAlpha(m.marked ? kMarkedAlpha : 1.0);
}

}  // namespace vellane::tiles
