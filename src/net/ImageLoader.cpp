/*
 * Serves each picture request from memory, then from the PNG cache on the device, then by HTTP,
 * and passes the result to the request's callbacks. A request enters at `loadImg` and runs through
 * `tryLoad`, `readCache` and `download`; a success ends in `placed`, while a failure goes through
 * `failTry`, which starts the chain again until the tries are used up. Alongside, `placed` counts
 * deliveries against `imgsToPreLoad`, and reaching that number finishes a set. The stall timer
 * finishes a set whose pictures stop arriving. The work continues from event loop callbacks, which
 * hold the loader through a `QPointer` because it may be gone by then.
 */
#include "net/ImageLoader.h"

#include "net/CacheNames.h"
#include "net/RestClient.h"
#include "platform/io/Scheduler.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtGui/QImageWriter>

namespace vellane::net {

void ImageLoaderHooks::listUnset(core::UnsetHooks& unset) const {
    VELLANE_NEED_HOOKS(unset, "ImageLoaderHooks", currentPage, placeholderPage, loadingIsOn);
}

// Splits from the right, so the tile part may itself contain underscores while the code may not.
// "tilesets/old_town_ab_2.png" has the stem "old_town_ab_2", with `last` 11 and `middle` 8, which
// gives tile "old_town", code "ab" and variant 2. An empty tile part or a variant that is not a
// number gives nothing.
std::optional<TileArtName> tileArtName(const QString& lowerName) {
    if (!lowerName.startsWith(QStringLiteral("tilesets/")) || !lowerName.endsWith(QStringLiteral(".png")))
        return std::nullopt;
    const QString stem = lowerName.mid(9, lowerName.size() - 13);
    const qsizetype last = stem.lastIndexOf('_');
    if (last <= 0) return std::nullopt;
    const qsizetype middle = stem.lastIndexOf('_', last - 1);
    if (middle <= 0) return std::nullopt;
    bool ok = false;
    const int variant = stem.mid(last + 1).toInt(&ok);
    if (!ok) return std::nullopt;
    return TileArtName{stem.left(middle), stem.mid(middle + 1, last - middle - 1), variant};
}

// Shared by the callbacks of every try, so the try count and the overlay timer outlive a single
// attempt.
struct ImageLoader::Request {
    ImageRequest ask;
    QString name;  // lower case
    int trycnt = 0;
    bool hasPlaceholder = false;
    io::Scheduler::Handle overlayDelay;
    bool ended = false;
};

ImageLoader::ImageLoader(ImageLoaderHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    stall_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, &ImageLoader::ilsDone);
}

ImageLoader::~ImageLoader() = default;

QByteArray ImageLoader::addressOf(const QString& lowerName) const {
    return hooks_.filesPath + '/' + escapePath(lowerName);
}

void ImageLoader::preload(const QStringList& names, const std::function<void()>& done) {
    auto once = std::make_shared<bool>(false);
    // Both the set's completion and the stall path can call this, and the stall path may do so
    // twice in a row; the shared flag lets `done` run only the first time.
    startupDone_ = [once, done] {
        if (*once) return;
        *once = true;
        done();
    };
    // Raised before any load starts: a picture already in memory is placed inside `loadImg`, and
    // would otherwise meet the count while the rest are still to be asked for.
    imgsToPreLoad += static_cast<unsigned>(names.size());
    for (const QString& name : names) loadImg({.fileName = name, .preloadFunction = startupDone_});
}

