#include "core/Startup.h"
#include "platform/device/Window.h"
#include "platform/stage/Stage.h"
#include "platform/stage/StageWindow.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication::setApplicationName("Vellane");
    QApplication::setOrganizationName("Vellane");
    QApplication qtApp(argc, argv);

    vellane::stage::Stage stage;
    stage.setBackground(QColor("#1c1108"));
    vellane::stage::StageWindow window(stage);
    window.setTitle("Vellane");
    window.resize(600, 1000);
    // The application draws its own title bar and resizing frame.
    window.setFlag(Qt::FramelessWindowHint);
    vellane::device::QtAppWindow appWindow(window);

    vellane::Startup app(stage);
    app.setAppWindow(&appWindow);
    window.showMaximized();
    // The start-up routine runs once the window is up, as the first frame.
    QTimer::singleShot(0, [&] { app.launchApp(); });
    return qtApp.exec();
}
