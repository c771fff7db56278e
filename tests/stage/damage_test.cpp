/*
 * Paints a stage into one kept image after random or chosen changes and compares it with a
 * snapshot of the whole. The fixture fills three groups that differ in how they are composed: one
 * cached as a bitmap, one blended as a layer and one plain, with text among them. The tests alter
 * clips between paints into the same frame, so a region that was wrongly left alone shows up as
 * stale pixels.
 */
#include "Fixtures.h"

#include <platform/stage/TextField.h>

#include <QPainter>

#include <random>

namespace vellane::stage::test {
namespace {

// Frames after small changes repaint only what changed into the kept last
// frame. Whatever the changes, each frame must equal a whole repaint.
class DamageTest : public StageTest {
protected:
    DamageTest() {
        stage.setSize({320, 240});
        stage.setBackground(QColor(20, 30, 40));
        picture = solidImage({24, 16}, QColor(200, 120, 40, 200));
        for (int g = 0; g < 3; ++g) {
            auto group = Clip::make("group" + std::to_string(g));
            group->setPosition(20 + 90 * g, 30);
            if (g == 0) group->setCacheAsBitmap(true);
            if (g == 1) {
                group->setBlendMode(BlendMode::Layer);
                group->setAlpha(0.7);
            }
            for (int i = 0; i < 20; ++i) group->addChild(leaf());  // more than 16: a flat list
            stage.root()->addChild(group);
            groups.push_back(group);
        }
        // Text that stays, under the moving leaves: repainted in pieces.
        auto text = TextField::make("words");
        text->setText("Over the hills and far away");
        text->setPosition(10, 100);
        text->setWidth(300);
        stage.root()->addChildAt(text, 1);
    }

    ClipPtr leaf() {
        auto c = Clip::make();
        if (pick(2) == 0)
            c->graphics().rect({-8, -6, 16, 12},
                               Fill::solid(QColor::fromHsv(pick(360), 200, 230, 160 + pick(95))));
        else
            c->graphics().image(picture, QPointF(-12, -8));
        c->setPosition(pick(120) - 20, pick(200) - 10);
        return c;
    }
    // n must be at least 1, as the range is 0 to n - 1.
    int pick(int n) { return std::uniform_int_distribution<>(0, n - 1)(rng); }
    ClipPtr anyLeaf() {
        auto& g = groups[static_cast<std::size_t>(pick(3))];
        // Removals and moves can empty a group; refilling it keeps pick() below from being called
        // with 0.
        if (g->numChildren() == 0) g->addChild(leaf());
        return std::static_pointer_cast<Clip>(g->childAt(pick(g->numChildren())));
    }

    void change() {
        auto c = anyLeaf();
        switch (pick(11)) {
            case 0:
                c->setPosition(c->x() + pick(41) - 20, c->y() + pick(41) - 20);
                break;
            case 1:
                c->setAlpha(pick(5) / 4.0);
                break;
            case 2:
                c->setVisible(!c->visible());
                break;
            case 3:
                c->setRotation(pick(360));
                break;
            case 4:
                c->setScale(0.5 + pick(4) / 2.0);
                break;
            case 5:
                c->removeFromParent();
                break;
            case 6:
                groups[static_cast<std::size_t>(pick(3))]->addChildAt(leaf(), pick(5));
                break;
            case 7:
                groups[static_cast<std::size_t>(pick(3))]->setPosition(20 + pick(200), pick(60));
                break;
            case 8:
                c->graphics().clear();  // a change of the drawing: not announced
                c->graphics().rect({-4.0, -4.0, 8.0 + pick(20), 8.0}, Fill::solid(Qt::green));
                break;
            case 9:
                c->setColorTransform(ColorTransform::tint(QColor::fromHsv(pick(360), 255, 255), 0.5));
                break;
            default: {
                // Moved to another group, at once.
                auto to = groups[static_cast<std::size_t>(pick(3))];
                // The clip still has its old parent here, so addChild alone must take it out of
                // there; the group drawn may also be the one it is already in.
                to->addChild(c);
                c->setX(c->x() + 5);
                break;
            }
        }
    }