void ImageLoader::loadImg(ImageRequest ask) {
    auto r = std::make_shared<Request>();
    // Lowered once here, so that the memory key, the cache path and the address all agree.
    r->name = ask.fileName.toLower();
    r->ask = std::move(ask);
    ++active_;
    const bool hasDest = static_cast<bool>(r->ask.place);
    const QString page = core::callHook(hooks_.currentPage);
    if (page != page_) {
        page_ = page;
        ++pageTurns_;
        releaseUnshown();
    }
    askedOnTurn_.insert(r->name, pageTurns_);
    const bool placeholderPage = core::callHook(hooks_.placeholderPage);
    if (hasDest && placeholderPage && r->name.contains(QStringLiteral("tilesets/")) &&
        r->ask.addPlaceholder) {
        // A tile name without an underscore is taken for a thumbnail.
        r->ask.addPlaceholder(!r->name.contains('_'));
        r->hasPlaceholder = true;
    }
    if (!preloadLoading_ && hasDest && !placeholderPage) {
        const QPointer<ImageLoader> self(this);
        r->overlayDelay = io::applicationClock().after(std::chrono::milliseconds{overlayDelayMs}, [self] {
            // Checked again when the delay expires, since another request may have announced the
            // wait or the loading overlay may have come up meanwhile.
            if (!self || self->preloadLoading_ || core::callHook(self->hooks_.loadingIsOn)) return;
            self->waitBegan.notify();
            self->preloadLoading_ = true;
        });
    }
    tryLoad(r);
}

void ImageLoader::releaseUnshown() {
    // A picture on display shares its data with this cache; one held here
    // alone is shown by nothing.
    for (auto it = loadedImgs.begin(); it != loadedImgs.end();) {
        // A picture last asked for on turn 3 stays on turn 4 (3 < 3 is false) and may go on turn 5
        // (3 < 4).
        if (it.value().isDetached() && askedOnTurn_.value(it.key(), 0) < pageTurns_ - 1) {
            askedOnTurn_.remove(it.key());
            it = loadedImgs.erase(it);
        } else {
            ++it;
        }
    }
}

bool ImageLoader::atHand(const QString& fileName) const {
    const QString name = fileName.toLower();
    const auto hit = loadedImgs.constFind(name);
    if (hit != loadedImgs.constEnd() && !hit->isNull()) return true;
    const auto path = cachePath(hooks_.storageRoot, name);
    return path && QFile::exists(*path);
}

void ImageLoader::tryLoad(const std::shared_ptr<Request>& r) {
    // A picture asked for without a set to finish must not take the hand-over
    // from a set that still waits.
    if (r->ask.preloadFunction) preloadFunctionOuter_ = r->ask.preloadFunction;
    // Started only when idle, so new requests and retries do not postpone the stall; only a
    // placement restarts the period.
    if (!stall_.isActive()) stall_.start(stallMs);
    if (!cacheName(r->name)) {
        // Not a picture of ours: nothing is read, fetched or written.
        r->trycnt = kTries - 1;
        return failTry(r);
    }
    if (r->ask.blockHit) blockingTryBegan.notify();
    const auto hit = loadedImgs.constFind(r->name);
    // A memory hit is placed before `loadImg` returns, so callers must be ready for their
    // callbacks to run inside the call.
    if (hit != loadedImgs.constEnd() && !hit->isNull()) return placed(r, *hit);
    const QPointer<ImageLoader> self(this);
    QTimer::singleShot(0, this, [self, r] {
        if (self) self->readCache(r);
    });
}

void ImageLoader::readCache(const std::shared_ptr<Request>& r) {
    const auto path = cachePath(hooks_.storageRoot, r->name);
    QImage image;
    // A cache file that does not decode counts as absent; the download that follows replaces it.
    if (path && QFile::exists(*path) && image.load(*path, "PNG") && !image.isNull()) {
        loadedImgs.insert(r->name, image);
        return placed(r, image);
    }
    download(r);
}

void ImageLoader::download(const std::shared_ptr<Request>& r) {
    // Without a client only memory and the device cache can deliver.
    if (!hooks_.http) return failTry(r);
    const QPointer<ImageLoader> self(this);
    io::HttpEvents events;
    events.finished = [self, r](int status, const QByteArray& body) {
        if (!self) return;
        QImage image;
        // A success status is not enough: a body that does not decode as an image is a failed try.
        if (status >= 200 && status < 300 && image.loadFromData(body) && !image.isNull()) {
            self->loadedImgs.insert(r->name, image);
            // Placed before it is saved, so that showing the picture does not wait for the PNG
            // encoding.
            self->placed(r, image);
            self->savePNGLocal(r->name, image);
        } else {
            self->failTry(r);
        }
    };
    events.failed = [self, r](const io::HttpFailure&) {
        if (self) self->failTry(r);
    };
    hooks_.http->send({.method = io::HttpMethod::Get,
                       .url = addressOf(r->name),
                       .idleTimeout = std::chrono::milliseconds(idleTimeoutMs)},
                      std::move(events));
}

