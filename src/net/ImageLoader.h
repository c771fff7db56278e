#pragma once

// The one way the application gets a picture: from memory, else from the
// image cache on the device, else from the file server, keeping downloads in
// both. It counts pictures for callers that wait for a whole set.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "platform/io/Http.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <map>
#include <memory>
#include <set>

namespace vellane::net {

// What the loader asks of the application, wired by the core.
struct ImageLoaderHooks {
    QString storageRoot;   // ends in "/", behind the environment's prefix
    QByteArray filesPath;  // the file server's base address, without a final "/"
    io::HttpClient* http = nullptr;
    std::function<QString()> currentPage;  // the page shown: a change lets unshown pictures go
    // Whether the page shown puts a placeholder where a tile picture is on
    // its way, rather than raising the loading overlay.
    std::function<bool()> placeholderPage;
    std::function<bool()> loadingIsOn;

    void listUnset(core::UnsetHooks& unset) const;
};

// One picture asked for. Without `place` it is only brought into memory.
struct ImageRequest {
    QString fileName;
    // Puts the picture into its destination: the display side ("pImg",
    // centring, rotation, the predecessor, the shadow).
    std::function<void(const QImage&)> place;
    // The destination's loading placeholder: added on the map and tilesets
    // pages while a tile picture is on its way (true: a thumbnail), removed
    // when it is placed.
    std::function<void(bool thumbnail)> addPlaceholder;
    std::function<void()> removePlaceholder;
    bool blockHit = false;
    std::function<void()> preloadFunction;
    bool progressBar = true;
    bool dontadd = false;
};

struct TileArtName {
    QString tile;
    QString code;
    int variant = 0;
};
// "tilesets/<tile>_<code>_<variant>.png"; nothing for other names.
std::optional<TileArtName> tileArtName(const QString& lowerName);

class ImageLoader : public QObject {
    Q_OBJECT
public:
    explicit ImageLoader(ImageLoaderHooks hooks, QObject* parent = nullptr);
    ~ImageLoader() override;
    // Made with the storage, before the shell: the shell fills the page,
    // blocker and overlay hooks once it stands.
    ImageLoaderHooks& hooks() { return hooks_; }

    // A try of a request that holds input back begins, and ends.
    core::Signal<> blockingTryBegan;
    core::Signal<> blockingTryEnded;
    // A shown picture took longer than overlayDelayMs while nothing showed
    // the wait; the wait so announced ends once, with the set or the last request.
    core::Signal<> waitBegan;
    core::Signal<> waitEnded;
    // The share of the set in place, while the loading overlay is up.
    core::Signal<double> progressed;

    void loadImg(ImageRequest request);

    // The start-up preload: raises the count by the names, loads them, and
    // calls `done` once, when the count is reached or the wait has stalled.
    void preload(const QStringList& names, const std::function<void()>& done);

    // The preload count, shared with the callers that wait for a set.
    unsigned imgsToPreLoad = 0;
    QStringList imgsLoaded;
    void resetCount() {
        imgsToPreLoad = 0;
        imgsLoaded.clear();
    }

    // Memory cache: lower-case name to picture. A caller releases a picture
    // by emptying its entry; the reset of the application empties it all.
    // When the page changes, pictures that nothing shows any more are let go,
    // except those asked for on the page before: a page's pictures are
    // preloaded while the page before it still shows.
    QHash<QString, QImage> loadedImgs;
    // Tile name to art code to the variants delivered so far.
    std::map<QString, std::map<QString, std::set<int>>> mapTilesLoaded;

    int stallMs = 12'000;
    int overlayDelayMs = 1'000;
    int idleTimeoutMs = 10'000;
    static constexpr int kTries = 5;

    // Whether a picture needs no download: it is in memory or in the image
    // cache on the device.
    bool atHand(const QString& fileName) const;

    // The address a name is fetched from.
    QByteArray addressOf(const QString& lowerName) const;

private:
    struct Request;
    void tryLoad(const std::shared_ptr<Request>& r);
    void readCache(const std::shared_ptr<Request>& r);
    void download(const std::shared_ptr<Request>& r);
    void failTry(const std::shared_ptr<Request>& r);
    void placed(const std::shared_ptr<Request>& r, const QImage& image);
    void savePNGLocal(const QString& lowerName, const QImage& image) const;
    void loadingImagesDone(const std::shared_ptr<Request>& r);
    void ilsDone();
    void ended();
    void releaseUnshown();

    ImageLoaderHooks hooks_;
    QString page_;
    int pageTurns_ = 0;
    QHash<QString, int> askedOnTurn_;
    QTimer stall_;
    std::function<void()> preloadFunctionOuter_;
    std::function<void()> startupDone_;
    bool preloadLoading_ = false;
    int active_ = 0;
};

}  // namespace vellane::net
