#include "Application.h"

#include <QGuiApplication>

namespace vellane::stage::testing {

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vellane-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt's platform down from static destructors,
    // after the test framework has finished, crashes in Qt's input devices.
    new QGuiApplication(argc, argv);
}

}  // namespace vellane::stage::testing
