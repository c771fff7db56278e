/*
 * Runs the tilesets page: filter buttons edit the palette's list of filter keys, a chosen tile
 * gets a card with sample art, and a star adds it to the user's favourites or drops it.
 * setUpTilesetsPg prepares the page and puts a hint in the card; showTile then swaps in a new card
 * and records the tile's id, which clickFaveTile needs before it acts. The star changes at once,
 * but the local favoriteTiles table is written after the service accepts the change, and
 * refreshAfterStar then sets the star from that table.
 */
#include "tiles/tilesets/TilesetsPage.h"

#include "core/events/ListenerRegistry.h"
#include "net/ImageLoader.h"
#include "platform/stage/ClipLibrary.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "storage/Database.h"
#include "storage/Text.h"
#include "tiles/palette/PaletteRows.h"
#include "tiles/palette/TileFilters.h"
#include "tiles/palette/TilePalette.h"
#include "tiles/rules/TileCodes.h"
#include "tiles/view/TileClips.h"

#include <QJsonObject>

#include <algorithm>

namespace vellane::tiles {

using stage::ClipLibrary;
using stage::EventType;
using stage::Handler;
using storage::Db;
using storage::Value;

namespace {

const QString kFavouritesHint = QStringLiteral(
    "To select a tile as your favorite, tap a category of tiles, then tap the tile in the Bottom Bar that "
    "you "
    "would like to favorite. Then tap on the star above. It will be added to your favorites list to use "
    "while "
    "building maps or editing games.");

constexpr double kDimmed = 0.35;

Value v(qint64 n) {
    return Value(static_cast<long long>(n));
}

}  // namespace

// No kind is handled as Token, which has no words: the result is two empty strings, not an error.
TileKindText tileKindText(std::optional<TileKind> kind) {
    switch (kind.value_or(TileKind::Token)) {
        case TileKind::Object:
            return {
                "object tile",
                "Object tiles are unaffected by their neighboring tiles. They sit above both\redge tiles and "
                "area tiles."};
        case TileKind::Area:
            return {
                "area tile",
                "The edges of area tiles change if there are other like tiles next to it. They sit on the "
                "below edge and object tiles."};
        case TileKind::Edge:
            return {"edge tile",
                    "Edges tiles can only be placed on edges between squares. They sit above area tiles and "
                    "below "
                    "object tiles and cannot be rotated."};
        case TileKind::Token:
            break;
    }
    return {};
}

TilesetsPage::TilesetsPage(TilesetsContext context) : ctx_(std::move(context)) {}

stage::ClipPtr TilesetsPage::content() const {
    return ctx_.shell.pages().getTheContent("tilesets");
}

bool TilesetsPage::shown() const {
    return ctx_.shell.pages().currentPg() == core::PageKey::tilesetsPage;
}

// Notifies settingUp before looking for the page, so listeners hear it even when content() is null
// and the rest is skipped. Filter buttons are found by name among the page's children, and one
// whose key has no TileFilter gets neither caption nor click handler.
void TilesetsPage::setUpTilesetsPg() {
    ctx_.palette.tileListHolderX = 0;
    if (ctx_.mapOpened()) ctx_.shell.pages().mapModes().push(net::MapUse::Map, core::PageKey::tilesetsPage);
    settingUp.notify();
    auto page = content();
    if (!page) return;
    auto& reg = ctx_.shell.context().registry;
    for (const auto& child : page->children()) {
        const std::string name = child->name();
        // The prefix is 11 characters long, so substr(11) below leaves the bare key.
        if (name.rfind("tileFilter_", 0) != 0) continue;
        auto button = std::dynamic_pointer_cast<stage::Clip>(child);
        const QString key = QString::fromStdString(name.substr(11));
        const TileFilter* filter = findTileFilter(key);
        if (!button || !filter) continue;
        ctx_.shell.context().formatTxt(button->field("txt"), &filter->caption);
        auto icon = ClipLibrary::make("TileFilter_" + filter->icon.toStdString());
        icon->setMouseEnabled(false);
        icon->setMouseChildren(false);
        button->addChildAt(icon, 0);
        button->setButtonMode(true);
        reg.addEL(button, EventType::Click, Handler([this, key] { clickTF(key); }), "clickTF");
    }
    // Nothing above resets the palette's filter keys, so the buttons are dimmed to match those
    // still chosen.
    setFilterAlphas();
    favouritesHint();
    reg.addEL(page->child("fU2")->child("fave_btn"), EventType::Click,
              Handler(this, &TilesetsPage::clickFaveTile), "clickFaveTile");
    if (ctx_.tutorials) ctx_.tutorials->showFirstTime("tilesets page");
}

// Toggles the key in the palette's own list, as keys is a reference, and then has the palette
// build its tiles from the result.
void TilesetsPage::clickTF(const QString& key) {
    QStringList& keys = ctx_.palette.currentTileFilter;
    int buttons = 0;
    if (auto page = content())
        for (const auto& child : page->children())
            if (child->name().rfind("tileFilter_", 0) == 0) ++buttons;
    // With every button on, a click starts over instead of switching one off: with 4 buttons and 4
    // keys, the list is cleared and then holds the clicked key alone.
    if (keys.size() >= buttons) keys.clear();
    if (keys.contains(key))
        keys.removeAll(key);
    else
        keys << key;
    setFilterAlphas();
    ctx_.palette.getTileList(keys);
}

void TilesetsPage::setFilterAlphas() {
    auto page = content();
    if (!page) return;
    const QStringList& keys = ctx_.palette.currentTileFilter;
    for (const auto& child : page->children()) {
        const std::string name = child->name();
        if (name.rfind("tileFilter_", 0) != 0) continue;
        const QString key = QString::fromStdString(name.substr(11));
        // An empty list leaves each button at full alpha; dimming starts with the first chosen
        // key.
        child->setAlpha(keys.isEmpty() || keys.contains(key) ? 1 : kDimmed);
    }
}

// Moves and enlarges parts of the card already on the page. That needs no undoing, since showTile
// replaces the card with a fresh one from the library.
void TilesetsPage::favouritesHint() {
    auto page = content();
    if (!page) return;
    auto card = page->child("tileExample");
    auto& ctx = ctx_.shell.context();
    card->field("title_txt")->setText({});
    ctx.formatTxt(card->field("description_txt"), &kFavouritesHint);
    for (const char* f : {"tap_txt", "type_txt", "tileTags_txt"}) card->field(f)->setVisible(false);
    // The arrow points up at the star, the hint under it.
    const auto star = page->child("fU2");
    auto arrow = card->find("upArrow");
    arrow->setVisible(true);
    // The arrow is placed inside the card, so the card's own y is taken off. With the star at 100
    // and the card at 150 the arrow comes to 100 + 56 - 150 + 25 = 31, and the description to 81.
    arrow->setY(star->y() + 56 - card->y() + 25);
    auto description = card->field("description_txt");
    description->setY(arrow->y() + 50);
    // The hint is longer than a tile's description: the box takes all its lines.
    description->setBoxSize(description->boxWidth(),
                            std::max(description->boxHeight(), description->textHeight() + 4));
    card->setAlpha(1);
}

void TilesetsPage::showTile(const storage::TileEntry& row) {
    auto page = content();
    if (!page) return;
    // Kept as members because the card's click handler reads them later, when row may be gone.
    chosen_ = row;
    flavourShown_ = true;
    auto& ctx = ctx_.shell.context();
    // In portrait the right bar would cover the card.
    if (!ctx.layout.widescreenAspect) ctx_.shell.rightBar().rightBarClose();
    auto old = page->child("tileExample");
    auto card = ClipLibrary::make("TileExample");
    card->setName("tileExample");
    card->setPosition(old->x(), old->y());
    const TileKindText kind = tileKindText(tileKindFromInt(static_cast<int>(row.type)));
    const QString tap = QStringLiteral("Tap to learn more about <TILE>s.").replace("<TILE>", kind.name);
    const QString tags = QString(row.set).replace(", ", " - ");
    ctx.formatTxt(card->field("title_txt"), &row.displayName);
    ctx.formatTxt(card->field("type_txt"), &kind.name);
    ctx.formatTxt(card->field("description_txt"), &row.descrip);
    const QString tapWords = ctx.words(tap);
    ctx.formatTxt(card->field("tap_txt"), &tapWords);
    ctx.formatTxt(card->field("tileTags_txt"), &tags);
    card->find("upArrow")->setVisible(false);
    // The handler holds the card weakly, so registering it does not keep a replaced card alive.
    std::weak_ptr<stage::Clip> weak = card;
    ctx.registry.addEL(
        card, EventType::Click, Handler([this, weak, kind, tap] {
            auto c = weak.lock();
            if (!c) return;
            auto& sc = ctx_.shell.context();
            // Each click flips between the tile's own description and the words about its kind,
            // and the tap line offers the one not on show.
            flavourShown_ = !flavourShown_;
            const QString text = flavourShown_ ? chosen_.descrip : kind.description;
            const QString again =
                sc.words(flavourShown_ ? tap : QStringLiteral("Tap to read a description of this tile."));
            sc.formatTxt(c->field("description_txt"), &text);
            sc.formatTxt(c->field("tap_txt"), &again);
        }),
        "clickTileExample");
    // The old card goes first, because the index of fU2 is read after the removal and puts the new
    // card directly below fU2. Read earlier, it would be one too high if the old card lay beneath.
    page->removeChild(*old);
    page->addChildAt(card, page->childIndex(*page->child("fU2")));
    addPieces(card, row);

    // Without an open user database the tile counts as unmarked. Frame 1 of the star is unmarked
    // and frame 2 marked, which clickFaveTile reads back.
    const auto rows = ctx_.db.userOpen() ? ctx_.db.callDB(Db::User, "favoriteTiles", "id",
                                                          {"WHERE tilePaintbrush = ?", {Value(row.name)}})
                                         : storage::Rows{};
    page->child("fU2")->child("fave_btn")->gotoAndStop(rows.empty() ? 1 : 2);
    tileID_ = row.id;
}

// Lays out sample pieces under the description box, centred on x = 180. A type other than 0, 1 or
// 2 gets none.
void TilesetsPage::addPieces(const stage::ClipPtr& card, const storage::TileEntry& row) {
    const double w = 360;
    auto description = card->field("description_txt");
    const double d = description->y() + description->height();
    const int variants = std::max<int>(1, static_cast<int>(row.rNumber));
    // Draws from 1 to variants until the number differs from the given one; 0 sets no restriction,
    // as numbers start at 1. With a single variant the loop must be skipped, or it would not end.
    auto variant = [&](int differentFrom) {
        int n = 1 + ctx_.random(variants - 1);
        while (variants > 1 && n == differentFrom) n = 1 + ctx_.random(variants - 1);
        return n;
    };
    auto piece = [&](const QString& code, int n, int rotation, double x, double y) {
        auto holder = ClipLibrary::make("TExHolder");
        holder->setPosition(x, y);
        auto picture = stage::Clip::make("pImg");
        holder->addChild(picture);
        // The card may be replaced before the image arrives, so the callbacks hold its clips
        // weakly.
        std::weak_ptr<stage::Clip> weak = picture;
        std::weak_ptr<stage::Clip> weakHolder = holder;
        ctx_.images.loadImg({.fileName = artFile(row.name, code, n),
                             .place =
                                 [weak, rotation](const QImage& image) {
                                     auto p = weak.lock();
                                     if (!p) return;
                                     const QImage shown =
                                         image.height() > 200 ? image.scaledToHeight(200) : image;
                                     // Fits the longer side to 74 without enlarging. An image of
                                     // 300 by 400 is first reduced to 150 by 200, then s = 0.37
                                     // draws it at 55.5 by 74; one of 50 by 40 has s = 1.48,
                                     // capped at 1.
                                     const double s = 74.0 / std::max(shown.width(), shown.height());
                                     const double pw = shown.width() * std::min(1.0, s),
                                                  ph = shown.height() * std::min(1.0, s);
                                     p->graphics().clear();
                                     p->graphics().image(shown, QRectF(-pw / 2, -ph / 2, pw, ph));
                                     p->setRotation(rotation);
                                 },
                             .addPlaceholder = tileLoadingOn(weakHolder).add,
                             .removePlaceholder = tileLoadingOn(weakHolder).remove});
        card->addChild(holder);
    };
    switch (row.type) {
        case 0: {
            // previousExample_ carries over from tile to tile: after a 3, a tile with 3 variants
            // shows 1 or 2.
            const int n = variant(previousExample_);
            previousExample_ = n;
            const int turn = row.displayName == "Sailboat" ? 90 : row.displayName == "Ballista" ? -45 : 0;
            piece("x", n, turn, w / 2, d + 80);
            break;
        }
        case 1: {
            // Steps of 74 make full-sized pieces touch: the upper row stands at x 69, 143, 217 and
            // 291, the lower one 74 further down. Two pieces with the same code take different
            // variants where the tile has more than one.
            const int a = variant(0), b = variant(0), c = variant(0);
            piece("0001", a, 180, w / 2 - 111, d + 40);
            piece("0111", b, 0, w / 2 - 37, d + 40);
            piece("0111", variant(b), 0, w / 2 + 37, d + 40);
            piece("0001", variant(a), 0, w / 2 + 111, d + 40);
            piece("0011", c, 180, w / 2 - 37, d + 114);
            piece("0011", variant(c), 90, w / 2 + 37, d + 114);
            break;
        }
        case 2:
            for (auto [x, turn] :
                 {std::pair{w / 2 - 74, 0}, {w / 2, 0}, {w / 2 + 74, 0}, {w / 2 - 74, 90}, {w / 2, 90}})
                piece("0111", variant(0), turn, x, d + 60);
            break;
        default:
            break;
    }
}

void TilesetsPage::clickFaveTile() {
    const QString brush = ctx_.brush();
    if (brush.isEmpty() || tileID_ == 0) return;
    auto page = content();
    if (!page) return;
    auto star = page->child("fU2")->child("fave_btn");
    // Read once here and copied into the callbacks, so choosing another tile while the request
    // runs cannot change which row is written.
    const qint64 time = ctx_.now();
    const qint64 id = tileID_;
    const qint64 user = ctx_.currentUser();
    auto& blockers = ctx_.shell.blockers();
    // Input stays blocked until done runs, so success and failure of both requests must call it.
    blockers.hitBlockersOn("clickFaveTile");
    const bool marking = star->currentFrame() == 1;
    star->gotoAndStop(marking ? 2 : 1);
    auto done = [this] { refreshAfterStar(); };
    if (marking) {
        ctx_.send({.method = net::Method::Post,
                   .page = net::RestPath(QStringLiteral("accounts/%1/favTiles").arg(user)),
                   .success =
                       [this, brush, id, time, done](const net::RestReply& r) {
                           if (r.status < 400)
                               ctx_.db.insertDB(Db::User, time, "favoriteTiles",
                                                {"tilePaintbrush", "id", "lastModified"},
                                                {Value(brush), v(id), v(time)});
                           done();
                       },
                   .body = QJsonObject{{"tileId", static_cast<double>(id)},
                                       {"lastModified", static_cast<double>(time)}},
                   .bodyKeyOrder = {"tileId", "lastModified"},
                   .fail = [done](const net::RestFailure&) { done(); },
                   .loadingOverlay = false,
                   .tag = "favTiles"});
    } else {
        ctx_.send({.method = net::Method::Delete,
                   .page = net::RestPath(QStringLiteral("accounts/%1/favTiles/%2").arg(user).arg(id)),
                   .success =
                       [this, brush, time, done](const net::RestReply& r) {
                           if (r.status < 400)
                               ctx_.db.deleteFromDB(time, Db::User, "favoriteTiles",
                                                    {"WHERE tilePaintbrush = ?", {Value(brush)}});
                           done();
                       },
                   .fail = [done](const net::RestFailure&) { done(); },
                   .tag = "favTiles"});
    }
}

// A refused change leaves the table as it was; the star shows it again.
void TilesetsPage::refreshAfterStar() {
    ctx_.shell.blockers().hitBlockersOff("clickFaveTile");
    if (auto page = content()) {
        const auto rows = ctx_.db.callDB(Db::User, "favoriteTiles", "id",
                                         {"WHERE tilePaintbrush = ?", {Value(ctx_.brush())}});
        page->child("fU2")->child("fave_btn")->gotoAndStop(rows.empty() ? 1 : 2);
    }
    // The tile may have just joined or left the favourites, so a list filtered by them is built
    // again.
    if (ctx_.palette.currentTileFilter.contains(kFavoriteFilter))
        ctx_.palette.getTileList(ctx_.palette.currentTileFilter);
}

}  // namespace vellane::tiles
