/*
 * Names the application, shows its DesktopApp and returns the event loop's exit code.
 */
#include "app/DesktopApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication::setApplicationName("Vellane");
    QApplication::setOrganizationName("Vellane");
    QApplication qtApp(argc, argv);
    vellane::DesktopApp app;
    app.show();
    return qtApp.exec();
}
