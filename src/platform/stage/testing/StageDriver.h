#pragma once

#include "../Clip.h"
#include "../Clock.h"
#include "../Stage.h"

#include <QImage>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace vellane::stage::testing {

// A step of a test that could not be done: the object is missing, hidden or
// covered by another that would take the press. The message says which.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Drives a stage as a user would, for tests: every press goes through the
// stage's real hit testing at the object's centre on screen, so a missing,
// hidden or covered control fails the step. Time moves only through the
// virtual clock, which the driver installs as the current one.
class StageDriver {
public:
    explicit StageDriver(Stage& stage);
    // Several stages in one test (several applications talking to each
    // other) share one clock, which the test installs itself.
    StageDriver(Stage& stage, VirtualClock& shared);
    ~StageDriver();
    StageDriver(const StageDriver&) = delete;
    StageDriver& operator=(const StageDriver&) = delete;

    Stage& stage() { return stage_; }
    VirtualClock& clock() { return clock_; }

    // An object by name: a path of names joined by ">" from the root's
    // children down ("pages>home>okBtn"), or a single name found anywhere
    // below the root, the first in paint order from the top. Throws
    // DriverError when there is none.
    DisplayObjectPtr find(std::string_view nameOrPath) const;
    bool exists(std::string_view nameOrPath) const;

    // Press and release at the object's centre (or `offset` from it, in stage units).
    void tap(std::string_view nameOrPath, QPointF offset = {});
    void tap(const DisplayObjectPtr& object, QPointF offset = {});
    // Press at the object's centre, move by `by` in `steps` moves that are
    // `msPerStep` apart on the clock, release.
    void drag(std::string_view nameOrPath, QPointF by, int steps = 10, double msPerStep = 5);
    void drag(const DisplayObjectPtr& object, QPointF by, int steps = 10, double msPerStep = 5);
    // Taps the field to focus it and types the text key by key ("\n" is Enter).
    void type(std::string_view fieldNameOrPath, const QString& text);
    void type(const DisplayObjectPtr& field, const QString& text);
    // A key press and release in the application's codes.
    void key(std::uint32_t keyCode, std::uint32_t charCode = 0, Modifiers m = {});
    void wheel(std::string_view nameOrPath, int lines);

    // Moves the clock on, running every timer, tween and frame due on the way.
    void advance(double ms);

    QImage screenshot();
    // Writes the stage as PNG; throws DriverError when the file cannot be written.
    void saveScreenshot(const QString& path);

    // Where a press meant for the object would land, in stage coordinates;
    // throws DriverError when it is not on the stage or would reach another object.
    QPointF pressPoint(const DisplayObjectPtr& object, QPointF offset = {}) const;

private:
    Stage& stage_;
    VirtualClock ownClock_;
    VirtualClock& clock_;
    std::optional<ScopedClock> installed_;
};

}  // namespace vellane::stage::testing
