// Shows a seeded map of real tiles in a window at a zoom, to look at the map
// view by eye: drag it, flick it, and write what it shows to a file.
//
//   vellane-mapview [--zoom 1|2|4] [--size WxH] [--scale F] [--squares N]
//                   [--shot out.png] [--pan X,Y] [--catalogue DIR]
//
// The catalogue's art is read from DIR (by default the build's catalogue
// folder beside the program). With --shot it paints once, writes and ends.

#include "SampleMap.h"
#include "maps/rulers/MapRulers.h"
#include "maps/view/MapView.h"
#include "maps/zoom/MapZoom.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/StageWindow.h"
#include "storage/Schema.h"
#include "tiles/view/CatalogueAbilities.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <iostream>

using namespace vellane;

namespace {}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOptions(
        {{"zoom", "1, 2 or 4", "zoom", "1"},
         {"size", "window size", "WxH", "600x1000"},
         {"scale", "device pixel ratio of the shot", "F", "1"},
         {"squares", "squares across and down", "N", "60"},
         {"pan", "view centre", "X,Y", "0,0"},
         {"shot", "write a picture and end", "file"},
         {"catalogue", "catalogue folder", "dir", QCoreApplication::applicationDirPath() + "/../catalogue"}});
    args.process(app);
    const QStringList size = args.value("size").split('x');
    const QStringList pan = args.value("pan").split(',');
    const QString catalogueDir = args.value("catalogue");

    QTemporaryDir dir;
    storage::Database db;
    sample::openMapDatabase(db, dir.filePath("user.db"));
    const int squares = args.value("squares").toInt();
    sample::storeRows(db, sample::sampleMap({.squaresX = squares, .squaresY = squares}));

    const tiles::TileCatalogue catalogue = sample::readCatalogue(catalogueDir);
    sample::CatalogueArt art(catalogueDir);
    stage::Stage stage(QSize(size.value(0).toInt(), size.value(1).toInt()));
    stage.setBackground(QColor("#4a2f18"));
    auto hRuler = stage::ClipLibrary::make("HRuler");
    auto vRuler = stage::ClipLibrary::make("VRuler");
    auto gears = stage::ClipLibrary::make("Gears");
    maps::MapRulers rulers(hRuler, vRuler, gears);
    const QSizeF areaSize = stage.size();
    maps::MapView view(
        {.db = &db,
         .scope = {.mapId = 1},
         .catalogue = &catalogue,
         .art = std::ref(art),
         .area = {.width = double(stage.size().width()), .height = double(stage.size().height())},
         .zoom = args.value("zoom").toInt(),
         .pan = {pan.value(0).toInt(), pan.value(1).toInt()},
         .now = [] { return QDateTime::currentMSecsSinceEpoch(); }});
    view.viewSignals().moved.connect([&](QPointF at) {
        rulers.follow(at);
        rulers.moveRulerGears(static_cast<int>(at.x() - areaSize.width() / 2),
                              static_cast<int>(at.y() - areaSize.height() / 2));
    });
    view.viewSignals().pressed.connect([&] { rulers.setReference(); });
    auto numberTheRulers = [&] {
        rulers.rebuild(view.windowSize().width, view.windowSize().height,
                       {view.content()->x(), view.content()->y()}, view.zoom(), view.initialCoords());
    };
    view.build();
    stage.root()->addChild(view.content());
    stage.root()->addChild(hRuler);
    stage.root()->addChild(vRuler);
    stage.root()->addChild(gears);
    numberTheRulers();
    view.attach(stage);

    // The sextant in the upper left corner and the glass ring beside it.
    auto sextant = stage::ClipLibrary::make("Sextant");
    sextant->setPosition(44, 44);
    auto glassRing = stage::ClipLibrary::make("GlassRing");
    glassRing->setPosition(210, 80);
    stage.root()->addChild(sextant);
    stage.root()->addChild(glassRing);
    maps::MapZoom zoom(view, db,
                       {.sextant = sextant, .glassRingHit = glassRing->child("glassRingHit"), .now = [] {
                            return QDateTime::currentMSecsSinceEpoch();
                        }});
    zoom.chosen.connect([&](int z, maps::MapPoint p) {
        view.rebuild(z, p);
        numberTheRulers();
        zoom.arm();
    });
    zoom.attach(stage);
    zoom.arm();
    stage.addEventListener(stage::EventType::MouseWheel,
                           [&](stage::Event& e) { zoom.wheelZoom(e.pointer.wheelLines); });

    if (args.isSet("shot")) {
        stage.setDevicePixelRatio(args.value("scale").toDouble());
        const QImage shot = stage.snapshot();
        if (!shot.save(args.value("shot"))) {
            std::cerr << "cannot write " << args.value("shot").toStdString() << "\n";
            return 1;
        }
        return 0;
    }
    const QSize wanted = stage.size();  // the window takes the stage to its own size
    stage::StageWindow window(stage);
    window.resize(wanted);
    window.show();
    return app.exec();
}
