/*
 * Sends pointer, wheel, key and touch input to a stage and checks which clips hear what, and in
 * which order. Pointer input is matched to a clip by a hit test that follows stacking, visibility
 * and the mouse flags; from changes of that clip the stage derives over, out and roll events, and
 * from a press and release on the same one a click. Qt events are translated first and then reach
 * the same listeners. Several tests note events in one log through record(), so that their order
 * can be compared.
 */
#include "Fixtures.h"

#include <platform/stage/KeyCodes.h>

#include <QInputDevice>
#include <QKeyEvent>
#include <QPointingDevice>
#include <QWheelEvent>

namespace vellane::stage::test {
namespace {

class InputTest : public StageTest {
protected:
    // Records the pointer events that reach each named clip.
    void record(const ClipPtr& c) {
        for (auto type : {EventType::MouseDown, EventType::MouseUp, EventType::Click, EventType::MouseOver,
                          EventType::MouseOut, EventType::RollOver, EventType::RollOut})
            c->addEventListener(type, Handler([this, c, type](Event& e) {
                                    // Mouse events bubble, so a parent's log line may stem from a
                                    // child; the name logged is that of the clip listening, not of
                                    // the target.
                                    if (e.currentObject() == c)
                                        log.push_back(c->name() + ":" + std::string(eventTypeName(type)));
                                }));
    }
    std::vector<std::string> log;
};

TEST_F(InputTest, WhatTakesInput) {
    auto under = box("under", {0, 0, 100, 100}), top = box("top", {0, 0, 100, 100});
    stage.root()->addChild(under);
    stage.root()->addChild(top);
    const QPointF p(50, 50);
    EXPECT_EQ(stage.hitTest(p), top);
    top->setAlpha(0);
    EXPECT_EQ(stage.hitTest(p), top) << "a clip at alpha 0 still takes input";
    top->setVisible(false);
    EXPECT_EQ(stage.hitTest(p), under) << "an invisible one does not";
    top->setVisible(true);
    top->setMouseEnabled(false);
    EXPECT_EQ(stage.hitTest(p), under) << "click-through";
    EXPECT_EQ(stage.hitTest({150, 150}), nullptr) << "nothing there: the stage";
}

TEST_F(InputTest, ClickThroughCoversAWholeSubtree) {
    auto button = box("button", {0, 0, 100, 100});
    auto blocker = Clip::make("blocker");
    auto pane = box("pane", {0, 0, 100, 100});
    blocker->addChild(pane);
    stage.root()->addChild(button);
    stage.root()->addChild(blocker);
    EXPECT_EQ(stage.hitTest({50, 50}), pane);
    blocker->setMouseChildren(false);
    EXPECT_EQ(stage.hitTest({50, 50}), blocker) << "the clip takes its children's hits";
    blocker->setMouseEnabled(false);
    EXPECT_EQ(stage.hitTest({50, 50}), button) << "and with both off the subtree lets them through";
}

TEST_F(InputTest, AClickNeedsPressAndReleaseOnOneTarget) {
    auto a = box("a", {0, 0, 50, 50}), b = box("b", {100, 0, 50, 50});
    stage.root()->addChild(a);
    stage.root()->addChild(b);
    record(a);
    record(b);
    stage.pointerDown({10, 10});
    stage.pointerUp({10, 10});
    EXPECT_EQ(std::ranges::count(log, "a:click"), 1);
    log.clear();
    stage.pointerDown({10, 10});
    // No new press on b: the button went down over a, so the release on b completes a click for
    // neither.
    stage.pointerMove({110, 10});
    stage.pointerUp({110, 10});
    EXPECT_EQ(std::ranges::count(log, "a:click") + std::ranges::count(log, "b:click"), 0);
    EXPECT_EQ(std::ranges::count(log, "b:mouseUp"), 1) << "the release goes where it lands: no grab";
    // Over and out follow the pointer while the button is held.
    EXPECT_NE(std::ranges::find(log, "a:mouseOut"), log.end());
    EXPECT_NE(std::ranges::find(log, "b:mouseOver"), log.end());
}

TEST_F(InputTest, OverAndRollFollowNestingInOrder) {
    auto outer = box("outer", {0, 0, 100, 100});
    auto inner = box("inner", {10, 10, 20, 20});
    outer->addChild(inner);
    stage.root()->addChild(outer);
    record(outer);
    record(inner);
    stage.pointerMove({50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"outer:rollOver", "outer:mouseOver"}));
    log.clear();
    stage.pointerMove({15, 15});
    // outer hears mouseOut because it is no longer the topmost target, but no rollOut, as the
    // pointer is still inside its subtree. The last entry is inner's mouseOver bubbling up.
    EXPECT_EQ(log, (std::vector<std::string>{"outer:mouseOut", "inner:rollOver", "inner:mouseOver",
                                             "outer:mouseOver"}))
        << "mouse events bubble to the parent; roll events stay";
}

TEST_F(InputTest, ABlockerRaisedUnderAStillPointerGetsItsOverAtTheNextFrame) {
    auto button = box("button", {0, 0, 100, 100});
    stage.root()->addChild(button);
    record(button);
    stage.pointerMove({50, 50});
    stage.pointerDown({50, 50});
    auto blocker = box("blocker", {0, 0, 200, 200});
    record(blocker);
    // No pointer input follows from here on. The hit test has to be repeated by the frame that
    // runs within the 20 ms, or the button would go on counting as the one under the pointer.
    stage.root()->addChild(blocker);
    log.clear();
    clock.advance(20);
    EXPECT_EQ(log, (std::vector<std::string>{"button:mouseOut", "button:rollOut", "blocker:rollOver",
                                             "blocker:mouseOver"}));
}

TEST_F(InputTest, CodeSendsAClickAtOnce) {
    auto btn = box("btn", {0, 0, 10, 10});
    btn->setVisible(false);  // also where no pointer could reach it
    stage.root()->addChild(btn);
    int clicks = 0;
    btn->addEventListener(EventType::Click, Handler([&] { ++clicks; }));
    stage.click(btn);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, QtInputIsTranslated) {
    auto area = box("area", {0, 0, 200, 200});
    stage.root()->addChild(area);
    int lines = 0;
    area->addEventListener(EventType::MouseWheel, Handler([&](Event& e) { lines += e.pointer.wheelLines; }));
    // A notch is an angle delta of 120 and makes three lines, so a line is 40. The small event's
    // 20 is half a line: the first yields 0 and must be remembered, the second completes the line
    // and brings the sum from 3 to 4.
    QWheelEvent notch({50, 50}, {50, 50}, {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    stage.handleQtEvent(&notch);
    EXPECT_EQ(lines, 3) << "one notch is three lines";
    QWheelEvent small({50, 50}, {50, 50}, {}, {0, 20}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    stage.handleQtEvent(&small);
    EXPECT_EQ(lines, 3);
    stage.handleQtEvent(&small);
    EXPECT_EQ(lines, 4) << "small steps add up to whole lines";

    std::vector<std::pair<EventType, std::uint32_t>> keys;
    for (auto type : {EventType::KeyDown, EventType::KeyUp})
        stage.addEventListener(type,
                               Handler([&keys, type](Event& e) { keys.emplace_back(type, e.key.keyCode); }));
    // The last argument marks an auto-repeat. A held key can send repeated releases too, and
    // passing them on would look like the key being let go.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", false);
    stage.handleQtEvent(&down);
    stage.handleQtEvent(&repeatUp);
    stage.handleQtEvent(&up);
    EXPECT_EQ(keys, (std::vector<std::pair<EventType, std::uint32_t>>{{EventType::KeyDown, 65},
                                                                      {EventType::KeyUp, 65}}))
        << "repeated presses stay, repeated releases are dropped";
}

TEST_F(InputTest, TouchActsAsThePointer) {
    auto btn = box("btn", {0, 0, 100, 100});
    stage.root()->addChild(btn);
    record(btn);
    // Static, so that the device outlives the touch events, which hold only a pointer to it.
    static QPointingDevice screen("test touch screen", 1, QInputDevice::DeviceType::TouchScreen,
                                  QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 5,
                                  0);
    auto touch = [&](QEvent::Type type, QEventPoint::State state) {
        QEventPoint point(7, state, {40, 40}, {40, 40});
        QTouchEvent e(type, &screen, Qt::NoModifier, {point});
        stage.handleQtEvent(&e);
    };
    touch(QEvent::TouchBegin, QEventPoint::Pressed);
    touch(QEvent::TouchEnd, QEventPoint::Released);
    // There is no hovering finger: the touch first brings the pointer over the button, and lifting
    // it takes the pointer away, so out and roll-out follow the click.
    EXPECT_EQ(log, (std::vector<std::string>{"btn:rollOver", "btn:mouseOver", "btn:mouseDown", "btn:mouseUp",
                                             "btn:click", "btn:mouseOut", "btn:rollOut"}));
}

// One row: what Qt reports for a key, and the two codes expected from it. keyCode names the key,
// charCode the character, 0 where there is none.
struct KeyCase {
    int qtKey;
    QString text;
    bool keypad;
    std::uint32_t keyCode, charCode;
};

TEST(KeyCodes, TranslatedIntoTheApplicationsCodes) {
    // A and a share key code 65 and differ only in the character. The digit 7 keeps its character
    // 55 but gets key code 103 on the keypad. 33 appears both as the character of ! and as the key
    // code of PageUp, so the two fields must not be mixed up. Delete has a character code without
    // any text, and é a character without a key code.
    const std::vector<KeyCase> cases{
        {Qt::Key_A, "a", false, 65, 97},         {Qt::Key_A, "A", false, 65, 65},
        {Qt::Key_7, "7", false, 55, 55},         {Qt::Key_7, "7", true, 103, 55},
        {Qt::Key_Exclam, "!", false, 49, 33},    {Qt::Key_F1, "", false, 112, 0},
        {Qt::Key_Escape, "\x1b", false, 27, 27}, {Qt::Key_Return, "\r", false, 13, 13},
        {Qt::Key_Space, " ", false, 32, 32},     {Qt::Key_PageUp, "", false, 33, 0},
        {Qt::Key_Back, "", false, key::Back, 0}, {Qt::Key_Left, "", false, 37, 0},
        {Qt::Key_Delete, "", false, 46, 127},    {Qt::Key_Shift, "", false, 16, 0},
        {Qt::Key_Comma, ",", false, 188, 44},    {Qt::Key_Eacute, "é", false, 0, 0xe9},
    };
    for (const auto& c : cases) {
        const auto codes = translateKey(c.qtKey, c.text, c.keypad);
        EXPECT_EQ(codes.keyCode, c.keyCode) << c.qtKey;
        EXPECT_EQ(codes.charCode, c.charCode) << c.qtKey;
    }
    EXPECT_NE(translateKey(Qt::Key_PageUp, "", false).keyCode, key::Back)
        << "Qt's PageUp is not the back key";
}

}  // namespace
}  // namespace vellane::stage::test
