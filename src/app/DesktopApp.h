#pragma once

// The application in its window, as the program starts it: the stage, the
// frameless window that shows it, and the application object on both.

#include "app/Startup.h"
#include "platform/device/Window.h"
#include "platform/stage/Stage.h"
#include "platform/stage/StageWindow.h"

namespace vellane {

class DesktopApp {
public:
    DesktopApp();

    // Shows the window maximised; the start-up routine runs as its first frame.
    void show();

    Startup& app() { return app_; }
    stage::StageWindow& window() { return window_; }

private:
    stage::Stage stage_;
    stage::StageWindow window_;
    device::QtAppWindow appWindow_;
    Startup app_;
};

}  // namespace vellane
