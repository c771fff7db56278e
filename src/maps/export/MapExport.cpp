/*
 * Turns a stored map into a PNG or JPEG file through a chain of short steps scheduled on the stage
 * clock, so that the event loop runs between them. Rows are read and sorted into layers, the
 * bounds are fixed, and background squares and tile art are placed in a clip tree. Once the
 * pictures have arrived the tree is drawn into an image, encoded on another thread and saved. One
 * Run carries the state from step to step, and a step resumed for a Run that is no longer run_
 * stops. Success, failure and cancelling all end in finish.
 */
#include "maps/export/MapExport.h"

#include "platform/stage/Clip.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Clock.h"
#include "platform/stage/Render.h"
#include "platform/stage/SpriteCache.h"
#include "platform/stage/TextField.h"
#include "shell/Shell.h"
#include "storage/Database.h"
#include "storage/Text.h"
#include "tiles/rules/SceneChange.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <future>

namespace vellane::maps {

using stage::Clip;
using stage::ClipPtr;
using storage::Db;

namespace {

// Gives the saving message time to appear before the first band is drawn.
constexpr double kSavingPauseMs = 100;
// Pixel rows drawn between two looks at the clock; a larger band means fewer passes over the clip
// tree but longer slices.
constexpr int kBandRows = 256;
const QColor kFrameColour(0x5E, 0x24, 0x0C);

// Rows that are not tiles nor walls: a side whose border band holds only
// these loses its outermost squares.
const char* const kTerrain =
    "'dirtareadark', 'parchpartdark', 'water', 'trees', 'iceflow', 'dirtarea', 'dirtpath', 'lava', "
    "'carttrail', 'chasm', 'autumnal-trees'";

// The column names must match the list that readRows selects. A negative whichTile is raised to 0.
ExportRow rowOf(const storage::Row& r) {
    return {.id = r["id"].toInt(),
            .x = static_cast<int>(r["XX"].toInt()),
            .y = static_cast<int>(r["YY"].toInt()),
            .tileName = r["tileName"].toText(),
            .zOrder = r["zOrder"].toInt(),
            .blob = static_cast<int>(r["blob"].toInt()),
            .rotation = static_cast<int>(r["rotationInt"].toInt()),
            .whichTile = static_cast<int>(std::max<qint64>(0, r["whichTile"].toInt())),
            .tType = r["tType"].toText(),
            .mapObjectType = r["mapObjectType"].toText()};
}

// A class that the library lacks gives an empty clip, so the export goes on without that piece of
// art.
ClipPtr makeOrPlain(const std::string& className) {
    auto& library = stage::ClipLibrary::shared();
    return library.has(className) ? library.create(className) : Clip::make();
}

}  // namespace

QString failedDownloadMsg(const QString& mapName) {
    return QStringLiteral(
               "Your map - %1 - has failed to download. Check your permission setting for the Vellane "
               "and try again.")
        .arg(mapName);
}

QString downloadedMsg(const QString& mapName) {
    return mapName + QStringLiteral(" has been downloaded successfully.");
}

// The state of one export. Waiting steps share its ownership, so it outlives the reset of run_ in
// finish until the last of them has gone.
struct MapExport::Run {
    MapExportRequest request;
    std::vector<ExportRow> rows;  // as they are read, until the drawing entries are made
    ExportLayers layers;
    PictureBounds bounds;
    QSize pixels;
    QImage square;
    ClipPtr picture, squares, frame, area, edge, object;
    std::unique_ptr<tiles::TileClips> clips;
    // These point into the vectors of `layers`, which must not grow, shrink or be sorted again
    // once prepare has filled this list.
    std::vector<std::pair<tiles::Layer, const ExportEntry*>> entries;
    std::size_t requested = 0;
    // Held by shared pointer because the art callbacks keep it too: a picture that comes after the
    // run has ended still finds a live counter.
    std::shared_ptr<std::size_t> arrived = std::make_shared<std::size_t>(0);
    QImage image;  // the picture as it is drawn, band by band
    int drawnRows = 0;
    std::unique_ptr<stage::SpriteCache> sprites;
    // A future from std::async waits in its destructor, so dropping a run in the middle of
    // encoding blocks until the encoder is done.
    std::future<QByteArray> encoded;