    // Must live across steps: a partial repaint relies on the pixels of the paint before. A new
    // QImage has undefined content, so the first paint has to cover the whole of it.
    QImage frame{QSize(320, 240), QImage::Format_ARGB32_Premultiplied};
    // The fixed seed makes a failing step come up again on the next run.
    std::mt19937 rng{11};
    QImage picture;
    std::vector<ClipPtr> groups;
};

TEST_F(DamageTest, EveryFrameAfterRandomChangesEqualsAWholeRepaint) {
    for (int step = 0; step < 400; ++step) {
        // Steps 0, 50, 100 and so on make 1 to 40 changes, the others 1 to 3.
        const int changes = 1 + pick(step % 50 == 0 ? 40 : 3);  // now and then a large change
        for (int i = 0; i < changes; ++i) change();
        {
            QPainter painter(&frame);
            stage.paint(painter);
        }
        const QImage whole = stage.snapshot();
        ASSERT_EQ(frame, whole) << "frame after step " << step;
    }
}

// A ruler along one edge and a picture at the far corner: together they
// span the window, yet cover little of it.
TEST_F(DamageTest, SmallChangesFarApartRepaintOnlyThemselves) {
    auto strip = Clip::make("strip");
    strip->graphics().rect({0, 0, 6, 240}, Fill::solid(Qt::white));
    auto corner = Clip::make("corner");
    corner->graphics().image(picture, QPointF(0, 0));
    corner->setPosition(290, 215);
    stage.root()->addChild(strip);
    stage.root()->addChild(corner);
    auto paint = [&] {
        QPainter painter(&frame);
        stage.paint(painter);
    };
    paint();
    paint();
    strip->setX(2);
    corner->setX(286);
    paint();
    // The areas touched are 8 x 240 and 28 x 16, or 2368 of 76,800 pixels, about 3 %. One
    // rectangle around both would be 314 x 240, about 98 %, so they have to be kept apart to avoid
    // a whole repaint.
    EXPECT_FALSE(stage.paintedWhole());
    EXPECT_EQ(frame, stage.snapshot());
}

// A fade blends the group's layer again while only its alpha changes; a
// change inside, or of its place, shows at once.
TEST_F(DamageTest, AFadingGroupShowsEveryChangeInsideIt) {
    for (auto& g : groups) g->removeFromParent();
    auto fading = Clip::make("fading");
    fading->setBlendMode(BlendMode::Layer);
    fading->setAlpha(0.5);
    auto inside = Clip::make();
    inside->graphics().rect({0, 0, 40, 40}, Fill::solid(Qt::red));
    fading->addChild(inside);
    fading->setPosition(100, 170);
    stage.root()->addChild(fading);
    auto shown = [&](QPoint at) {
        QPainter painter(&frame);
        stage.paint(painter);
        painter.end();
        return frame.pixelColor(at);
    };
    const QColor red = shown({120, 190});
    fading->setAlpha(0.8);
    // Over the background's red of 20, alpha 0.5 gives about 138 and alpha 0.8 about 208.
    EXPECT_GT(shown({120, 190}).red(), red.red());
    inside->graphics().clear();
    inside->graphics().rect({0, 0, 40, 40}, Fill::solid(Qt::blue));
    const QColor blue = shown({120, 190});
    EXPECT_GT(blue.blue(), blue.red());
    inside->setX(60);
    EXPECT_EQ(shown({120, 190}), stage.snapshot().pixelColor(120, 190));
    // The square now spans x 160 to 200, so the probe at 120 sees only the background, whose blue
    // is 40. Moving the group to 40 brings the square to 100 to 140 and under the probe again.
    EXPECT_LT(frame.pixelColor(120, 190).blue(), 100);
    fading->setX(40);
    EXPECT_GT(shown({120, 190}).blue(), 100);
    EXPECT_EQ(frame, stage.snapshot());
}

TEST_F(DamageTest, AnObjectMovedAndRemovedInOneFrameLeavesNoTrace) {
    auto c = anyLeaf();
    {
        QPainter painter(&frame);
        stage.paint(painter);
    }
    // No paint comes between these calls, yet the kept frame still shows the clip where it last
    // was, so that area must be redrawn as well as the new one.
    c->setPosition(c->x() + 60, c->y() + 30);
    c->setAlpha(0.5);
    c->removeFromParent();
    stage.root()->addChild(c);  // and back, in another place of the tree
    c->setPosition(5, 5);
    {
        QPainter painter(&frame);
        stage.paint(painter);
    }
    EXPECT_EQ(frame, stage.snapshot());
}

}  // namespace
}  // namespace vellane::stage::test
