#pragma once

#include "ColorTransform.h"
#include "LayerBuffers.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

namespace vellane::stage {

// Pictures scaled, turned and tinted once for the device, kept by their
// last use up to a limit of bytes, so that a frame only blits.
class SpriteCache {
public:
    struct Key {
        qint64 image = 0;                  // QImage::cacheKey of the source
        int width = 0, height = 0;         // device size of the result
        std::int32_t m[4] = {0, 0, 0, 0};  // linear part of the device transform, quantised
        std::int32_t colour[8] = {};       // colour transform, quantised
        bool smooth = true;
        bool operator==(const Key&) const = default;
    };

    explicit SpriteCache(std::size_t limitBytes = 256u << 20) : limit_(limitBytes) {}

    const QImage& get(const Key& key, const std::function<QImage()>& make);
    std::size_t bytes() const { return bytes_; }
    void setLimit(std::size_t bytes);
    void clear();

    // A painting of the whole window: what it did not use is off screen,
    // and of that only `offscreenLimit` bytes are kept, the most recently
    // used, so that a page left behind gives its pictures back.
    void beginWholeFrame();
    void endWholeFrame();
    void setOffscreenLimit(std::size_t bytes) { offscreenLimit_ = bytes; }

    static void quantise(const ColorTransform& ct, std::int32_t out[8]);

    // The pixels of the layers that frames compose, kept beside the pictures.
    LayerBuffers& layers() { return layers_; }

private:
    struct Hash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        QImage image;
        std::uint64_t usedIn = 0;  // the whole frame that last used it
    };
    void touch(Entry& entry);
    void trim();

    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, Hash> index_;
    std::size_t bytes_ = 0;
    std::size_t limit_;
    std::size_t offscreenLimit_ = SIZE_MAX;
    std::uint64_t frame_ = 0;
    std::size_t shownBytes_ = 0;  // used by the whole frame under way
    LayerBuffers layers_;
};

}  // namespace vellane::stage
