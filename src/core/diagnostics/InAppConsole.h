#pragma once

#include "core/diagnostics/ConsoleLog.h"
#include "platform/stage/Clip.h"

#include <functional>

namespace vellane::core {

// The console over the application: half transparent, never in the way of
// the pointer, shown only for accounts that the service switched it on for.
class InAppConsole {
public:
    struct Hooks {
        std::function<bool()> displayIA;  // the account's switch
        std::function<QDateTime()> now = &QDateTime::currentDateTime;
        // Sets a shown text with the device's wording and the readability
        // font; the shell brings it once it stands.
        std::function<void(const stage::TextFieldPtr&, const QString&)> formatTxt;
    };

    InAppConsole(ConsoleLog& log, stage::ClipPtr clip, Hooks hooks)
        : log_(log), clip_(std::move(clip)), hooks_(std::move(hooks)) {}

    // Adds a line, and with reset first empties the lines on screen.
    void iaAlert(const QString& message, bool reset = false);
    Hooks& hooks() { return hooks_; }

private:
    ConsoleLog& log_;
    stage::ClipPtr clip_;
    Hooks hooks_;
};

}  // namespace vellane::core