void ImageLoader::failTry(const std::shared_ptr<Request>& r) {
    // A name refused by `cacheName` never announced a blocking try, so no end is sent for it.
    if (r->ask.blockHit && cacheName(r->name)) blockingTryEnded.notify();
    // The next try starts at once and looks in memory and on the device again, where another
    // request may have put the picture. The fifth failure gives up without adding to `imgsLoaded`,
    // so a set missing that picture is left to the stall timer.
    if (++r->trycnt < kTries) return tryLoad(r);
    // Given up without a word; the placeholder stays where it was put.
    r->overlayDelay.cancel();
    ended();
}

void ImageLoader::ended() {
    // An overlay that the loader opened must not outlive every request.
    if (--active_ == 0 && preloadLoading_) {
        waitEnded.notify();
        preloadLoading_ = false;
    }
}

void ImageLoader::placed(const std::shared_ptr<Request>& r, const QImage& image) {
    if (r->ask.blockHit) blockingTryEnded.notify();
    if (const auto art = tileArtName(r->name)) mapTilesLoaded[art->tile][art->code].insert(art->variant);
    if (r->ask.place) {
        if (r->hasPlaceholder && r->ask.removePlaceholder) r->ask.removePlaceholder();
        r->ask.place(image);
    }
    // A repeat raises the target along with the count, so it cannot stand in for a missing
    // picture. With a target of 3 and one picture delivered twice, the count is 2 of 4 and two are
    // still awaited.
    if (imgsLoaded.contains(r->name) && !r->ask.dontadd) ++imgsToPreLoad;
    imgsLoaded << r->name;
    if (core::callHook(hooks_.loadingIsOn) && imgsToPreLoad != 0 && r->ask.progressBar)
        progressed.notify(std::min(1.0, static_cast<double>(imgsLoaded.size()) / imgsToPreLoad));
    // With a target of 0 any placement gets here, so a single picture outside a set runs its own
    // `preloadFunction` straight away.
    if (static_cast<unsigned>(imgsLoaded.size()) >= imgsToPreLoad)
        loadingImagesDone(r);
    else
        stall_.start(stallMs);
    r->overlayDelay.cancel();
    ended();
}

void ImageLoader::loadingImagesDone(const std::shared_ptr<Request>& r) {
    stall_.stop();
    if (preloadLoading_) {
        waitEnded.notify();
        preloadLoading_ = false;
    }
    // Only the function carried by the request that completed the count runs, so each request of a
    // set has to carry it: the order of arrival is not fixed.
    if (r->ask.preloadFunction) r->ask.preloadFunction();
}

void ImageLoader::ilsDone() {
    // A wait without any placement for the stall time ends here, with or
    // without an overlay showing it: a set whose last pictures never come is
    // handed over all the same.
    if (core::callHook(hooks_.loadingIsOn)) {
        const QPointer<ImageLoader> self(this);
        // The hand-over comes 100 ms later, so the loader and the overlay flag are tested inside
        // the callback.
        QTimer::singleShot(100, this, [self] {
            if (!self) return;
            self->progressed.notify(1.0);
            if (self->preloadLoading_) {
                self->waitEnded.notify();
                self->preloadLoading_ = false;
            }
            if (self->preloadFunctionOuter_) self->preloadFunctionOuter_();
            if (self->startupDone_) self->startupDone_();
        });
        return;
    }
    if (preloadFunctionOuter_) preloadFunctionOuter_();
    if (startupDone_) startupDone_();
}

void ImageLoader::savePNGLocal(const QString& lowerName, const QImage& image) const {
    const auto path = cachePath(hooks_.storageRoot, lowerName);
    if (!path) return;
    // Names contain folders such as "tilesets/", which may not exist yet.
    QDir().mkpath(QFileInfo(*path).absolutePath());
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) return;
    QImageWriter writer(&file, "png");
    writer.setQuality(90);                   // light compression: quick to write
    if (writer.write(image)) file.commit();  // a failure leaves the old file
}

}  // namespace vellane::net
