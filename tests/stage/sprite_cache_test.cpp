#include <platform/stage/SpriteCache.h>

#include <gtest/gtest.h>

namespace vellane::stage::test {
namespace {

constexpr std::size_t kPicture = 100 * 100 * 4;

SpriteCache::Key keyOf(int i) {
    SpriteCache::Key k;
    k.image = i;
    k.width = k.height = 100;
    return k;
}

// A painting of the whole window keeps everything it shows, however much,
// and of what it no longer shows only the most recently used, up to the
// off-screen limit: a page left behind gives its pictures back.
TEST(SpriteCache, AWholeFrameKeepsWhatItShowsAndALittleOfTheRest) {
    SpriteCache cache(1u << 30);
    cache.setOffscreenLimit(2 * kPicture);
    int made = 0;
    auto get = [&](int i) {
        cache.get(keyOf(i), [&] {
            ++made;
            return QImage(100, 100, QImage::Format_ARGB32_Premultiplied);
        });
    };
    cache.beginWholeFrame();
    for (int i = 1; i <= 6; ++i) get(i);
    cache.endWholeFrame();
    EXPECT_EQ(cache.bytes(), 6 * kPicture);

    cache.beginWholeFrame();
    get(7);
    get(1);
    cache.endWholeFrame();
    EXPECT_EQ(cache.bytes(), 4 * kPicture);  // 1 and 7 shown, 6 and 5 the newest of the rest
    made = 0;
    for (int kept : {1, 5, 6, 7}) get(kept);
    EXPECT_EQ(made, 0);
    get(2);
    EXPECT_EQ(made, 1);

    // Frames between whole ones give nothing back.
    for (int i = 10; i < 20; ++i) get(i);
    EXPECT_EQ(cache.bytes(), 15 * kPicture);
}

}  // namespace
}  // namespace vellane::stage::test
