/*
 * Checks the display tree: how clips are named, found, moved, framed, measured and released, and
 * which events they hear on the way. Parents share ownership of their children, while a child's
 * link to its parent does not keep the parent alive, so the tests hold their own pointers to
 * whatever must outlive a removal. Much of the state is derived from the tree as it stands, such
 * as paths, the stage a clip is on and its bounds, and is therefore checked again right after each
 * change.
 */
#include "Fixtures.h"

#include <platform/stage/TextField.h>

namespace vellane::stage::test {
namespace {

using TreeTest = StageTest;

TEST_F(TreeTest, GeneratedNamesHaveAFixedWidthSoNoneIsAPrefixOfAnother) {
    std::vector<std::string> names;
    for (int i = 0; i < 120; ++i) names.push_back(Clip::make()->name());
    for (const auto& a : names) {
        EXPECT_EQ(a.size(), names.front().size());
        for (const auto& b : names)
            if (&a != &b) {
                // Searching backwards from position 0 can match only at the start. As the names
                // are equally long, this also proves that no two are the same.
                EXPECT_NE(b.rfind(a, 0), 0u) << a << " prefixes " << b;
            }
    }
}

TEST_F(TreeTest, PathsNameEveryClipFromTheTopAndLooseClipsAlone) {
    auto page = Clip::make("pages");
    auto btn = Clip::make("okBtn");
    EXPECT_EQ(btn->path(), "okBtn");
    page->addChild(btn);
    stage.root()->addChild(page);
    EXPECT_EQ(btn->path(), "root>pages>okBtn");
    EXPECT_EQ(btn->stage(), &stage);
    // Leaving the parent also takes the clip off the stage, and its path shrinks to its own name.
    btn->removeFromParent();
    EXPECT_EQ(btn->path(), "okBtn");
    EXPECT_EQ(btn->stage(), nullptr);
}

TEST_F(TreeTest, LookUpByNameFindsTheFirstAndNamesWhatIsMissing) {
    auto page = Clip::make("page");
    stage.root()->addChild(page);
    auto first = Clip::make("item"), second = Clip::make("item");
    page->addChild(first);
    page->addChild(second);
    EXPECT_EQ(page->child("item"), first);
    // Lookup goes by child order and not by age, so moving the second clip to the front makes it
    // the one found.
    page->setChildIndex(*second, 0);
    EXPECT_EQ(page->child("item"), second);
    // A rename counts at once: "item" falls back to the other clip.
    second->setName("other");
    EXPECT_EQ(page->child("item"), first);
    EXPECT_EQ(page->child("other"), second);

    // Passes only if the call throws MissingChild and the message contains the given words; a call
    // that returns is recorded as a failure.
    auto expectMissing = [&](auto call, const std::string& words) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const MissingChild& e) {
            EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
        }
    };
    expectMissing([&] { page->child("nope"); }, "\"nope\" in root>page");
    page->addChild(TextField::make("txt"));
    // A child of the right name but the wrong kind raises the same error, and the message says
    // what was found.
    expectMissing([&] { page->child("txt"); }, "text field, not a clip");
    expectMissing([&] { page->field("item"); }, "a clip, not a text field");
    EXPECT_EQ(page->field("txt")->name(), "txt");
}

TEST_F(TreeTest, ChildrenMoveBetweenParentsAndCannotContainTheirAncestors) {
    auto a = Clip::make("a"), b = Clip::make("b"), c = Clip::make("c");
    a->addChild(b);
    b->addChild(c);
    // Here a is the grandparent of c, so accepting it would close the tree into a ring.
    EXPECT_THROW(c->addChild(a), std::invalid_argument);
    EXPECT_THROW(b->addChild(b), std::invalid_argument);
    // Adding to a new parent takes the clip from the old one first: b is left empty and c stands
    // behind b at index 1.
    a->addChild(c);
    EXPECT_EQ(c->parent(), a.get());
    EXPECT_EQ(b->numChildren(), 0);
    EXPECT_EQ(a->childIndex(*c), 1);
    a->addChildAt(c, 0);  // re-adding only moves it
    EXPECT_EQ(a->childIndex(*c), 0);
    EXPECT_EQ(a->numChildren(), 2);
}

TEST_F(TreeTest, FramesCountFromOneAndShowOnlyTheirChildren) {
    auto btn = Clip::make("btn");
    auto off = box("off", {0, 0, 10, 10}), on = box("on", {0, 0, 30, 10});
    btn->addChild(off);
    btn->addChild(on);
    // The two numbers are the first and last frame on which the child shows, both included.
    btn->setChildFrames(*off, 1, 1);
    btn->setChildFrames(*on, 2, 2);
    btn->setFrameLabel("chosen", 2);
    EXPECT_EQ(btn->totalFrames(), 2);
    EXPECT_EQ(btn->currentFrame(), 1);
    // Only the child of the current frame is measured: 10 here, and 30 once frame 2 is shown.
    EXPECT_DOUBLE_EQ(btn->width(), 10);
    btn->gotoAndStop("chosen");
    EXPECT_EQ(btn->currentFrame(), 2);
    EXPECT_EQ(btn->currentLabel(), "chosen");
    EXPECT_DOUBLE_EQ(btn->width(), 30);
    // A number past the end is no error and leaves the button on its last frame, whereas an
    // unknown label throws.
    btn->gotoAndStop(9);
    EXPECT_EQ(btn->currentFrame(), 2);
    EXPECT_THROW(btn->gotoAndStop("missing"), std::invalid_argument);
    EXPECT_EQ(btn->child("off"), off) << "children of other frames are still found";
}

