/*
 * Keeps made pictures in a list ordered by use, with a hash index into it. A look-up moves its
 * entry to the front, so that eviction can work from the back. Two limits apply: trim holds the
 * total down, while endWholeFrame drops what the whole frame did not use, which needs
 * beginWholeFrame called before that frame's look-ups.
 */
#include "SpriteCache.h"

#include <cmath>

namespace vellane::stage {

std::size_t SpriteCache::Hash::operator()(const Key& k) const {
    std::size_t h = std::hash<qint64>()(k.image);
    auto mix = [&h](std::int64_t v) {
        h ^= std::hash<std::int64_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    };
    mix(k.width);
    mix(k.height);
    for (auto v : k.m) mix(v);
    for (auto v : k.colour) mix(v);
    mix(k.smooth);
    return h;
}

// Rounds to steps of 1/4096, so that tiny differences need not make a new picture: a multiplier of
// 0.5 becomes 2048, an offset of 255 becomes 4096.
void SpriteCache::quantise(const ColorTransform& ct, std::int32_t out[8]) {
    const double v[8] = {ct.redMultiplier,   ct.greenMultiplier,   ct.blueMultiplier,   ct.alphaMultiplier,
                         ct.redOffset / 255, ct.greenOffset / 255, ct.blueOffset / 255, ct.alphaOffset / 255};
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::int32_t>(std::lround(v[i] * 4096));
}

const QImage& SpriteCache::get(const Key& key, const std::function<QImage()>& make) {
    if (auto it = index_.find(key); it != index_.end()) {
        // Splicing keeps list iterators valid, so the index needs no update.
        entries_.splice(entries_.begin(), entries_, it->second);
        touch(*it->second);
        return it->second->image;
    }
    entries_.push_front({.key = key, .image = make()});
    index_.emplace(key, entries_.begin());
    bytes_ += static_cast<std::size_t>(entries_.front().image.sizeInBytes());
    touch(entries_.front());
    trim();
    return entries_.front().image;
}

void SpriteCache::touch(Entry& entry) {
    if (entry.usedIn == frame_) return;
    entry.usedIn = frame_;
    shownBytes_ += static_cast<std::size_t>(entry.image.sizeInBytes());
}

void SpriteCache::setLimit(std::size_t bytes) {
    limit_ = bytes;
    trim();
}

void SpriteCache::clear() {
    entries_.clear();
    index_.clear();
    bytes_ = 0;
    shownBytes_ = 0;
}

void SpriteCache::beginWholeFrame() {
    ++frame_;
    shownBytes_ = 0;
}

void SpriteCache::endWholeFrame() {
    // Least recently used last: whatever the frame used is at the front.
    for (auto it = entries_.end(); it != entries_.begin() && bytes_ - shownBytes_ > offscreenLimit_;) {
        --it;
        // Entries before this one were used later still, hence in this frame too.
        if (it->usedIn == frame_) break;
        bytes_ -= static_cast<std::size_t>(it->image.sizeInBytes());
        index_.erase(it->key);
        it = entries_.erase(it);
    }
}

void SpriteCache::trim() {
    // The newest entry stays even when it alone is over the limit.
    while (bytes_ > limit_ && entries_.size() > 1) {
        auto& last = entries_.back();
        const auto size = static_cast<std::size_t>(last.image.sizeInBytes());
        bytes_ -= size;
        // Keeps shownBytes_ from exceeding bytes_, whose unsigned difference endWholeFrame takes.
        if (last.usedIn == frame_) shownBytes_ -= std::min(shownBytes_, size);
        index_.erase(last.key);
        entries_.pop_back();
    }
}

}  // namespace vellane::stage
