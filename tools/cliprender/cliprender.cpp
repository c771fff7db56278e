// vellane-cliprender CLASS -o out.png [--frame F] [--scale S] [--names] [--assets DIR]
// vellane-cliprender --all DIR [--assets DIR]
//
// Renders one clip class to PNG, or every class of the library onto contact
// sheets (DIR/contact-01.png, ...), each frame of a class beside the next and
// each empty text field showing its own name, so that the layout shows.

#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Render.h"

#include "ContactSheets.h"

#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <cstdio>
#include <map>

using namespace vellane::stage;

namespace {

struct Options {
    QString className;
    QString output;
    QString allDir;
    QString assets;
    QString frame;
    double scale = 2;
    bool names = false;
};

std::optional<Options> readOptions(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == u"-o" && more)
            o.output = args[++i];
        else if (a == u"--all" && more)
            o.allDir = args[++i];
        else if (a == u"--assets" && more)
            o.assets = args[++i];
        else if (a == u"--frame" && more)
            o.frame = args[++i];
        else if (a == u"--scale" && more)
            o.scale = args[++i].toDouble();
        else if (a == u"--names")
            o.names = true;
        else if (!a.startsWith(u'-') && o.className.isEmpty())
            o.className = a;
        else
            return std::nullopt;
    }
    const bool one = !o.className.isEmpty() && !o.output.isEmpty() && o.allDir.isEmpty();
    const bool all = o.className.isEmpty() && o.output.isEmpty() && !o.allDir.isEmpty();
    if (!(one || all) || o.scale <= 0) return std::nullopt;
    return o;
}

// Puts each empty text field's name into it, so that a sheet shows where text goes.
void nameEmptyFields(DisplayObject& object) {
    if (auto* field = dynamic_cast<TextField*>(&object)) {
        if (field->text().isEmpty())
            field->setText(QStringLiteral("«%1»").arg(QString::fromStdString(field->name())));
        return;
    }
    if (auto* clip = dynamic_cast<Clip*>(&object))
        for (const auto& child : clip->children()) nameEmptyFields(*child);
}

void goToFrame(Clip& clip, const QString& frame) {
    bool number = false;
    const int n = frame.toInt(&number);
    if (number)
        clip.gotoAndStop(n);
    else
        clip.gotoAndStop(frame.toStdString());
}

int renderOne(const ClipLibrary& library, const Options& o) {
    ClipPtr clip = library.create(o.className.toStdString());
    if (!o.frame.isEmpty()) goToFrame(*clip, o.frame);
    if (o.names) nameEmptyFields(*clip);
    const QImage image = drawToImage(*clip, o.scale);
    if (image.isNull() || !image.save(o.output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(o.output));
        return 1;
    }
    return 0;
}

// --- Contact sheets

constexpr int kCardMax = 360;  // the longest side of one frame's picture, in units

// One card for each frame of the class, each empty text field showing its name.
std::vector<ContactSheets::Card> cardsOf(const ClipLibrary& library, const QString& name) {
    std::vector<ContactSheets::Card> cards;
    const ClassDef* cls = library.find(name.toStdString());
    for (int frame = 1; frame <= cls->frameCount; ++frame) {
        ClipPtr clip = library.create(name.toStdString());
        clip->gotoAndStop(frame);
        nameEmptyFields(*clip);
        const QRectF bounds = clip->localBounds();
        const double scale = std::min(1.0, kCardMax / std::max({bounds.width(), bounds.height(), 1.0}));
        const QString label = cls->frameLabels.value(frame - 1);
        cards.push_back(
            {frame == 1 ? name : QString(),
             cls->frameCount > 1 ? QStringLiteral("%1 %2").arg(frame).arg(label).trimmed() : QString(),
             drawToImage(*clip, scale * 2)});
    }
    return cards;
}

// Every class, grouped by the file that holds it.
int renderAll(const ClipLibrary& library, const QString& dir) {
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(dir));
        return 1;
    }
    const QDir clips(library.assetsDir() + QStringLiteral("/clips"));
    std::map<QString, QStringList> byFile;
    for (const QString& name : library.classNames())
        byFile[clips.relativeFilePath(library.find(name.toStdString())->pos.file)] << name;
    ContactSheets sheets(dir);
    for (const auto& [file, names] : byFile) {
        sheets.section(file);
        for (const QString& name : names)
            for (const auto& card : cardsOf(library, name)) sheets.add(card);
    }
    return sheets.finish() > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A renderer to files needs no window system.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto options = readOptions(app.arguments());
    if (!options) {
        std::fprintf(
            stderr,
            "usage: vellane-cliprender CLASS -o out.png [--frame F] [--scale S] [--names] [--assets DIR]\n"
            "       vellane-cliprender --all DIR [--assets DIR]\n");
        return 2;
    }
    try {
        auto library =
            ClipLibrary::load(options->assets.isEmpty() ? ClipLibrary::defaultAssetsDir() : options->assets);
        return options->allDir.isEmpty() ? renderOne(*library, *options)
                                         : renderAll(*library, options->allDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
