#pragma once

// The tile tools on the map page: the brush, chosen from the palette, the
// toolbar or the keyboard; a press on a map square that paints it; a press
// held still that drags out a swath; the tool modes and the erasing of a
// whole map. The rules are the tile engine's; this part feeds it input and
// stores what it decides.

#include "core/hooks/RequiredHooks.h"
#include "core/pages/PageKey.h"
#include "net/ServiceCall.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Timer.h"
#include "storage/records/CatalogueEntries.h"
#include "tiles/edit/ShortcutKeys.h"
#include "tiles/edit/ToolModes.h"
#include "tiles/palette/RoomBar.h"
#include "tiles/palette/TilePalette.h"
#include "tiles/rules/SceneChange.h"
#include "tiles/rules/Swath.h"
#include "tiles/tilesets/TilesetsPage.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>

namespace vellane::stage {
class Stage;
}
namespace vellane::shell {
class Shell;
}
namespace vellane::core {
class PlayParts;
class ShortcutFile;
}  // namespace vellane::core
namespace vellane::net {
class ImageLoader;
}
namespace vellane::maps {
class MapView;
}

namespace vellane::tiles {

struct TileEditingContext {
    shell::Shell& shell;
    core::PlayParts& play;
    storage::Database& db;
    net::ImageLoader& images;
    core::ShortcutFile& shortcuts;
    net::ServiceSend send;
    std::function<qint64()> now;
    std::function<qint64()> currentUser;
    bool desktop = true;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "TileEditingContext", send, now, currentUser);
    }
};

class TileEditing {
public:
    explicit TileEditing(TileEditingContext context);
    // Its own hooks and those of the parts it owns that the start-up must wire.
    void listUnset(core::UnsetHooks& unset) const;
    ~TileEditing();

    // --- the brush -----------------------------------------------------
    // The one brush of the run. The token list and the engine of the view
    // shown change it in place; the other parts ask for putBrushDown.
    Brush& brush() { return brush_; }
    const Brush& brush() const { return brush_; }
    // Brush, kind and variants change together, so that no press between
    // them stores a tile of the wrong kind.
    void setBrush(const QString& brush, std::optional<TileKind> kind, int variants = 4);
    void setBrush(BrushTool tool) { setBrush(brushWord(tool), std::nullopt); }
    // No brush: the map pages' set-ups, the map room, the right bar, a roll.
    void putBrushDown() { setBrush(QString(), std::nullopt); }
    void chooseTile(const storage::TileEntry& row);

    // --- the map page --------------------------------------------------
    void viewBuilt(maps::MapView& view);
    void viewShown(maps::MapView& view);
    void viewDropped(maps::MapView& view);
    // Hooks of the map view.
    void downMapSQ();
    void upMapSQ();
    void dragStarted();
    void rowChanges(const std::vector<RowChange>& changes);
    // Warnings, a picked tile, the recentre question and a dropped token.
    void otherChanges(const std::vector<SceneChange>& changes);

    // --- the toolbar and the tool modes ---------------------------------
    void setuptoolbar();
    void deactivatetoolbar();
    void toolbarquiet();
    void clickTool(const QString& button);
    void tbIconOff();
    void setMode(const ToolMode& mode);
    void clickRecenterMapHandler();
    void setAlphas(LayerAlphas alphas, std::optional<double> tokens = std::nullopt);
    void clickRoommaker();
    const stage::ClipPtr& toolbar() const { return toolbar_; }

    // --- keys ----------------------------------------------------------
    void keyDown(int keyCode, bool shift);
    void keyUp(int keyCode, bool shift);

    TilePalette& palette() { return palette_; }
    RoomBar& roomBar() { return rooms_; }
    TilesetsPage& tilesets() { return tilesets_; }
    bool swathing() const { return swath_.has_value(); }
    void reset();

private:
    maps::MapView* view() const;
    QString mapTitle() const;
    void listenToStrips();
    // The map's tokens shown and pressable, or dimmed and out of reach.
    void tokenLayer(bool on);
    // A page's first-visit tutorial ("tilesets page", "roommaker") unless the account has seen it.
    void firstVisitTutorial(const QString& page);
    // The open map built afresh around the origin (after the whole map was erased).
    void rebuildMap();
    // The map options page; on its export sub-page when asked.
    void openMapOptions(bool exportFirst);

    // What the rules hand back beside the tiles (SceneNotices.cpp).
    void showNotice(const Notice& notice);
    void showChosen(const TileChosen& chosen);
    void showChosenThumbnail(const QString& name);
    void askRecentre(MapPoint square);
    void recenterTheMap(MapPoint square);
    void dropChosenToken();
    void pushMapBB(core::PageKey mode);
    void tapWithoutBrush(MapPoint square);
    void preload(const storage::TileEntry& row);
    void preloadTiles(const QStringList& names);
    int randomUpTo(int high);

    // The swath.
    void heldMap();
    void pollSwath();
    void releaseSwath();
    void layRun();
    void endSwath();

    // Erasing the whole map.
    void downErase();
    void upErase();
    void eraseTheMap();
    void eraseEntireMap();

    void showToolIcon(const QString& word);

    TileEditingContext ctx_;
    TilePalette palette_;
    RoomBar rooms_;
    TilesetsPage tilesets_;
    ShortcutKeys keys_;

    maps::MapView* view_ = nullptr;  // the map page's view while it is built
    // The engine's memory, handed from each view to the next.
    RunMemory memory_;
    int choice_ = 0;  // counts brush changes: a tile chosen waits for none to come before it
    Brush brush_;
    int variants_ = 4;

    bool upArmed_ = false;  // upMapSQ waits for the press's release
    stage::Timer holdMapTimer_{200, 1};
    // The toolbar's click handlers, made once: the toolbar is set up at
    // every showing of a map, and the registry takes the same handler once.
    std::map<std::string, stage::Handler> toolbarHandlers_;
    stage::Timer eraseMapTimer_{1000, 1};
    bool eraseHeld_ = false;
    bool eraseButtonOff_ = false;
    stage::ClipPtr toolbar_;
    stage::ClipPtr iconOverlay_;

    struct Swath {
        MapPoint start, moving;
        stage::ClipPtr box, indicator;
        bool erase = false;
        bool laying = false;
        bool room = false;
        std::function<bool()> layNext;  // false once the last batch is written
        std::shared_ptr<void> run;      // the swath or room being laid
    };
    std::optional<Swath> swath_;
    stage::Timer swathPoll_{5};
    std::mt19937 fallbackRandom_{std::random_device{}()};  // off the map (the tilesets page)
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::tiles
