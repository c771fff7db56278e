// The dice that the roll overlay makes by class name: a value field and
// frames to tumble through that each look different.

#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Render.h"
#include "platform/stage/TextField.h"

#include <gtest/gtest.h>

using namespace vellane::stage;

TEST(DiceClips, EachDieHasAValueFieldAndDistinctTumblingFrames) {
    auto library = ClipLibrary::load(ClipLibrary::defaultAssetsDir());
    for (int faces : {2, 4, 6, 8, 10, 12, 20, 100}) {
        const std::string name = "D" + std::to_string(faces);
        SCOPED_TRACE(name);
        ClipPtr die = library->create(name);
        ASSERT_GE(die->totalFrames(), 2);
        die->field("txt")->setText(QString::number(faces));
        std::vector<QImage> frames;
        for (int frame = 1; frame <= die->totalFrames(); ++frame) {
            die->gotoAndStop(frame);
            frames.push_back(drawToImage(*die, 0.5));
        }
        for (std::size_t i = 1; i < frames.size(); ++i)
            EXPECT_NE(frames[i], frames[i - 1]) << "frame " << i + 1;
    }
}
