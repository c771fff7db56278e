// vellane-lookbook DIR
//
// Walks the real application through every screen, on a service of its own,
// at each layout that users meet (600 x 1000, 1920 x 1080, 1080 x 2400) and
// in both faces, the book face and the readable one. The screenshots go to
// DIR/<layout>-<face>/, one contact sheet of each to DIR/<layout>-<face>-N.png.
//
// Each walk runs in a process of its own, because the layout follows the
// screen and an off-screen platform's screen is fixed when it starts.

#include "LocalService.h"
#include "Sheet.h"
#include "Tour.h"
#include "platform/stage/StageWindow.h"
#include "platform/stage/testing/Application.h"
#include "support/WholeApp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <cstdio>

namespace {

const char* const kLayouts[] = {"600x1000", "1920x1080", "1080x2400"};
const char* const kFaces[] = {"book", "readable"};

// The off-screen platform's screen of that size, described in `dir`.
QString screenConfig(const QString& dir, const QString& layout) {
    const QStringList wh = layout.split('x');
    const QString file = dir + "/screen-" + layout + ".json";
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                             "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1.0}]}\n")
                  .arg(wh.value(0), wh.value(1))
                  .toUtf8());
    return file;
}

// One walk, in this process: the screen is the layout's already.
int walkOnce(const QString& shots, bool readable, bool window) {
    vellane::stage::testing::ensureApplication();
    LocalService service;
    if (!service.ready()) {
        std::fprintf(stderr, "lookbook: the service did not start\n");
        return 1;
    }
    QTemporaryDir home;
    vellane::testing::pointSettingsAt(home.path(), service.base());
    int missed = 0;
    {
        vellane::testing::WholeApp whole(home.path());
        Tour tour(whole, service, shots, readable);
        std::unique_ptr<vellane::stage::StageWindow> shown;
        if (window) {
            // On a display: the window paints as the program's does, and
            // the shots are what the display shows.
            shown = std::make_unique<vellane::stage::StageWindow>(whole.stage());
            shown->setGeometry(QGuiApplication::primaryScreen()->geometry());
            shown->show();
            tour.grab = [&] {
                // The window paints on its own frame, after the stage changed.
                shown->requestUpdate();
                for (int i = 0; i < 20; ++i) {
                    QCoreApplication::processEvents();
                    QThread::msleep(10);
                }
                return QGuiApplication::primaryScreen()->grabWindow(shown->winId()).toImage();
            };
        }
        tour.walk();
        missed = static_cast<int>(tour.missed().size());
    }
    return missed == 0 ? 0 : 3;
}

int walkAll(const QString& program, const QString& dir) {
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(dir));
        return 1;
    }
    int failed = 0;
    for (const char* layout : kLayouts)
        for (const char* face : kFaces) {
            const QString name = QStringLiteral("%1-%2").arg(layout, face);
            const QString shots = dir + "/" + name;
            QDir(shots).removeRecursively();
            QProcess walk;
            walk.setProcessChannelMode(QProcess::ForwardedChannels);
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screenConfig(dir, layout));
            walk.setProcessEnvironment(env);
            std::printf("%s\n", qPrintable(name));
            std::fflush(stdout);
            walk.start(program, {"--walk", shots, face});
            walk.waitForFinished(-1);
            if (walk.exitStatus() != QProcess::NormalExit || walk.exitCode() != 0) ++failed;
            if (writeSheets(shots, dir + "/" + name, name) < 0) ++failed;
        }
    std::printf("sheets in %s\n", qPrintable(dir));
    return failed == 0 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    // The walk makes its own application object, as the application would.
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "--walk")
        return walkOnce(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) == "readable",
                        argc == 5 && QByteArray(argv[4]) == "--window");
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: vellane-lookbook DIR\n");
        return 2;
    }
    // The sheets are drawn off screen; each walk is given its own screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return walkAll(QCoreApplication::applicationFilePath(), QDir(argv[1]).absolutePath());
}
