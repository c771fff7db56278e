#include "shell/LazyStrip.h"

#include <gtest/gtest.h>

namespace vellane::shell {
namespace {

// Items are plain clips named by their index.
struct Strip {
    stage::ClipPtr items = stage::Clip::make("addedContent");
    int loads = 0;
    LazyStrip strip{items,
                    {.count = 100,
                     .load =
                         [this](int i, bool front) {
                             ++loads;
                             auto item = stage::Clip::make(std::to_string(i));
                             if (front)
                                 items->addChildAt(item, 0);
                             else
                                 items->addChild(item);
                         },
                     .indexOf = [](const stage::DisplayObject& o) { return std::stoi(o.name()); }}};
    std::pair<int, int> built() const {
        return {std::stoi(items->childAt(0)->name()),
                std::stoi(items->childAt(items->numChildren() - 1)->name())};
    }
};

TEST(LazyStrip, BuildsAndDropsOneItemAtEachEndPerStep) {
    Strip s;
    // The visible bar spans 0..600; items are built up to 1,000 units beyond it.
    for (int i = 0; i < 40; ++i) s.strip.step(0, 0, 600);
    EXPECT_EQ(s.built(), std::make_pair(0, 18)) << "18 x 85 = 1530 < 1600, 19 x 85 lies beyond";
    const int loads = s.loads;

    // Dragged far to the left: one more item a step at the right, one dropped at the left.
    s.strip.step(-2000, 0, 600);
    EXPECT_EQ(s.loads, loads + 1);
    EXPECT_EQ(s.built(), std::make_pair(1, 19));
    for (int i = 0; i < 60; ++i) s.strip.step(-2000, 0, 600);
    // Kept: items with -2000 + i x 85 within -1000 .. 1600.
    EXPECT_EQ(s.built(), std::make_pair(12, 42));

    // And back again: the front is rebuilt one a step.
    s.strip.step(0, 0, 600);
    EXPECT_EQ(s.built().first, 11);
    for (int i = 0; i < 60; ++i) s.strip.step(0, 0, 600);
    EXPECT_EQ(s.built(), std::make_pair(0, 18));
}

TEST(LazyStrip, AShortListIsBuiltWholeAndNothingBeyondIt) {
    stage::ClipPtr items = stage::Clip::make();
    int loads = 0;
    LazyStrip strip{
        items,
        {.count = 3,
         .load = [&](int i, bool) { ++loads, items->addChild(stage::Clip::make(std::to_string(i))); },
         .indexOf = [](const stage::DisplayObject& o) { return std::stoi(o.name()); }}};
    for (int i = 0; i < 10; ++i) strip.step(0, 0, 600);
    EXPECT_EQ(loads, 3);
    EXPECT_FALSE(strip.after());
    EXPECT_FALSE(strip.before());
}

}  // namespace
}  // namespace vellane::shell