TEST_F(TreeTest, WidthAndHeightAreLiveTransformedBoundsAndSettingThemScales) {
    auto holder = Clip::make("holder");
    auto inner = box("inner", {-10, -5, 40, 20});
    holder->addChild(inner);
    EXPECT_DOUBLE_EQ(holder->width(), 40);
    inner->setX(100);  // bounds follow the children at once
    // The box starts at -10 and its clip has moved to 100, so the left edge is at 90.
    EXPECT_EQ(holder->bounds(holder.get()), QRectF(90, -5, 40, 20));
    holder->setRotation(90);
    // A quarter turn swaps the 40 by 20 sides; the tolerance allows for rounding in the rotation.
    EXPECT_NEAR(holder->width(), 20, 1e-9);
    EXPECT_NEAR(holder->height(), 40, 1e-9);
    holder->setRotation(0);
    holder->setScaleX(-2);
    EXPECT_DOUBLE_EQ(holder->width(), 80);
    // The unscaled width is 40, so 20 needs a factor of 0.5, and the sign of the old scale is
    // kept.
    holder->setWidth(20);
    EXPECT_DOUBLE_EQ(holder->scaleX(), -0.5) << "a mirrored clip stays mirrored";
    holder->setHeight(60);
    EXPECT_DOUBLE_EQ(holder->scaleY(), 3);

    auto text = TextField::make("t");
    text->setText("Hello");
    text->setWidth(250);
    EXPECT_DOUBLE_EQ(text->scaleX(), 1) << "a text box resizes instead of scaling";
    EXPECT_DOUBLE_EQ(text->boxWidth(), 250);
}

TEST_F(TreeTest, RotationIsKeptInOneTurn) {
    auto c = Clip::make();
    for (auto [in, out] :
         std::vector<std::pair<double, double>>{{270, -90}, {-190, 170}, {540, 180}, {-180, 180}}) {
        // Angles are brought into the range above -180 up to and including 180: 270 - 360 = -90,
        // 540 - 360 = 180, and -180 itself becomes 180.
        c->setRotation(in);
        EXPECT_DOUBLE_EQ(c->rotation(), out) << in;
    }
}

TEST_F(TreeTest, RemovedClipsStayValidForTheirHolders) {
    auto page = Clip::make("page");
    std::weak_ptr<Clip> weak = page;
    auto btn = Clip::make("btn");
    page->addChild(btn);
    stage.root()->addChild(page);
    stage.root()->removeChild(*page);
    // With the test's own pointer gone nothing may hold the page. The button must then report no
    // parent instead of pointing at a destroyed one.
    page.reset();
    EXPECT_TRUE(weak.expired()) << "the display list held the page alone";
    EXPECT_EQ(btn->parent(), nullptr) << "a child outlives its parent unattached";
}

TEST_F(TreeTest, ObjectsHearWhenTheyComeAndGoWithTheirAncestors) {
    auto page = Clip::make("page"), btn = Clip::make("btn");
    page->addChild(btn);
    std::vector<std::string> heard;
    // The listeners are attached after the button joined the page, so that first "added" is not in
    // the list.
    for (auto type :
         {EventType::Added, EventType::AddedToStage, EventType::Removed, EventType::RemovedFromStage})
        btn->addEventListener(type, Handler([&heard, type] { heard.emplace_back(eventTypeName(type)); }));
    // The button's own parent stays the same here, so it hears only about the stage.
    stage.root()->addChild(page);
    stage.root()->removeChild(*page);
    EXPECT_EQ(heard, (std::vector<std::string>{"addedToStage", "removedFromStage"}));
    heard.clear();
    page->removeChild(*btn);
    page->addChild(btn);
    EXPECT_EQ(heard, (std::vector<std::string>{"removed", "added"}))
        << "off the stage only the parent changes";
}

// Sample data whose two defaults differ, so that a value left at its default can be told from
// zeroed memory.
struct TileInfo {
    int zIndex = 0;
    int which = 1;
};

TEST_F(TreeTest, TypedDataRidesOnAClip) {
    auto tile = Clip::make("tile");
    EXPECT_EQ(tile->findData<TileInfo>(), nullptr);
    // Asking with data creates the object with its defaults on first use, while findData only
    // looks and gives null before that. Later calls reach the same object, so zIndex stays 7 and
    // which is still 1.
    tile->data<TileInfo>().zIndex = 7;
    ASSERT_NE(tile->findData<TileInfo>(), nullptr);
    EXPECT_EQ(tile->findData<TileInfo>()->zIndex, 7);
    EXPECT_EQ(tile->data<TileInfo>().which, 1);
}

}  // namespace
}  // namespace vellane::stage::test
