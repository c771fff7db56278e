#include "app/DesktopApp.h"

#include <QColor>
#include <QTimer>

namespace vellane {

DesktopApp::DesktopApp() : window_(stage_), appWindow_(window_), app_(stage_) {
    stage_.setBackground(QColor("#1c1108"));
    window_.setTitle("Vellane");
    window_.resize(600, 1000);
    // The application draws its own title bar and resizing frame.
    window_.setFlag(Qt::FramelessWindowHint);
    app_.setAppWindow(&appWindow_);
}

void DesktopApp::show() {
    window_.showMaximized();
    QTimer::singleShot(0, [this] { app_.launchApp(); });
}

}  // namespace vellane
