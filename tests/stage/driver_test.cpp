/*
 * Drives a 300 x 300 stage the way a user would, by naming an object and tapping, dragging or
 * typing on it, and checks both the effect and the failures. A tap finds its object by name or
 * path, looks for a point where a press would reach it, and throws DriverError when there is none.
 * The fixture's button at 20, 20 counts its clicks, so a test can tell a tap that arrived from one
 * that was refused.
 */
#include "Fixtures.h"

#include <platform/stage/TextField.h>
#include <platform/stage/testing/Application.h>
#include <platform/stage/testing/StageDriver.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vellane::stage::test {
namespace {

using testing::DriverError;
using testing::StageDriver;

class DriverTest : public ::testing::Test, WithApplication {
protected:
    DriverTest() {
        page->setName("page");
        stage.root()->addChild(page);
        okBtn->setName("okBtn");
        okBtn->graphics().rect({0, 0, 80, 40}, Fill::solid(QColor(0x8c, 0x2a, 0x1e)));
        okBtn->setPosition(20, 20);
        okBtn->addEventListener(EventType::Click, Handler([this] { ++clicks; }));
        page->addChild(okBtn);
    }

    // Returns the message of a DriverError, or a text that holds none of the expected words, so a
    // step that wrongly succeeds fails the check as well. Other exceptions pass through.
    template <class F>
    static std::string failureOf(F&& step) {
        try {
            step();
        } catch (const DriverError& e) {
            return e.what();
        }
        return "no failure";
    }

    Stage stage{QSize(300, 300)};
    StageDriver driver{stage};
    ClipPtr page = Clip::make();
    ClipPtr okBtn = Clip::make();
    int clicks = 0;
};

TEST_F(DriverTest, TapsByNameOrPathThroughHitTesting) {
    driver.tap("okBtn");
    driver.tap("root>page>okBtn");
    driver.tap("page>okBtn");
    EXPECT_EQ(clicks, 3);
}

TEST_F(DriverTest, ACoveredHiddenOrMissingButtonFailsTheStep) {
    auto blocker = Clip::make("blocker");
    // Alpha 1 of 255 is all but invisible but still takes the hit.
    blocker->graphics().rect({0, 0, 300, 300}, Fill::solid(QColor(0, 0, 0, 1)));
    stage.root()->addChild(blocker);
    EXPECT_NE(failureOf([&] { driver.tap("okBtn"); }).find("covered by \"root>blocker\""), std::string::npos);
    blocker->setMouseEnabled(false);  // click-through: the tap goes on
    driver.tap("okBtn");
    EXPECT_EQ(clicks, 1);
    okBtn->setVisible(false);
    EXPECT_NE(failureOf([&] { driver.tap("okBtn"); }).find("hidden"), std::string::npos);
    EXPECT_NE(failureOf([&] { driver.tap("cancelBtn"); }).find("nothing named \"cancelBtn\""),
              std::string::npos);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DriverTest, APressLandsWhereTheButtonAnswersWhenItsMiddleDoesNot) {
    // Art that reaches off the window's left edge and takes no input, the
    // hit area at its right end: the middle of what shows misses the hit area.
    auto arrow = Clip::make("arrow");
    auto art = Clip::make("art");
    art->graphics().rect({-200, 0, 260, 40}, Fill::solid(QColor(0x8c, 0x2a, 0x1e)));
    art->setMouseEnabled(false);
    auto hit = Clip::make("hit");
    hit->graphics().rect({40, 0, 20, 40}, Fill::solid(QColor(0, 0, 0, 1)));
    arrow->addChild(art);
    arrow->addChild(hit);
    arrow->setPosition(0, 200);
    int pressed = 0;
    arrow->addEventListener(EventType::Click, Handler([&] { ++pressed; }));
    page->addChild(arrow);
    // On the stage the art spans -200 to 60 and shows from 0 to 60, with its middle at 30. The hit
    // area spans 40 to 60, so the driver has to look further than the middle.
    driver.tap("arrow");
    EXPECT_EQ(pressed, 1);
    const QPointF p = driver.pressPoint(arrow);
    EXPECT_GE(p.x(), 40);
    EXPECT_LE(p.x(), 60);

    // Covered wherever it would answer, it still fails.
    auto blocker = Clip::make("blocker");
    blocker->graphics().rect({0, 180, 300, 80}, Fill::solid(QColor(0, 0, 0, 1)));
    stage.root()->addChild(blocker);
    EXPECT_NE(failureOf([&] { driver.tap("arrow"); }).find("covered by \"root>blocker\""), std::string::npos);
    EXPECT_EQ(pressed, 1);
}

TEST_F(DriverTest, TypesDragsAndAdvancesTheVirtualClock) {
    auto name = TextField::make("nameField");
    name->setType(TextField::Type::Input);
    name->setPosition(20, 100);
    name->setBoxSize(200, 30);
    page->addChild(name);
    driver.type("nameField", "Ada Lovelace");
    EXPECT_EQ(name->text(), "Ada Lovelace");

    std::vector<QPointF> moves;
    double startedAt = -1, endedAt = -1;
    okBtn->addEventListener(EventType::MouseDown, Handler([&] { startedAt = driver.clock().now(); }));
    stage.addEventListener(EventType::MouseMove,
                           Handler([&](Event& e) { moves.push_back(e.pointer.stage); }));
    stage.addEventListener(EventType::MouseUp, Handler([&] { endedAt = driver.clock().now(); }));
    // 100 units in 4 steps are 25 a move, and 4 steps of 5 ms put 20 ms between press and release.
    driver.drag("okBtn", {100, 0}, 4, 5);
    ASSERT_EQ(moves.size(), 5u) << "onto the button, then four steps";
    EXPECT_DOUBLE_EQ(moves[1].x() - moves[0].x(), 25);
    EXPECT_DOUBLE_EQ(moves.back().x() - moves.front().x(), 100);
    EXPECT_DOUBLE_EQ(endedAt - startedAt, 20);

    int ticks = 0;
    stage.addEventListener(EventType::EnterFrame, Handler([&] { ++ticks; }));
    driver.advance(500);
    // 500 ms at 60 frames a second are 30 frames.
    EXPECT_EQ(ticks, 30);
}

TEST_F(DriverTest, SavesAScreenshot) {
    QTemporaryDir dir;
    const QString file = dir.filePath("stage.png");
    driver.saveScreenshot(file);
    QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(300, 300));
    // The middle of the button, which spans 20 to 100 by 20 to 60.
    EXPECT_EQ(shot.pixelColor(60, 40), QColor(0x8c, 0x2a, 0x1e));
    // The folder does not exist and is not made, so saving must report it instead of passing
    // silently.
    EXPECT_THROW(driver.saveScreenshot(dir.filePath("missing/folder/x.png")), DriverError);
}

}  // namespace
}  // namespace vellane::stage::test
