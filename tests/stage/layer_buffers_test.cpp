#include "platform/stage/LayerBuffers.h"

#include <gtest/gtest.h>

namespace vellane::stage::test {
namespace {

TEST(LayerBuffers, LayersKeepTheirPixelsFromFrameToFrameClearedAndApartAndGoWhenUnused) {
    LayerBuffers buffers;
    const uchar* first = nullptr;
    {
        auto outer = buffers.take({64, 48});
        outer.image().fill(Qt::red);
        first = outer.image().constBits();
        auto inner = buffers.take({32, 16});  // a mask inside the layer: pixels of its own
        EXPECT_NE(inner.image().constBits(), first);
        EXPECT_EQ(inner.image().pixelColor(5, 5), QColor(Qt::transparent));
        EXPECT_EQ(outer.image().pixelColor(5, 5), QColor(Qt::red));
    }
    buffers.endFrame();
    {
        // The next frame's layer, a little smaller, on the same pixels and cleared.
        auto again = buffers.take({60, 40});
        EXPECT_EQ(again.image().constBits(), first);
        EXPECT_EQ(again.image().size(), QSize(60, 40));
        EXPECT_EQ(again.image().pixelColor(59, 39), QColor(Qt::transparent));
    }
    buffers.endFrame();
    EXPECT_EQ(buffers.bytes(), 64u * 48 * 4);  // the unused mask's buffer went
    buffers.endFrame();
    EXPECT_EQ(buffers.bytes(), 0u);
}

}  // namespace
}  // namespace vellane::stage::test