    // The centre of a map square, measured from the picture's upper-left corner in map units. The
    // outermost square centre lies at 50; with left at -200, x = 0 lands at 250.
    QPointF at(int x, int y) const { return {double(x - bounds.left + 50), double(y - bounds.top + 50)}; }
    int squareCount() const { return bounds.columns() * bounds.rows(); }
};

MapExport::MapExport(MapExportContext context) : ctx_(std::move(context)) {}

MapExport::~MapExport() {
    *alive_ = false;
}

// The loops ask this after a batch, not before, so each step makes some progress even when a
// single batch takes longer than the slice.
bool MapExport::sliceSpent(double began) const {
    return stage::Clock::current().now() - began >= sliceMs;
}

void MapExport::later(double ms, std::function<void()> step) {
    // The steps capture `this`, so the clock gets only a weak pointer to alive_ beside them: once
    // alive_ has gone, a step that comes due is skipped.
    stage::Clock::current().schedule(ms, [alive = std::weak_ptr<bool>(alive_), step = std::move(step)] {
        if (alive.lock()) step();
    });
}

// Raised again, without text, if something closed it.
void MapExport::raiseLoading() {
    auto& loading = ctx_.shell.loading();
    if (!loading.loadingIsOn()) loading.loadingOn({.where = "getDownloadableData", .loadingBarOn = true});
}

void MapExport::finish(const QString& message) {
    // Dropped before anyone is told, so that a listener of `ended` can start the next export at
    // once. The step that called here still holds its own shared pointer, so the Run is not
    // destroyed under it.
    run_.reset();
    awaitingRows_ = false;
    auto& shell = ctx_.shell;
    shell.loading().loadingOff("getDownloadableData");
    if (!message.isEmpty())
        shell.dialog("BB", shell.context().words(message), {.btnTxt = ""},
                     [&shell] { shell.overlay().clickCancelOverlay(); });
    // Listeners hear of every ending, with an empty message when the user cancelled and no dialog
    // was shown.
    ended.notify(message);
}

void MapExport::getDownloadableData(const MapExportRequest& request) {
    if (run_) return;  // one export at a time
    auto run = std::make_shared<Run>();
    run->request = request;
    run_ = run;
    // The first slice runs inside this call. A small map without tiles can therefore reach finish,
    // and notify `ended`, before the caller gets control back.
    readRows(run);
}

// The map's rows, a page at a time, as many pages as fit in a slice.
void MapExport::readRows(const std::shared_ptr<Run>& run) {
    if (run != run_) return;
    constexpr long long kPage = 2000;
    const double began = stage::Clock::current().now();
    bool more = true;
    do {
        // The offset is the number of rows already held, which is also how the next slice knows
        // where to go on. Descending zOrder is what drawingEntries relies on to keep the highest
        // of doubled tiles.
        const auto page = ctx_.db.callDB(
            Db::User, "mapData",
            "id, XX, YY, tileName, zOrder, blob, rotationInt, whichTile, tType, mapObjectType",
            {"WHERE mapId = ? ORDER BY zOrder DESC LIMIT ? OFFSET ?",
             {static_cast<long long>(run->request.mapId), kPage, static_cast<long long>(run->rows.size())}});
        for (const auto& r : page) run->rows.push_back(rowOf(r));
        // A full page may have more behind it: 4500 rows come as 2000, 2000 and 500, while 4000
        // need a third, empty page to end the loop.
        more = static_cast<long long>(page.size()) == kPage;
    } while (more && !sliceSpent(began));
    if (more) return later(pauseMs, [this, run] { readRows(run); });
    auto layers = drawingEntries(run->rows);
    run->rows = {};
    if (!layers) return finish(kBlankMapMsg);
    run->layers = std::move(*layers);
    later(pauseMs, [this, run] { prepare(run); });
}

// The picture's bounds, its layers and its drawing entries.
void MapExport::prepare(const std::shared_ptr<Run>& run) {
    if (run != run_) return;
    const MapExportRequest& request = run->request;
    readExtent(*run);
    // Too large to draw: said before any picture memory is taken.
    if (!fitsInOneImage(run->bounds)) return finish(failedDownloadMsg(request.mapName));
    run->pixels = QSize(run->bounds.columns() * kSquarePixels, run->bounds.rows() * kSquarePixels);

    run->picture = Clip::make("mapDownload");
    // The order of this list is the order of drawing, from the squares at the bottom to the object
    // tiles on top. The title block goes above them in drawAndSave.
    for (auto* layer : {&run->squares, &run->frame, &run->area, &run->edge, &run->object}) {
        *layer = Clip::make();
        run->picture->addChild(*layer);
    }
    const tiles::ArtLoader art = ctx_.art;
    auto arrived = run->arrived;
    // The first function names the parent clip for a layer, the second loads a picture and counts
    // it. The first holds a plain pointer to the Run, since the Run owns the clips and a shared
    // pointer back would keep both alive for ever.
    run->clips = std::make_unique<tiles::TileClips>(
        [run = run.get()](tiles::Layer layer, tiles::MapPoint) {
            return layer == tiles::Layer::Area   ? run->area
                   : layer == tiles::Layer::Edge ? run->edge
                                                 : run->object;
        },
        [art, arrived](const QString& file, std::function<void(const QImage&)> place) {
            // With no loader nothing is ever counted, so a map with tiles ends in waitForArt with
            // the failure message.
            if (!art) return;
            art(file, [place = std::move(place), arrived](const QImage& picture) {
                // A picture that failed to load is not counted either, which keeps the run from
                // being saved with a gap in it.
                if (picture.isNull()) return;
                ++*arrived;
                place(picture);
            });
        });
    // Area, edge, then object: the position in this list becomes the tile's zOrder in requestArt.
    for (const auto& e : run->layers.area) run->entries.emplace_back(tiles::Layer::Area, &e);
    for (const auto& e : run->layers.edge) run->entries.emplace_back(tiles::Layer::Edge, &e);
    for (const auto& e : run->layers.object) run->entries.emplace_back(tiles::Layer::Object, &e);
    later(pauseMs, [this, run] { placeSquares(run, 0); });
}

// The extent of the map's rows and the border flags, by one run of
// statements; the map id is bound, never written into them.
void MapExport::readExtent(Run& run) {
    // The temporary tables last as long as the connection, so they are dropped first or a second
    // export could not create them. _borderTiles keeps the non-terrain rows in a band 150 units
    // deep at the left, right and top and 250 at the bottom. With minX = 0, a wall at x = 100 sets
    // onMinX and one at 200 does not.
    const QString text =
        QStringLiteral(
            "DROP TABLE IF EXISTS temp._minMax;"
            "CREATE TEMP TABLE _minMax AS SELECT min(XX) AS minX, max(XX) AS maxX, min(YY) AS minY, "
            "max(YY) AS maxY FROM mapData WHERE mapId = ?;"
            "DROP TABLE IF EXISTS temp._borderTiles;"
            "CREATE TEMP TABLE _borderTiles AS SELECT d.XX AS XX, d.YY AS YY FROM mapData d, _minMax m "
            "WHERE d.mapId = ? AND d.tileName NOT IN (%1) AND NOT (d.XX > m.minX + 150 AND "
            "d.XX < m.maxX - 150 AND d.YY > m.minY + 150 AND d.YY < m.maxY - 250);"
            "SELECT m.minX AS minX, m.maxX AS maxX, m.minY AS minY, m.maxY AS maxY, "
            "EXISTS (SELECT 1 FROM _borderTiles b WHERE b.XX <= m.minX + 150) AS onMinX, "
            "EXISTS (SELECT 1 FROM _borderTiles b WHERE b.XX >= m.maxX - 150) AS onMaxX, "
            "EXISTS (SELECT 1 FROM _borderTiles b WHERE b.YY <= m.minY + 150) AS onMinY, "
            "EXISTS (SELECT 1 FROM _borderTiles b WHERE b.YY >= m.maxY - 250) AS onMaxY "
            "FROM _minMax m;")
            .arg(QLatin1String(kTerrain));
    const auto id = static_cast<long long>(run.request.mapId);
    // The id is given twice, once for each placeholder in the text.
    const auto rows = ctx_.db.queryDB(Db::User, text, {id, id});
    // If the query gives no row the extent stays all zero, and pictureBounds makes the smallest
    // picture of it: 7 columns by 6 rows.
    MapExtent e;
    if (rows && !rows->empty()) {
        const auto& r = rows->front();
        e = {.minX = static_cast<int>(r["minX"].toInt()),
             .maxX = static_cast<int>(r["maxX"].toInt()),
             .minY = static_cast<int>(r["minY"].toInt()),
             .maxY = static_cast<int>(r["maxY"].toInt()),
             .onMinX = r["onMinX"].toInt() != 0,
             .onMaxX = r["onMaxX"].toInt() != 0,
             .onMinY = r["onMinY"].toInt() != 0,
             .onMaxY = r["onMaxY"].toInt() != 0};
    }
    run.bounds = pictureBounds(e);
}

// Lays the background from square number `from` on, runLength squares between looks at the clock,
// and schedules itself with the next number until all are placed. The last slice then adds the
// frame and moves on to the art.
void MapExport::placeSquares(const std::shared_ptr<Run>& run, int from) {
    if (run != run_) return;
    raiseLoading();
    const auto& o = run->request.options;
    const std::string cls =
        "ParchPart_" + std::to_string(run->request.background) + (o.dlMapNoGrid ? "_nogrid" : "");
    // Every square is the same picture: the library's square, drawn once.
    if (run->square.isNull()) {
        auto square = makeOrPlain(cls);
        // The clip's origin is moved to the middle of the 100 by 100 image, as a square is placed
        // by its centre.
        run->square =
            stage::drawToImage(*square, QSize(100, 100), {.matrix = QTransform::fromTranslate(50, 50)});
    }
    const int columns = run->bounds.columns(), total = run->squareCount();
    const double began = stage::Clock::current().now();
    int to = from;
    do {
        const int end = std::min(total, to + runLength);
        // An invisible background still sets the picture's size and frame, but draws nothing.
        for (int i = o.dlMapTransparentBG ? end : to; i < end; ++i) {
            // Squares are numbered row by row: with 12 columns, number 25 is column 1 of row 2, so
            // 100 right of and 200 below the first.
            const int x = run->bounds.left + (i % columns) * 100, y = run->bounds.top + (i / columns) * 100;
            const QPointF at = run->at(x, y);
            run->squares->graphics().image(run->square, QRectF(at.x() - 50, at.y() - 50, 100, 100));
        }
        to = end;
    } while (to < total && !sliceSpent(began));
    if (ctx_.progress) ctx_.progress(double(to) / total);
    if (to < total) return later(pauseMs, [this, run, to] { placeSquares(run, to); });

    // The frame: above the squares, below the art; its lower-left corner open for the title block.
    const double w = run->pixels.width(), h = run->pixels.height();
    auto& g = run->frame->graphics();
    // These rectangles are in pixels of the finished picture. The left line ends 114 pixels above
    // the lower edge and the bottom line begins 215 pixels from the left, which leaves the open
    // corner.
    const auto line = [&g](QRectF r) { g.rect(r, stage::Fill::solid(kFrameColour)); };
    line({36, 35, w - 72, 2});
    line({w - 37, 36, 2, h - 81 - 36});
    line({35, 36, 2, h - 114 - 36});
    line({215, h - 82, w - 36 - 215, 2});
    run->frame->setScale(1 / kExportScale);
    if (ctx_.progress) ctx_.progress(0);
    requestArt(run, 0);
}

// Hands the entries to the tile clips in batches, which also asks for their pictures. Pictures may
// arrive while later batches are still being handed over; they are compared with the number
// requested only in waitForArt, after the last batch.
void MapExport::requestArt(const std::shared_ptr<Run>& run, std::size_t from) {
    if (run != run_) return;
    raiseLoading();
    const double began = stage::Clock::current().now();
    std::size_t to = from;
    do {
        const std::size_t end = std::min(run->entries.size(), to + static_cast<std::size_t>(runLength));
        std::vector<tiles::SceneChange> drawn;
        for (std::size_t i = to; i < end; ++i) {
            const auto& [layer, e] = run->entries[i];
            const QPointF at = run->at(e->x, e->y);
            // The place in the sorted list stands in for the stored zOrder, so tiles that share
            // one there still get distinct, rising values in the order of drawingEntries.
            drawn.emplace_back(tiles::TileDrawn{.layer = layer,
                                                .at = {static_cast<int>(at.x()), static_cast<int>(at.y())},
                                                .name = e->tileName,
                                                .zOrder = static_cast<qint64>(i + 1),
                                                .art = e->art,
                                                .variant = e->whichTile,
                                                .rotation = e->rotation,
                                                .isNew = true});
        }
        run->requested = to = end;
        run->clips->apply(std::move(drawn));
    } while (to < run->entries.size() && !sliceSpent(began));
    if (ctx_.progress) ctx_.progress(double(*run->arrived) / run->entries.size());
    if (to < run->entries.size()) return later(pauseMs, [this, run, to] { requestArt(run, to); });
    waitForArt(run, 0, *run->arrived);
}

// Polls until as many pictures have arrived as entries were requested. `idle` counts the polls in
// a row without a new picture and `seen` is the count at the poll before; one arrival sets `idle`
// back to 0, so a slow load goes on as long as something keeps coming. The first call passes the
// current count as `seen`, so it already counts as idle if pictures are missing.
void MapExport::waitForArt(const std::shared_ptr<Run>& run, int idle, std::size_t seen) {
    if (run != run_) return;
    const std::size_t now = *run->arrived;
    // The lower limit of 1 avoids dividing by zero when there are no entries.
    if (ctx_.progress) ctx_.progress(double(now) / std::max<std::size_t>(1, run->entries.size()));
    if (now >= run->requested) return drawAndSave(run);
    idle = now == seen ? idle + 1 : 0;
    // Pictures that never come: no partial picture is written.
    if (idle >= maxIdlePolls) return finish(kCompileFailedMsg);
    later(pauseMs, [this, run, idle, now] { waitForArt(run, idle, now); });
}

void MapExport::drawAndSave(const std::shared_ptr<Run>& run) {
    // The title block over everything, at the picture's lower-left corner.
    auto title = makeOrPlain("MapDownloadLogo");
    // When the title is a plain clip, or lacks the field, the text is left out and the export goes
    // on.
    const auto write = [this, &title](const char* name, const QString& text) {
        auto field = std::dynamic_pointer_cast<stage::TextField>(title->find(name));
        if (field) ctx_.shell.context().formatTxt(field, &text);
    };
    write("mapName", storage::unDBizeText(run->request.mapName));
    write("mapCreator", makerLine(run->request.currentUser, storage::unDBizeText(run->request.userName)));
    // Leaves 40 pixels at the right: in a picture 840 wide, an address 200 wide starts at 600 and
    // ends at 800.
    if (auto url = title->find("fwsUrl")) url->setX(run->pixels.width() - (url->width() + 40));
    title->setScale(1 / kExportScale);
    // The position is in map units, hence the division: a height of 840 pixels gives 1200, which
    // the drawing scale turns back into 840. The title's origin thus sits on the lower edge.
    title->setPosition(0, run->pixels.height() / kExportScale);
    run->picture->addChild(title);

    auto& loading = ctx_.shell.loading();
    // Unlike raiseLoading, this does not bring back an overlay that was closed; the message and
    // its pause are then both skipped.
    const bool showing = loading.loadingIsOn();
    if (showing) loading.loadingOn({.where = "getDownloadableData", .msg = kSavingMsg, .loadingBarOn = true});
    later(showing ? kSavingPauseMs : 0, [this, run] { drawPicture(run); });
}

// The picture is drawn in bands of rows, a slice of time at a time, so
// that the window keeps drawing meanwhile.
void MapExport::drawPicture(const std::shared_ptr<Run>& run) {
    if (run != run_) return;
    const bool png = run->request.options.dlMapTransparentBG;
    if (run->image.isNull()) {
        // A JPEG has no transparency: drawn straight onto an opaque picture, with no copy to convert.
        run->image = QImage(run->pixels, png ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // QImage is null when its memory cannot be allocated, so a picture within the limits can
        // still fail here.
        if (run->image.isNull()) return finish(failedDownloadMsg(run->request.mapName));
        run->sprites = std::make_unique<stage::SpriteCache>(64u << 20);
    }
    const double began = stage::Clock::current().now();
    const int height = run->image.height();
    do {
        // The last band takes what is left: a height of 840 is drawn as 256, 256, 256 and 72 rows.
        const int rows = std::min(kBandRows, height - run->drawnRows);
        // This image is a window on the memory of run->image, not a copy, so what is drawn into it
        // lands in the picture. It needs the full picture's bytesPerLine and must not outlive it.
        QImage band(run->image.scanLine(run->drawnRows), run->image.width(), rows, run->image.bytesPerLine(),
                    run->image.format());
        band.fill(png ? QColor(Qt::transparent) : QColor(Qt::white));  // a band at a time, as it is drawn
        // Scaled first, then moved up by the rows already drawn: in the second band, map y = 400
        // becomes pixel 280 and then row 24 of the band.
        const QTransform matrix =
            QTransform::fromScale(kExportScale, kExportScale) * QTransform::fromTranslate(0, -run->drawnRows);
        stage::drawInto(band, *run->picture, {.matrix = matrix}, *run->sprites);
        run->drawnRows += rows;
    } while (run->drawnRows < height && !sliceSpent(began));
    if (run->drawnRows < height) return later(pauseMs, [this, run] { drawPicture(run); });
    // Encoding needs only the finished image, so the clips and the sprite cache are released
    // before it starts.
    run->picture.reset();
    run->clips.reset();
    run->sprites.reset();
    // Encoding is one long step: it runs beside the event loop.
    run->encoded =
        std::async(std::launch::async, [image = std::move(run->image), png]() mutable -> QByteArray {
            // This runs on another thread. The image was moved in and `png` copied, so nothing
            // here touches the Run or the clips, and no lock is needed.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, png ? "png" : "jpeg");
            writer.setQuality(png ? 90 : 85);  // PNG: the fast compression level
            const bool written = writer.write(image);
            image = QImage();  // the picture's memory is given back here, not on the event loop
            // Empty bytes stand for a failed encoding; save turns them into the failure message.
            return written ? bytes : QByteArray();
        });
    awaitEncoding(run);
}

void MapExport::awaitEncoding(const std::shared_ptr<Run>& run) {
    if (run != run_) return;
    // A wait of zero only asks whether the encoder is done, so the event loop is not held up.
    if (run->encoded.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return later(pauseMs, [this, run] { awaitEncoding(run); });
    // The result can be taken from the future only once; save always ends the run, so this step
    // does not come back for it.
    save(*run, run->encoded.get());
}

// Picks the path, writes the encoded picture and ends the run, whatever the outcome. Without a
// save dialog in the context, the proposed path is used as it is.
void MapExport::save(Run& run, const QByteArray& bytes) {
    if (bytes.isEmpty()) return finish(failedDownloadMsg(run.request.mapName));
    const bool png = run.request.options.dlMapTransparentBG;
    const QString extension = png ? QStringLiteral(".png") : QStringLiteral(".jpg");
    const QString name = plainFileName(storage::unDBizeText(run.request.mapName));
    const QString folder = QDir(ctx_.documentsDir).filePath(QStringLiteral("Vellane Maps"));
    // Made before the proposal, so that the folder exists when the dialog opens on it. If it
    // cannot be made, opening a file in it fails below and is reported there.
    QDir().mkpath(folder);
    const QString proposed =
        proposedFile(folder, name, extension, [](const QString& path) { return QFileInfo::exists(path); });
    const QString chosen =
        ctx_.saveDialog ? ctx_.saveDialog(QStringLiteral("Save Your Map"), proposed) : proposed;
    if (chosen.isEmpty()) return finish({});  // cancelled: the overlay closes, nothing more
    const QString path = withExtension(chosen, extension);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves a file already at this path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return finish(failedDownloadMsg(run.request.mapName));
    const QString mapName = storage::unDBizeText(run.request.mapName);
    if (ctx_.openFolder) ctx_.openFolder(QFileInfo(path).absolutePath());
    finish(downloadedMsg(mapName));
}

}  // namespace vellane::maps
