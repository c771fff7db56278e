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

void SpriteCache::quantise(const ColorTransform& ct, std::int32_t out[8]) {
    const double v[8] = {ct.redMultiplier,   ct.greenMultiplier,   ct.blueMultiplier,   ct.alphaMultiplier,
                         ct.redOffset / 255, ct.greenOffset / 255, ct.blueOffset / 255, ct.alphaOffset / 255};
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::int32_t>(std::lround(v[i] * 4096));
}

const QImage& SpriteCache::get(const Key& key, const std::function<QImage()>& make) {
    if (auto it = index_.find(key); it != index_.end()) {
        entries_.splice(entries_.begin(), entries_, it->second);
        return it->second->second;
    }
    entries_.emplace_front(key, make());
    index_.emplace(key, entries_.begin());
    bytes_ += static_cast<std::size_t>(entries_.front().second.sizeInBytes());
    trim();
    return entries_.front().second;
}

void SpriteCache::setLimit(std::size_t bytes) {
    limit_ = bytes;
    trim();
}

void SpriteCache::clear() {
    entries_.clear();
    index_.clear();
    bytes_ = 0;
}

void SpriteCache::trim() {
    // The newest entry stays even when it alone is over the limit.
    while (bytes_ > limit_ && entries_.size() > 1) {
        auto& last = entries_.back();
        bytes_ -= static_cast<std::size_t>(last.second.sizeInBytes());
        index_.erase(last.first);
        entries_.pop_back();
    }
}

}  // namespace vellane::stage
