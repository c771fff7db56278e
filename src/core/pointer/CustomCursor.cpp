/*
 * Draws the mouse pointer as a clip on the stage root and keeps its place, visibility and frame in
 * step with the mouse and the loading state. `setUpCustomCursor` picks the graphic, adds the clip
 * and registers the stage listeners that drive the rest. Frames are changed through `show`, which
 * records the frame in `currentCursorPos` so that a replaced clip starts on it. Between
 * `toggleCursorOn` and `cursorLoadingOff` the timer turns the frames, and presses and releases
 * leave them alone.
 */
#include "core/pointer/CustomCursor.h"

#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "storage/Database.h"

namespace vellane::core {

using stage::EventType;
using stage::Handler;

CustomCursor::CustomCursor(ListenerRegistry& registry, stage::Stage& stage, storage::Database& db,
                           Hooks hooks)
    : registry_(registry), stage_(stage), db_(db), hooks_(std::move(hooks)) {}

CustomCursor::~CustomCursor() {
    // The timer's handler points at this object, so it must not tick during or after destruction.
    loadingCursorTimer.stop();
}

// The first row wins; an empty table is given the current graphic, so later runs find a stored
// choice.
QString CustomCursor::storedGraphic() {
    const auto rows = db_.callDB(storage::Db::App, "cursor", "graphic");
    if (!rows.empty()) return rows.front()["graphic"].toText();
    db_.insertDB(storage::Db::App, static_cast<std::int64_t>(hooks_.now()), "cursor", {"graphic"},
                 {theCustCursor});
    return theCustCursor;
}

void CustomCursor::setUpCustomCursor(bool moving) {
    theCustCursor = storedGraphic();
    // The stored name gets a suffix: "Gauntlet" looks up the clip "GauntletCursorV". The fallback
    // below changes only this local name, so the stored choice is kept.
    QString className = moving ? "MoveCursor" : theCustCursor + "CursorV";
    // A choice that this build has no pointer for shows the default one.
    if (!stage::ClipLibrary::shared().has(className.toStdString())) className = defaultGraphic + "CursorV";
    customCursor = stage::ClipLibrary::make(className.toStdString());
    customCursor->setName("customCursor");
    stage_.root()->addChild(customCursor);
    customCursor->setPosition(stage_.mousePosition().x(), stage_.mousePosition().y());
    customCursorOn = true;
    registry_.addEL(loadingCursorTimer, EventType::Timer, Handler(this, &CustomCursor::tickCursorUp),
                    "tickCursorUp");
    core::callHook(hooks_.hideSystemPointer);
    customCursor->setRotation(0);
    // The clip lies right under the mouse; taking no mouse input, it leaves clicks to what is
    // beneath it.
    customCursor->setMouseEnabled(false);
    customCursor->setMouseChildren(false);
    customCursor->setBlendMode(stage::BlendMode::Layer);
    customCursor->gotoAndStop(int(currentCursorPos));

    registry_.addEL(stage_, EventType::MouseDown, Handler(this, &CustomCursor::customCursorDown),
                    "customCursorDown");
    registry_.addEL(stage_, EventType::MouseUp, Handler(this, &CustomCursor::customCursorUp),
                    "customCursorUp");
    registry_.addEL(stage_, EventType::MouseMove, Handler(this, &CustomCursor::firstCursorMove),
                    "firstCursorMove");
    registry_.addEL(stage_, EventType::MouseMove, Handler(this, &CustomCursor::followPointer),
                    "followPointer");
    registry_.addEL(stage_, EventType::MouseOut, Handler(this, &CustomCursor::outStageCursor),
                    "outStageCursor");
    registry_.addEL(stage_, EventType::MouseLeave, Handler(this, &CustomCursor::outStageCursor),
                    "outStageCursor");
    registry_.addEL(stage_, EventType::MouseOver, Handler(this, &CustomCursor::overStageCursor),
                    "overStageCursor");
}

void CustomCursor::replaceCursor(bool moving) {
    // Has to happen before the set-up overwrites `customCursor`, or the old clip would stay on the
    // stage with nothing here pointing to it.
    if (customCursor) stage_.root()->removeChild(*customCursor);
    setUpCustomCursor(moving);
}

void CustomCursor::show(unsigned frame) {
    // Recorded even with no clip, so one built later opens on this frame.
    currentCursorPos = frame;
    if (customCursor) customCursor->gotoAndStop(int(frame));
}

void CustomCursor::toggleCursorOn() {
    registry_.addEL(loadingCursorTimer, EventType::Timer, Handler(this, &CustomCursor::tickCursorUp),
                    "tickCursorUp");
    if (!customCursor) return;
    customCursor->setAlpha(loadingAlpha);
    // Frame 3 shows at once; the first tick moves on to frame 4 after `loadingStepMs`.
    show(3);
    loadingCursorTimer.start();
    customCursor->setRotation(0);
}

void CustomCursor::tickCursorUp() {
    // With a clip of 5 frames the turn runs 3, 4, 5, 2, 3 and so on.
    unsigned next = currentCursorPos + 1;
    // The turn goes on through the drag frame, not back to the first loading one.
    if (customCursor && next > unsigned(customCursor->totalFrames())) next = 2;
    show(next);
}

void CustomCursor::cursorLoadingOff(const QString&) {
    show(1);
    loadingCursorTimer.stop();
    if (customCursor) {
        customCursor->setRotation(0);
        customCursor->setAlpha(1);
    }
    // `toggleCursorOn` adds the handler again for the next loading.
    registry_.removeEL(loadingCursorTimer, EventType::Timer, Handler(this, &CustomCursor::tickCursorUp));
}

void CustomCursor::customCursorDown() {
    if (core::callHook(hooks_.loadingIsOn)) return;
    const Handler drag(this, &CustomCursor::checkCCDrag);
    // Removed before it is added, so a second press with no release between them leaves one
    // registration.
    registry_.removeEL(stage_, EventType::MouseMove, drag);
    registry_.addEL(stage_, EventType::MouseMove, drag, "checkCCDrag");
}

void CustomCursor::checkCCDrag() {
    // A press alone keeps the resting frame; each move asks again until a drag is under way, then
    // the check takes itself off.
    if (!core::callHook(hooks_.dragging)) return;
    show(2);
    registry_.removeEL(stage_, EventType::MouseMove, Handler(this, &CustomCursor::checkCCDrag));
}

void CustomCursor::customCursorUp() {
    if (core::callHook(hooks_.loadingIsOn)) return;
    registry_.removeEL(stage_, EventType::MouseMove, Handler(this, &CustomCursor::checkCCDrag));
    show(1);
}

void CustomCursor::firstCursorMove() {
    if (customCursor) customCursor->setVisible(true);
    // Needed for one move only; from then on the out and over handlers decide visibility.
    registry_.removeEL(stage_, EventType::MouseMove, Handler(this, &CustomCursor::firstCursorMove));
}

void CustomCursor::followPointer() {
    if (!customCursor) return;
    customCursor->setPosition(stage_.mousePosition().x(), stage_.mousePosition().y());
    // Always on top of whatever was added since.
    stage_.root()->setChildIndex(*customCursor, stage_.root()->numChildren() - 1);
}

void CustomCursor::outStageCursor() {
    if (customCursor) customCursor->setVisible(false);
}

void CustomCursor::overStageCursor() {
    if (customCursor) customCursor->setVisible(true);
}

}  // namespace vellane::core
