#pragma once

// The tilesets page: filter buttons that toggle the palette's keys, a card
// about the tile chosen in the palette with pieces of its art, and the star
// that marks it as a favourite, at the service first and then locally.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "net/ServiceCall.h"
#include "platform/stage/Clip.h"
#include "storage/records/CatalogueEntries.h"
#include "tiles/rules/TileCodes.h"

#include <functional>

namespace vellane::shell {
class Shell;
class Tutorials;
}  // namespace vellane::shell
namespace vellane::storage {
class Database;
}
namespace vellane::net {
class ImageLoader;
}

namespace vellane::tiles {

class TilePalette;

struct TilesetsContext {
    shell::Shell& shell;
    storage::Database& db;
    net::ImageLoader& images;
    TilePalette& palette;
    net::ServiceSend send;
    std::function<qint64()> now;
    std::function<qint64()> currentUser;
    std::function<int(int high)> random;  // 0 .. high
    std::function<QString()> brush;
    std::function<bool()> mapOpened;  // a map was opened since the home page
    // The page's first-visit tutorial; none in a run without tutorials.
    shell::Tutorials* tutorials = nullptr;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "TilesetsContext", send, now, currentUser, random, brush, mapOpened);
    }
};

// The card's words for a tile kind.
struct TileKindText {
    QString name, description;
};
TileKindText tileKindText(std::optional<TileKind> kind);

class TilesetsPage {
public:
    explicit TilesetsPage(TilesetsContext context);
    const TilesetsContext& context() const { return ctx_; }

    void setUpTilesetsPg();
    // The page is being set up: no brush stays in hand.
    core::Signal<> settingUp;
    void clickTF(const QString& key);
    // The palette chose a tile on this page.
    void showTile(const storage::TileEntry& row);
    void clickFaveTile();
    bool shown() const;
    void favouritesHint();

private:
    stage::ClipPtr content() const;
    void setFilterAlphas();
    void addPieces(const stage::ClipPtr& card, const storage::TileEntry& row);
    void refreshAfterStar();

    TilesetsContext ctx_;
    std::int64_t tileID_ = 0;
    int previousExample_ = 0;
    bool flavourShown_ = true;
    storage::TileEntry chosen_;
};

}  // namespace vellane::tiles
