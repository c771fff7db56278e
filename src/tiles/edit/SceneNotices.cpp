// What the tile rules hand back beside the tiles they draw: warnings, the
// tile that select tile picked, the recentre question and a token dropped
// with the token brush.

#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "maps/lock/MapLockDevice.h"
#include "maps/page/MapPage.h"
#include "maps/view/MapView.h"
#include "net/ImageLoader.h"
#include "shell/After.h"
#include "shell/LoadingOverlay.h"
#include "shell/Random.h"
#include "shell/Shell.h"
#include "storage/Database.h"
#include "tiles/edit/TileEditing.h"
#include "tiles/rows/RowWriter.h"
#include "tiles/rules/TileCodes.h"
#include "tokens/placing/TokenPlacing.h"

namespace vellane::tiles {

namespace {

constexpr double kChosenShownMs = 1000;

}  // namespace

void TileEditing::otherChanges(const std::vector<SceneChange>& changes) {
    for (const auto& change : changes) {
        if (const auto* n = std::get_if<Notice>(&change))
            showNotice(*n);
        else if (const auto* c = std::get_if<TileChosen>(&change))
            showChosen(*c);
        else if (const auto* r = std::get_if<RecentreAsked>(&change))
            askRecentre(r->square);
        else if (std::holds_alternative<TokenDropped>(change))
            dropChosenToken();
    }
}

// A warning: the modal overlay without a button over the bar's message,
// closed by a tap.
void TileEditing::showNotice(const Notice& notice) {
    auto& bar = ctx_.shell.bottomBar();
    const QString title = notice.title.isEmpty() ? bar.titleShown() : notice.title;
    ctx_.shell.overlay().makeCancelOverlay({.btnTxt = {}});
    ctx_.shell.setUpBB(title, "message", notice.text, {}, true, true);
}

void TileEditing::showChosen(const TileChosen& chosen) {
    using storage::Db;
    const auto rows = ctx_.db.callDB(Db::App, "tileList", "displayName [d]",
                                     {"WHERE name = ? LIMIT 1", {storage::Value(chosen.name)}});
    const QString shown = rows.empty() ? chosen.name : rows.front()["d"].toText();
    // The picked tile is now the brush: the bar names it, and no tool shows
    // as on or keeps a layer dimmed.
    ctx_.shell.bottomBar().bbTitleSays(shown);
    if (palette_.marker()) palette_.marker()->setVisible(false);
    setAlphas({});
    toolbarquiet();
    auto& overlay = ctx_.shell.overlay();
    overlay.makeCancelOverlay({.addListener = false,
                               .txt = QStringLiteral("You have selected\r%1.").arg(shown),
                               .btnTxt = {},
                               .openbb = false,
                               .bgAlpha = 0.75});
    showChosenThumbnail(chosen.name);
    std::weak_ptr<bool> alive = alive_;
    shell::after(kChosenShownMs, [this, alive] {
        if (alive.lock()) ctx_.shell.overlay().removeCancelOverlay();
    });
}

// The tile's catalogue picture, on the dialog's sheet under the two lines
// of text (above the sheet it would sit under the rulers), for as long as
// the dialog is up.
void TileEditing::showChosenThumbnail(const QString& name) {
    auto& overlay = ctx_.shell.overlay();
    const auto& clip = overlay.clip();
    if (!clip || clip->numChildren() == 0) return;
    if (auto old = clip->find("chosenTile")) ctx_.shell.context().registry.killChild(old);
    constexpr double kSide = 64;
    auto picture = stage::Clip::make("chosenTile");
    picture->setMouseEnabled(false);
    const auto frame = clip->childAt(0)->localBounds();
    const auto& sheet = clip->child("msg");
    picture->setPosition(frame.width() / 2 - kSide / 2, sheet->y() + sheet->height() * 0.4);
    clip->addChild(picture);
    std::weak_ptr<stage::Clip> weak = picture;
    ctx_.images.loadImg({.fileName = thumbnailFile(name), .place = [weak](const QImage& image) {
                             if (auto pic = weak.lock())
                                 pic->graphics().image(image, QRectF(0, 0, kSide, kSide));
                         }});
    overlay.afterClose([this, weak] {
        if (auto pic = weak.lock()) ctx_.shell.context().registry.killChild(pic);
    });
}

void TileEditing::askRecentre(MapPoint square) {
    if (auto* page = ctx_.play.mapPage; page && page->lockDevice().mapCurrentlyLocked()) {
        page->lockDevice().checkMapLockedOops(QStringLiteral("recenter the map"));
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    auto recentre = [this, alive, square] {
        if (alive.lock()) recenterTheMap(square);
    };
    ctx_.shell.overlay().makeCancelOverlay({.btnTxt = "Recenter Map", .btnDoWhat = recentre});
    ctx_.shell.setUpBB("Recenter Map", "message",
                       "Do you want to reset the map center? This new position will be where players will "
                       "enter games using this map.",
                       recentre, true, true);
}

// The pressed square becomes 0:0: every row of the map moves by it, the
// view is rebuilt around the origin and the service hears of the shift
// after the rows already queued.
void TileEditing::recenterTheMap(MapPoint square) {
    auto& s = ctx_.play.state;
    if (s.open.inGame()) return;
    ctx_.shell.overlay().removeCancelOverlay();
    const auto& tips = shell::LoadingOverlay::loadingMapMsg(ctx_.desktop);
    ctx_.shell.loading().loadingOn(
        {.where = "recenterTheMap",
         .msg = ctx_.shell.context().words(shell::pickOne(ctx_.shell.context().random, tips)),
         .loadingAlpha = 0.85,
         .loadingBarOn = true});
    if (auto* rows = ctx_.play.rows) rows->recentre(s.open.mapId(), square, ctx_.now());
    s.open.requestRebuild();
    // Rebuilt as a zoom is, the "center map" tool stays in hand.
    s.view.recentre();
    rebuildMap();
}

// The token chosen in the token list goes where the map was tapped.
void TileEditing::dropChosenToken() {
    if (auto* placing = ctx_.play.tokenPlacing) placing->addATokenToTheMap();
}

}  // namespace vellane::tiles
