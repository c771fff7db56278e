#pragma once

// The tile palette and the filter list in the bottom bar: strips that the
// cartographer drags sideways and picks a filter or a tile from. The
// palette keeps only the cells near the visible bar.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "core/pages/PageKey.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Timer.h"
#include "shell/LazyStrip.h"
#include "storage/records/CatalogueEntries.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vellane::shell {
class Shell;
}
namespace vellane::core {
class OpenPlay;
}
namespace vellane::net {
class ImageLoader;
}
namespace vellane::storage {
class Database;
}

namespace vellane::tiles {

// What the strips ask of the tile tools around them.
struct PaletteHooks {
    std::function<QString()> brush;

    // The tile editing wires every one.
    void listUnset(core::UnsetHooks& unset) const { VELLANE_NEED_HOOKS(unset, "PaletteHooks", brush); }
};

class TilePalette {
public:
    // The open map or game names the bar's title and the history its modes go on.
    TilePalette(shell::Shell& shell, const core::OpenPlay& open, storage::Database& db,
                net::ImageLoader& images, PaletteHooks hooks);
    const PaletteHooks& hooks() const { return hooks_; }

    // A strip of the filters (true) or of tiles is being built: no brush
    // stays in hand and the tools are quiet; over the filters the tokens
    // are at hand again.
    core::Signal<bool> stripBuilding;
    // A tile's cell was tapped: the tools are quiet.
    core::Signal<> cellTapped;
    // The tile in hand was tapped again: it is put down, the tokens are at hand.
    core::Signal<> tileDropped;
    // Another tile was tapped: it becomes the brush (with its kind and
    // variants), the tokens out of reach meanwhile.
    core::Signal<const storage::TileEntry&> tileChosen;
    // The lead's roommaker button.
    core::Signal<> roommakerTapped;
    // Nothing to list on the tilesets page: the favourites hint shows there.
    core::Signal<> nothingListed;

    // The bar's builder for "tileList" and "tileFiltering".
    void buildStrip(const QString& kind);

    void getTileFiltering();
    void getTileList(const QStringList& keys);
    // A tap on a filter button.
    void clickTFering(const QString& key);

    QStringList currentTileFilter;
    QString tFing = QStringLiteral("all");
    double tileListHolderX = 0;
    const std::vector<storage::TileEntry>& tileFiles() const { return tileFiles_; }
    const stage::ClipPtr& marker() const { return marker_; }
    // Forgets the catalogue read, so that the next strip reads it again.
    void catalogueChanged() { catalogue_.reset(); }
    void reset();
    // The filter whose icon the back buttons show: the one chosen, when
    // exactly one is, else the one shown last.
    const QString& backFilter();
    // A back button's `icon` placeholder takes that filter's icon and the
    // caption; without an icon for it, the placeholder stays, uncaptioned.
    static void dressBack(shell::Shell& shell, const stage::ClipPtr& back, const QString& filter,
                          const QString& caption);

    static constexpr double kCellWidth = 85;  // bbTileW
    static constexpr double kEdgeBuffer = 1000;

private:
    const std::vector<storage::TileEntry>& catalogue();
    void clickBBTile(std::size_t index);
    void loadBBTile(int index, bool front);
    void dressBackButton(const stage::ClipPtr& lead);
    void armLead(const stage::ClipPtr& strip);
    void armDrag(const stage::ClipPtr& holder, double minX, double maxX, bool lazy);
    void dragTick();
    void dragEnd();

    shell::Shell& shell_;
    const core::OpenPlay& open_;
    storage::Database& db_;
    net::ImageLoader& images_;
    PaletteHooks hooks_;
    std::optional<std::vector<storage::TileEntry>> catalogue_;
    std::vector<storage::TileEntry> tileFiles_;
    stage::ClipPtr strip_, holder_, cells_, marker_;
    double lgap_ = 0;
    std::unique_ptr<shell::LazyStrip> lazy_;

    struct Drag {
        double pressX = 0, startX = 0, minX = 0, maxX = 0;
        bool moved = false;
        bool lazy = false;
    };
    std::optional<Drag> drag_;
    bool justDragged_ = false;
    stage::Timer dragTimer_{5};
};

}  // namespace vellane::tiles
