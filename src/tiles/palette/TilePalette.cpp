/*
 * Builds two strips for the bottom bar, the filter list and the row of tile cells, and answers the
 * taps and sideways drags on them. A tapped filter adds its keys to currentTileFilter; the rows
 * that match go into tileFiles_, whose indexes name the cells from then on. A press starts a
 * timer, its ticks move holder_ and have the lazy strip load cells, and the release on the stage
 * ends the drag. Both strips share holder_, strip_ and the drag state, so a build sets these
 * before its strip goes into the bar.
 */
#include "tiles/palette/TilePalette.h"

#include "core/events/ListenerRegistry.h"
#include "core/play/OpenPlay.h"
#include "net/ImageLoader.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "shell/Shell.h"
#include "tiles/palette/PaletteRows.h"
#include "tiles/palette/TileFilters.h"
#include "tiles/rules/TileCodes.h"
#include "tiles/view/TileClips.h"

#include <QImage>

namespace vellane::tiles {

using stage::ClipLibrary;
using stage::EventType;
using stage::Handler;

namespace {
constexpr double kCellY = 19;
constexpr double kTilesetsGap = 35;
constexpr double kDragBuffer = 15;
}  // namespace

TilePalette::TilePalette(shell::Shell& shell, const core::OpenPlay& open, storage::Database& db,
                         net::ImageLoader& images, PaletteHooks hooks)
    : shell_(shell), open_(open), db_(db), images_(images), hooks_(std::move(hooks)) {
    dragTimer_.addEventListener(EventType::Timer, Handler(this, &TilePalette::dragTick));
    // The release is heard on the stage, not on the holder, so that a drag still ends when the
    // pointer has left the strip.
    shell_.context().registry.addEL(shell_.context().stage, EventType::MouseUp,
                                    Handler(this, &TilePalette::dragEnd), "tileStripUp");
}

void TilePalette::reset() {
    // The catalogue read stays; only catalogueChanged drops it.
    currentTileFilter.clear();
    tFing = kAllFilter;
    tileListHolderX = 0;
    tileFiles_.clear();
}

const std::vector<storage::TileEntry>& TilePalette::catalogue() {
    // The database is read on first use, and that copy serves until catalogueChanged empties it.
    // Pointers to its rows are good only until then.
    if (!catalogue_) catalogue_ = readTileList(db_);
    return *catalogue_;
}

void TilePalette::buildStrip(const QString& kind) {
    const bool filters =
        kind.startsWith("tileFiltering") ||
        (kind.startsWith("tileList") && shell_.pages().onMap() && currentTileFilter.isEmpty());
    if (!filters) return getTileList(currentTileFilter);
    // Over the map, a palette with no filter chosen is the filter list, and
    // the bar keeps it as such.
    shell_.bottomBar().showsKind(QStringLiteral("tileFiltering"));
    getTileFiltering();
}

// --- the filter list -------------------------------------------------------

void TilePalette::getTileFiltering() {
    stripBuilding.notify(true);
    tileListHolderX = 0;
    // clickTFering appends to this list, so keys left here would mix with the next choice.
    currentTileFilter.clear();

    auto& ctx = shell_.context();
    auto strip = ClipLibrary::make("TileFilterList");
    shell_.pages().formatPgTxt(strip);
    strip->setX(ctx.layout.leftAlign());
    auto holder = strip->child("tileFilterHolder");
    double x = 48;
    for (const TileFilter& f : tileFilters()) {
        auto button = ClipLibrary::make("TileFilterButton");
        button->setName("tileFilter_" + f.key.toStdString());
        button->setPosition(x, 46);
        auto caption = button->field("txt");
        ctx.formatTxt(caption, &f.caption);
        auto icon = ClipLibrary::make("TileFilter_" + f.icon.toStdString());
        // The icon takes no mouse events, so a press on it counts for the button beneath.
        icon->setMouseEnabled(false);
        icon->setMouseChildren(false);
        button->addChildAt(icon, 0);
        button->setButtonMode(true);
        ctx.registry.addEL(button, EventType::Click, Handler([this, key = f.key] {
                               if (!justDragged_) clickTFering(key);
                           }),
                           "clickTFering");
        holder->addChild(button);
        x += 96;
    }
    armLead(strip);
    strip_ = strip;
    holder_ = holder;
    // With no cells or marker, loadBBTile does nothing and no marker is moved. An older lazy_ may
    // remain, but the drag armed below is not lazy and leaves it alone.
    cells_.reset();
    marker_.reset();
    // The 17 buttons end at x = 48 + 17 * 96 = 1680. With the holder at 200, a width of 1000 and
    // nothing covered, visible is 800 and the holder may go left to 200 + 800 - 1680 - 24 = -704.
    // If all the buttons fit, both limits are the holder's own x and it stays put.
    const double visible = ctx.layout.appWidth - shell_.rightBar().coveredWidth() - holder->x();
    armDrag(holder, std::min(holder->x(), holder->x() + visible - x - 24), holder->x(), false);
    shell_.bottomBar().addContent(strip);
}

void TilePalette::clickTFering(const QString& key) {
    tFing = key;
    // Added before the bar is asked for "tileList": over the map, buildStrip would answer an empty
    // filter with the filter list again. "all" adds 16 keys, so backFilter then relies on tFing
    // for its icon.
    currentTileFilter += keysOfChoice(key);
    shell_.setUpBB(open_.shownName(), QStringLiteral("tileList"), QString(), {}, true, false);
    shell_.pages().mapModes().push(open_.use(), core::PageKey::tilesetsPage);
}

// --- the palette ---------------------------------------------------------

void TilePalette::getTileList(const QStringList& keys) {
    stripBuilding.notify(false);
    tileFiles_ = paletteRows(catalogue(), keys, readFavouriteIds(db_));
    const bool overMap = shell_.pages().onMap();
    auto& ctx = shell_.context();

    // This way out leaves the former strip's members as they were. tileFiles_ is already empty, so
    // a tap on one of its cells fails the range check in clickBBTile.
    if (tileFiles_.empty() && overMap) {
        // Tapped away, the empty filter goes, so that the next palette lists
        // tiles again; the button keeps it for the tilesets page it opens.
        auto viaButton = std::make_shared<bool>(false);
        auto& overlay = shell_.overlay();
        const auto viewTilesets = [this, viaButton] {
            *viaButton = true;
            shell_.pages().mapModes().push(open_.use(), core::PageKey::tilesetsPage);
            shell_.setUpPage(core::PageKey::tilesetsPage);
        };
        overlay.makeCancelOverlay({.btnTxt = "View Tilesets", .btnDoWhat = viewTilesets});
        // The flag is shared on the heap because the callbacks may run after this call has
        // returned. The test of tileFiles_ spares the filter if a later strip has found rows
        // meanwhile.
        overlay.afterClose([this, viaButton] {
            if (!*viaButton && tileFiles_.empty()) currentTileFilter.clear();
        });
        // The message arms the overlay's button anew: it takes the action with it.
        shell_.setUpBB("BB", "message",
                       "You haven't set any tiles as your favorite. You can do this in the Tilesets Page.",
                       viewTilesets);
        return;
    }

    auto strip = ClipLibrary::make("Tile_List");
    shell_.pages().formatPgTxt(strip);
    // Only over the map does a rebuilt strip come back where it was last dragged to.
    if (!overMap) tileListHolderX = 0;
    holder_ = strip->child("tileListHolder");
    cells_ = holder_->child("addedContent");
    marker_ = holder_->child("thisTile");
    marker_->setVisible(false);
    marker_->setMouseEnabled(false);
    strip->child("mapTools_overlay")->setVisible(overMap);
    holder_->child("cap")->setVisible(overMap);
    // The space before the first cell, within the holder. Cells count their x from cells_, which
    // sits at lgap_, so whatever is measured in the holder must add it: with 178, cell 2 starts at
    // 178 + 170 = 348.
    lgap_ = overMap ? 178 : kTilesetsGap;
    strip->child("cellWindow")->setX(overMap ? lgap_ - 8 : -kCellWidth);
    strip->setX(ctx.layout.leftAlign());
    strip->child("tileListBG")->setWidth(ctx.layout.appWidth);
    if (overMap) armLead(strip);
    strip_ = strip;

    const double count = static_cast<double>(tileFiles_.size());
    holder_->setX(tileListHolderX);
    cells_->setX(lgap_);
    holder_->child("tileListBG")->setWidth(lgap_ + count * kCellWidth + 25);
    for (std::size_t i = 0; i < tileFiles_.size(); ++i) {
        // Only cells within about 1000 of the visible bar are made now; the lazy strip asks for
        // others during a drag. With a width of 1000, a gap of 178 and the holder at 0, these are
        // cells 0 to 21, the last at 1963, below the limit of 1985.
        const double p = lgap_ + static_cast<double>(i) * kCellWidth + tileListHolderX;
        if (p > 15 - kEdgeBuffer && p < ctx.layout.appWidth - 15 + kEdgeBuffer)
            loadBBTile(static_cast<int>(i), false);
    }
    lazy_ = std::make_unique<shell::LazyStrip>(
        cells_, shell::LazyStripOptions{.itemWidth = kCellWidth,
                                        .edgeBuffer = kEdgeBuffer,
                                        .count = static_cast<int>(tileFiles_.size()),
                                        .load = [this](int i, bool front) { loadBBTile(i, front); },
                                        .indexOf =
                                            [](const stage::DisplayObject& cell) {
                                                // Reverses the placing in loadBBTile: a cell at 255
                                                // has index 3. Both must use the same width.
                                                return static_cast<int>(std::lround(cell.x() / kCellWidth));
                                            }});
    const double shown = ctx.layout.appWidth - shell_.rightBar().coveredWidth();
    // Ten tiles over the map take 178 + 850 + 25 = 1053, so a visible width of 1000 gives -53.
    // Five take 628, and the limit of 0 keeps the strip still.
    const double minX = std::min(0.0, shown - (lgap_ + count * kCellWidth + 25));
    armDrag(holder_, minX, 0, true);
    shell_.bottomBar().addContent(strip);
    // Over the map an empty list has returned above, so this is the tilesets page.
    if (tileFiles_.empty()) {
        nothingListed.notify();
        shell_.bottomBar().bbTitleSays("Favorites");
    }
}

void TilePalette::loadBBTile(int index, bool front) {
    if (index < 0 || static_cast<std::size_t>(index) >= tileFiles_.size() || !cells_) return;
    const storage::TileEntry& row = tileFiles_[static_cast<std::size_t>(index)];
    // Name and picture come from the row that clickBBTile will look up, so the cell shows the tile
    // a tap chooses.
    const storage::TileEntry* first = rowOfDisplayOrder(catalogue(), row.displayOrder);
    const storage::TileEntry& shown = first ? *first : row;

    auto cell = stage::Clip::make("tile_" + std::to_string(index));
    cell->setPosition(index * kCellWidth, kCellY);
    auto picture = stage::Clip::make("pic");
    cell->addChild(picture);
    auto name = ClipLibrary::make("TileCellName");
    shell_.context().formatTxt(name->field("txt"), &shown.displayName);
    name->setMouseChildren(false);
    name->setMouseEnabled(false);
    cell->addChild(name);
    cell->setButtonMode(true);
    // Held weakly, so an image that arrives after the cell is gone draws nothing.
    std::weak_ptr<stage::Clip> weakPic = picture;
    images_.loadImg({.fileName = thumbnailFile(shown.name),
                     .place =
                         [weakPic](const QImage& image) {
                             auto pic = weakPic.lock();
                             if (!pic) return;
                             pic->graphics().clear();
                             pic->graphics().image(image, QRectF(6, 0, 73, 73));
                         },
                     .addPlaceholder = tileLoadingOn(weakPic).add,
                     .removePlaceholder = tileLoadingOn(weakPic).remove});
    shell_.context().registry.addEL(cell, EventType::Click, Handler([this, index] {
                                        if (!justDragged_) clickBBTile(static_cast<std::size_t>(index));
                                    }),
                                    "clickBBTile");
    // As child 0 the new cell precedes those present, which keeps the children in index order when
    // loading backwards.
    if (front)
        cells_->addChildAt(cell, 0);
    else
        cells_->addChild(cell);
}

void TilePalette::clickBBTile(std::size_t index) {
    if (index >= tileFiles_.size()) return;
    // Told before the lookup and before the brush is read, so the comparison below sees the brush
    // as the listeners leave it.
    cellTapped.notify();
    const storage::TileEntry* row = rowOfDisplayOrder(catalogue(), tileFiles_[index].displayOrder);
    if (!row) return;
    const bool overMap = shell_.pages().onMap();
    // Off the map, a second tap chooses the tile again instead of dropping it.
    if (overMap && row->name == hooks_.brush()) {
        tileDropped.notify();
        if (marker_) marker_->setVisible(false);
        shell_.bottomBar().bbTitleSays(open_.shownName());
        return;
    }
    shell_.bottomBar().bbTitleSays(row->displayName);
    if (marker_) {
        // The marker is the holder's child, so the gap is added, and half a width centres it: cell
        // 2 with a gap of 178 gives 390.5.
        marker_->setX(static_cast<double>(index) * kCellWidth + lgap_ + kCellWidth / 2);
        marker_->setVisible(true);
    }
    tileChosen.notify(*row);
}

// --- the lead area and the drag -------------------------------------------

void TilePalette::armLead(const stage::ClipPtr& strip) {
    auto lead = strip->child("mapTools_overlay");
    auto& reg = shell_.context().registry;
    reg.addEL(lead->child("roommaker_btn"), EventType::Click, Handler([this] { roommakerTapped.notify(); }),
              "clickRoommaker");
    reg.addEL(lead->child("back_btn"), EventType::Click, Handler([this] { shell_.appGoBack(); }),
              "appGoBackClick");
    dressBackButton(lead);
}

void TilePalette::dressBackButton(const stage::ClipPtr& lead) {
    dressBack(shell_, lead->child("back_btn"), backFilter(), QStringLiteral("Sets"));
}

const QString& TilePalette::backFilter() {
    // Asking also stores the single key, so its icon remains after getTileFiltering clears the
    // choice.
    if (currentTileFilter.size() == 1) tFing = currentTileFilter.front();
    return tFing;
}

void TilePalette::dressBack(shell::Shell& shell, const stage::ClipPtr& back, const QString& filter,
                            const QString& caption) {
    const TileFilter* found = findTileFilter(filter);
    if (!found) {
        back->field("txt")->setText({});
        return;
    }
    auto holder = back->child("icon");
    // Dressing a button twice would otherwise stack the icons.
    holder->removeChildren();
    auto icon = ClipLibrary::make("TileFilter_" + found->icon.toStdString());
    icon->setScale(0.8);
    holder->addChild(icon);
    shell.context().formatTxt(back->field("txt"), &caption);
}

void TilePalette::armDrag(const stage::ClipPtr& holder, double minX, double maxX, bool lazy) {
    auto& stage = shell_.context().stage;
    // A strong pointer in a handler registered on this same clip could keep the clip alive.
    std::weak_ptr<stage::Clip> weak = holder;
    shell_.context().registry.addEL(holder, EventType::MouseDown,
                                    Handler([this, &stage, weak, minX, maxX, lazy] {
                                        auto h = weak.lock();
                                        if (!h) return;
                                        justDragged_ = false;
                                        // std::clamp in dragTick needs a lower limit no greater
                                        // than the upper one, hence the std::min.
                                        drag_ = Drag{.pressX = stage.mousePosition().x(),
                                                     .startX = h->x(),
                                                     .minX = std::min(minX, maxX),
                                                     .maxX = maxX,
                                                     .lazy = lazy};
                                        if (lazy_ && lazy) lazy_->begin();
                                        dragTimer_.reset();
                                        dragTimer_.start();
                                    }),
                                    "downBB");
}

void TilePalette::dragTick() {
    if (!drag_ || !holder_) return;
    const auto& stage = shell_.context().stage;
    const double dx = stage.mousePosition().x() - drag_->pressX;
    // Up to 15 either way still counts as a tap. From a press at 400, 415 moves nothing and 416
    // shifts the strip by the full 16; once moved, it follows the pointer even back inside that
    // range.
    if (!drag_->moved && std::abs(dx) <= kDragBuffer) return;
    drag_->moved = true;
    justDragged_ = true;
    const double x = std::clamp(drag_->startX + dx, drag_->minX, drag_->maxX);
    holder_->setX(x);
    if (drag_->lazy && lazy_) {
        const auto& l = shell_.context().layout;
        // The first argument is the left edge of cell 0, summed from the strip, the holder and the
        // gap.
        lazy_->step(strip_->x() + x + lgap_, l.leftAlign(), l.rightAlign());
    }
}

void TilePalette::dragEnd() {
    if (!drag_) return;
    // Catches movement since the last tick, so a quick flick still counts as a drag and the
    // position kept below is final.
    dragTick();
    if (drag_->lazy && holder_) tileListHolderX = holder_->x();
    drag_.reset();
    dragTimer_.stop();
    // The click that ends a drag chooses nothing; the next press starts afresh.
}

}  // namespace vellane::tiles
