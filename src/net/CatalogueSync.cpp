/*
 * Brings the stored tile and token icon lists in line with the service's lists, fills the
 * catalogue in memory, then preloads icons and hands over. The steps form a chain in which each
 * starts the next: version check, tiles, overview marks, icons, preload. One Run, shared by the
 * callbacks, carries the lists, the position and the flags of a pass. A list with an incomplete
 * entry leaves the stored rows alone and the chain goes on, while a version status of 208 ends it.
 * Callbacks that come after this object is gone find their QPointer null and do nothing.
 */
#include "net/CatalogueSync.h"

#include "net/CacheNames.h"
#include "storage/Text.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace vellane::net {

using storage::Db;
using storage::Rows;
using storage::TileEntry;
using storage::TokenIconEntry;
using storage::Value;

namespace {

// std::int64_t is long on some platforms and long long on others; the cast gives Value the same
// type on both.
Value n(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// The art codes of area and edge tiles.
const QStringList kBlobb{"0000",  "0001",  "0011",     "0101",     "0111",       "1111",
                         "0001D", "0011D", "0111door", "0101door", "0111window", "0101window"};
const QStringList kEdgee{"0111", "0111door", "0111window"};

// A name can come by again when the lists are populated a second time, so it is looked for first.
void addOnce(QStringList& list, const QString& name) {
    if (!list.contains(name)) list << name;
}

// Every element must be a complete entry; anything else is an error answer.
template <typename Entry>
std::optional<std::vector<Entry>> entriesOf(const std::vector<QJsonValue>& answer) {
    if (!holdsRecords(answer)) return std::nullopt;
    std::vector<Entry> entries;
    for (const QJsonValue& v : answer) {
        auto entry = Entry::fromJson(v);
        // One bad entry rejects the whole list. If it were merely left out of the icon list,
        // withdrawIcons would take that icon for a withdrawn one and delete it.
        if (!entry) return std::nullopt;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

// Pairs columns and values by position; there must be at least as many values as columns, since
// the index is not checked.
std::vector<storage::Assignment> assignments(const QStringList& columns, const std::vector<Value>& values) {
    std::vector<storage::Assignment> set;
    for (qsizetype i = 0; i < columns.size(); ++i)
        set.push_back({columns[i], values[static_cast<std::size_t>(i)]});
    return set;
}

}  // namespace

// The state of one pass through the chain. It is shared because the tile and icon loops return to
// the event loop between stretches and pick up from it.
struct CatalogueSync::Run {
    std::vector<TileEntry> tiles;
    std::vector<TokenIconEntry> icons;
    // The next entry to handle, used first for the tiles and then, set back to 0, for the icons.
    std::size_t index = 0;
    // Found once before the first tile is handled and kept for the pass, so every tile takes the
    // same path.
    bool tableWasEmpty = false;
    // The ids handled so far, gathered over all stretches; once the list is through, stored icons
    // not among them are withdrawn.
    std::vector<std::int64_t> iconIds;
    bool handedOver = false;
};

CatalogueSync::CatalogueSync(storage::Database& db, CatalogueHooks hooks, QObject* parent)
    : QObject(parent), db_(db), hooks_(std::move(hooks)) {}

CatalogueSync::~CatalogueSync() = default;

// Lists every image file a tile can have: one for each art code and variant, plus the plain one. A
// type 1 tile with rNumber 2 gives 12 codes times 2 plus 1, so 25 names; type 0 gives 3 times 2
// plus 1, so 7. An rNumber of 0 leaves only the plain image.
QStringList CatalogueSync::tileImages(const TileEntry& e) {
    const QString stem = "tilesets/" + e.name.toLower();
    QStringList names;
    for (std::int64_t v = 1; v <= e.rNumber; ++v) {
        const QString variant = QString::number(v);
        if (e.type == 0)
            for (const char* code : {"x", "xdoor", "xwindow"})
                names << stem + '_' + code + '_' + variant + ".png";
        else
            for (const QString& code : e.type == 1 ? kBlobb : kEdgee)
                names << stem + '_' + code.toLower() + '_' + variant + ".png";
    }
    names << stem + ".png";
    return names;
}

// An icon has the same file name in each of the five folders. The case is left as it is, because
// cacheName lowers it before a path is made.
QStringList CatalogueSync::iconImages(const QString& fileName) {
    QStringList names;
    for (const char* folder : {"bbicons", "x1icons", "x2icons", "x3icons", "x4icons"})
        names << QStringLiteral("%1/%2").arg(folder, fileName);
    return names;
}

void CatalogueSync::populateTileLists() {
    setUpTileTable();
    // Each call gets a new Run, so a second pass starts at the first entry with no ids gathered.
    checkVersion(std::make_shared<Run>());
}

void CatalogueSync::setUpTileTable() {
    db_.createTableDB(Db::App, storage::schema::tileListTable());
    for (const storage::ColumnDef& c : storage::schema::tileListAddedColumns()) {
        // Splits a column type at its default, because alterDB takes the two apart. "INTEGER
        // DEFAULT 1" gives the type "INTEGER" and the value 1; the 9 is the length of " DEFAULT "
        // with both spaces. The default must be a whole number, since toInt gives 0 for other
        // text.
        const auto at = c.type.indexOf(" DEFAULT ");
        const QString type = at < 0 ? c.type : c.type.left(at);
        std::optional<int> value;
        if (at >= 0) value = c.type.mid(at + 9).toInt();
        db_.alterDB(Db::App, "tileList", c.name, type, value);
    }
}

void CatalogueSync::checkVersion(const std::shared_ptr<Run>& run) {
    const QPointer<CatalogueSync> self(this);
    // Shared by the success and the failure callback, so the chain is started at most once for a
    // check.
    auto handled = std::make_shared<bool>(false);
    auto handle = [self, run, handled](int status) {
        if (!self || *handled) return;
        *handled = true;
        // Every other status goes on to the tiles, that of a failed request included, so the start
        // does not depend on this check.
        if (status != 208) return self->fetchTiles(run);
        self->catalogue_.outdatedBuild = true;
        // Called at once without a download address, and a second time if the request below brings
        // one. On this path no list is fetched and handOver is not reached.
        core::callHook(self->hooks_.buildOutdated, QString());
        self->hooks_.send(
            {.method = Method::Get,
             .page = RestPath("verCheck"),
             .success =
                 [self](const RestReply& reply) {
                     const auto list = parseJSON(reply);
                     // toObject gives an empty object for any other kind of value, so an odd
                     // answer fails the isString test and the first notice stands.
                     if (self && !list.empty() && list.front().toObject()["url"].isString()) {
                         self->catalogue_.downloadNewAppURL = list.front().toObject()["url"].toString();
                         core::callHook(self->hooks_.buildOutdated, self->catalogue_.downloadNewAppURL);
                     }
                 },
             .loadingOverlay = false,
             .turnLoadingOff = false,
             .tag = "verCheck",
             .query = "os=" + self->hooks_.deviceOS});
        // Does not wait for the download address.
        core::callHook(self->hooks_.startAppAnimation);
    };
    hooks_.send({.method = Method::Post,
                 .page = RestPath("verCheck"),
                 .success =
                     [this, handle](const RestReply& r) {
                         // The handling runs from the event loop after the reply callback has
                         // returned. The status is copied because the reply is only a reference,
                         // and the timer is dropped if this object goes first.
                         QTimer::singleShot(0, this, [handle, status = r.status] { handle(status); });
                     },
                 .body = QJsonObject{{"versionNumber", hooks_.versionNumber}, {"os", hooks_.deviceOS}},
                 .fail =
                     [this, handle](const RestFailure& f) {
                         QTimer::singleShot(0, this, [handle, status = f.status] { handle(status); });
                     },
                 .loadingOverlay = false,
                 .turnLoadingOff = false,
                 .tag = "verCheck"});
}

// --- tiles -------------------------------------------------------------------

void CatalogueSync::fetchTiles(const std::shared_ptr<Run>& run) {
    const QPointer<CatalogueSync> self(this);
    hooks_.send({.method = Method::Get,
                 .page = RestPath("tiles/all"),
                 .success = answerOnce(this,
                                       [self, run](const std::vector<QJsonValue>& answer) {
                                           if (!self) return;
                                           const auto tiles = entriesOf<TileEntry>(answer);
                                           if (!tiles)
                                               return self->getTileColours(run);  // keep what is stored
                                           run->tiles = *tiles;
                                           const Rows count =
                                               self->db_.callDB(Db::App, "tileList", "count(*) [n]");
                                           // Has to be settled before tileStep writes its first
                                           // row, after which the count would no longer tell. A
                                           // query without a row counts as an empty table.
                                           run->tableWasEmpty =
                                               count.empty() || count.front()["n"].toInt() == 0;
                                           self->tileStep(run);
                                       }),
                 .tag = "tiles/all"});
}

// Handles tiles from the run's position on, in one transaction for each stretch. It calls itself
// again through a timer until the list is through, then starts the overview marks.
void CatalogueSync::tileStep(const std::shared_ptr<Run>& run) {
    auto transaction = db_.transaction(Db::App);
    while (run->index < run->tiles.size()) {
        handleTile(run, run->tiles[run->index]);
        ++run->index;
        // The position has already moved on, so the third of 12 tiles reports 0.25 and the last
        // one reports 1.
        core::callHook(hooks_.introProgress,
                       static_cast<double>(run->index) / static_cast<double>(run->tiles.size()));
        // An empty table is filled in one go: its rows are gathered with batchDB and written once
        // after the loop, so no pause falls between the two. The last test keeps a list that ends
        // exactly on a pause from queueing a further call.
        if (!run->tableWasEmpty && run->index % kPauseEvery == 0 && run->index < run->tiles.size()) {
            // Let input, timers and the intro run during a long list.
            const QPointer<CatalogueSync> self(this);
            // Committed before control goes back to the event loop, so whatever runs in between
            // does not fall into this transaction. The next stretch opens its own.
            transaction.commit();
            QTimer::singleShot(0, this, [self, run] {
                if (self) self->tileStep(run);
            });
            return;
        }
    }
    // The gathered rows are written before the commit, so they belong to this transaction.
    if (run->tableWasEmpty) db_.batchDBWrite(Db::App, 0, "tileList");
    transaction.commit();
    getTileColours(run);
}

// Puts a tile into the catalogue in every case, then changes its row only as far as needed. A new
// id is inserted, another version rewrites all columns and drops the cached images, and a changed
// order or set alone leaves the abilities and the images as they are.
void CatalogueSync::handleTile(const std::shared_ptr<Run>& run, const TileEntry& e) {
    catalogue_.tiles[e.name] = e;
    catalogue_.tileDict[e.name] = e.blobZ;
    if (e.diagonal) addOnce(catalogue_.hasDiagonal, e.name);
    if (e.hasDoor) addOnce(catalogue_.hasDoor, e.name);
    if (e.hasWindow) addOnce(catalogue_.hasWindow, e.name);

    if (run->tableWasEmpty) {
        db_.batchDB(TileEntry::columns(), e.values());
        return;
    }
    const storage::Filter byId{"WHERE id = ?", {n(e.id)}};
    // The column name set is quoted because SET is an SQL keyword.
    const Rows stored =
        db_.callDB(Db::App, "tileList", "ver, displayOrder, \"set\"", {"WHERE id = ? LIMIT 1", {n(e.id)}});
    if (stored.empty()) {
        db_.insertDB(Db::App, 0, "tileList", TileEntry::columns(), e.values());
    } else if (stored.front()["ver"].toText() != QString::number(e.version)) {
        db_.updateDB(Db::App, 0, "tileList", assignments(TileEntry::columns(), e.values()), byId);
        // Without this the images of the earlier version would stay in the cache under the same
        // names.
        deleteCached(hooks_.storageRoot, tileImages(e));
    } else if (stored.front()["displayOrder"].toText() != QString::number(e.displayOrder) ||
               stored.front()["set"].toText() != storage::dBizeText(e.set)) {
        db_.updateDB(Db::App, 0, "tileList",
                     assignments(TileEntry::columnsButAbilities(), e.valuesButAbilities()), byId);
    }
}

// --- overview marks ------------------------------------------------------------

void CatalogueSync::getTileColours(const std::shared_ptr<Run>& run) {
    // The marks are counted from the start again. They are kept in the catalogue only and not
    // written to the database, and a bad answer still leads on to the token icons.
    core::callHook(hooks_.introProgress, 0);
    const QPointer<CatalogueSync> self(this);
    hooks_.send({.method = Method::Get,
                 .page = RestPath("tiles/mega"),
                 .success = answerOnce(this,
                                       [self, run](const std::vector<QJsonValue>& answer) {
                                           if (!self) return;
                                           if (const auto marks =
                                                   entriesOf<storage::TileColourEntry>(answer)) {
                                               std::size_t handled = 0;
                                               for (const auto& m : *marks) {
                                                   // A deleted mark is passed over but still counted,
                                                   // so the progress reaches 1.
                                                   if (!m.deleted)
                                                       self->catalogue_.ovmTileDict[m.name] = {
                                                           m.color, m.alpha, m.shape, m.size, m.tileArt};
                                                   core::callHook(self->hooks_.introProgress,
                                                                  static_cast<double>(++handled) /
                                                                      static_cast<double>(marks->size()));
                                               }
                                           }
                                           self->populateTokenIconLists(run);
                                       }),
                 .tag = "tiles/mega"});
}

// --- token icons ---------------------------------------------------------------

void CatalogueSync::populateTokenIconLists(const std::shared_ptr<Run>& run) {
    // Created before the request, because initialTknPreload reads this table even when the answer
    // is unusable.
    db_.createTableDB(Db::App, storage::schema::tokenIconListTable());
    const QPointer<CatalogueSync> self(this);
    hooks_.send({.method = Method::Get,
                 .page = RestPath("tokens/all"),
                 .success = answerOnce(this,
                                       [self, run](const std::vector<QJsonValue>& answer) {
                                           if (!self) return;
                                           const auto icons = entriesOf<TokenIconEntry>(answer);
                                           if (!icons)
                                               return self->initialTknPreload(run);  // withdraw nothing
                                           run->icons = *icons;
                                           // The tile loop has left the position at the end of its
                                           // own list.
                                           run->index = 0;
                                           self->iconStep(run);
                                       }),
                 .tag = "tokens/all"});
}

void CatalogueSync::iconStep(const std::shared_ptr<Run>& run) {
    // One commit for each stretch: a commit of each row alone waits for the
    // disk hundreds of times on a first start.
    auto transaction = db_.transaction(Db::App);
    while (run->index < run->icons.size()) {
        const TokenIconEntry& e = run->icons[run->index];
        // Noted for every entry, changed or not; an unchanged icon missing here would be withdrawn
        // at the end.
        run->iconIds.push_back(e.id);
        const storage::Filter byId{"WHERE id = ?", {n(e.id)}};
        const Rows stored =
            db_.callDB(Db::App, "tokenIconList", "ver, displayOrder", {"WHERE id = ? LIMIT 1", {n(e.id)}});
        if (stored.empty()) {
            db_.insertDB(Db::App, 0, "tokenIconList", TokenIconEntry::columns(), e.values());
        } else if (stored.front()["ver"].toText() != QString::number(e.version)) {
            // Only a new version drops the images; a changed display order, handled below, keeps
            // them.
            deleteCached(hooks_.storageRoot, iconImages(e.fileName()));
            db_.updateDB(Db::App, 0, "tokenIconList", assignments(TokenIconEntry::columns(), e.values()),
                         byId);
        } else if (stored.front()["displayOrder"].toText() != QString::number(e.displayOrder)) {
            db_.updateDB(Db::App, 0, "tokenIconList", {{"displayOrder", n(e.displayOrder)}}, byId);
        }
        ++run->index;
        core::callHook(hooks_.introProgress,
                       static_cast<double>(run->index) / static_cast<double>(run->icons.size()));
        // Unlike the tiles, the icons have no batch for an empty table, so a first fill pauses
        // here too.
        if (run->index % kPauseEvery == 0 && run->index < run->icons.size()) {
            const QPointer<CatalogueSync> self(this);
            transaction.commit();
            QTimer::singleShot(1, this, [self, run] {
                if (self) self->iconStep(run);
            });
            return;
        }
    }
    // Only now does iconIds cover the whole answer. After an earlier stretch, the icons not yet
    // reached would look withdrawn.
    withdrawIcons(run);
    transaction.commit();
    initialTknPreload(run);
}

// Deletes each stored icon whose id the service no longer lists, together with its images. With 1,
// 2 and 3 stored and 1 and 3 in the answer, 2 goes. An empty iconIds would remove every row, so a
// complete answer has to come first.
void CatalogueSync::withdrawIcons(const std::shared_ptr<Run>& run) {
    for (const storage::Row& row : db_.callDB(Db::App, "tokenIconList", "id, name")) {
        const std::int64_t id = row["id"].toInt();
        if (std::find(run->iconIds.begin(), run->iconIds.end(), id) != run->iconIds.end()) continue;
        deleteCached(hooks_.storageRoot, iconImages(row["name"].toText()));
        db_.deleteFromDB(0, Db::App, "tokenIconList", {"WHERE id = ?", {n(id)}});
    }
}

// Counts the icons with a display order other than 0 and preloads those at both ends of the order.
// With 100 icons ordered 1 to 100 and a page of 20, the query takes orders above 80 and up to 40:
// the last page and the first two.
void CatalogueSync::initialTknPreload(const std::shared_ptr<Run>& run) {
    const Rows count = db_.callDB(Db::App, "tokenIconList", "count(*) [n]", {"WHERE displayOrder != 0", {}});
    catalogue_.tilMax = count.empty() ? 0 : static_cast<int>(count.front()["n"].toInt());
    catalogue_.bbIconsPageSize = core::callHook(hooks_.iconPageSize);
    const int page = catalogue_.bbIconsPageSize;

    QStringList names;
    if (catalogue_.tilMax != 0)
        for (const storage::Row& row :
             db_.callDB(Db::App, "tokenIconList", "name",
                        {"WHERE displayOrder > ? OR displayOrder <= ? ORDER BY displayOrder",
                         {catalogue_.tilMax - page, 2 * page}}))
            names << "bbicons/" + row["name"].toText();
    // Added in every case, so the preload list is not empty even when no icon is stored.
    names << QStringLiteral("x1icons/question-mark.png");

    const QPointer<CatalogueSync> self(this);
    core::callHook(hooks_.preload, names, [self, run] {
        // The preload may call back more than once; the flag lets handOver run a single time for
        // each pass.
        if (!self || run->handedOver) return;
        run->handedOver = true;
        core::callHook(self->hooks_.handOver);
    });
}

}  // namespace vellane::net
