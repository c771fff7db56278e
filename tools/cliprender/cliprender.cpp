// vellane-cliprender CLASS -o out.png [--frame F] [--scale S] [--names] [--assets DIR]
// vellane-cliprender --all DIR [--assets DIR]
//
// Renders one clip class to PNG, or every class of the library onto contact
// sheets (DIR/contact-01.png, ...), each frame of a class beside the next and
// each empty text field showing its own name, so that the layout shows.

#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Render.h"

#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <cstdio>
#include <functional>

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

constexpr int kSheetWidth = 1800;
constexpr int kCellMax = 400;  // the longest side of one frame's picture
constexpr int kGap = 28;
constexpr int kLabel = 52;
constexpr int kPad = 10;  // parchment around each piece

struct Cell {
    QString title;
    QString subtitle;
    QImage image;
};

std::vector<Cell> cellsOf(const ClipLibrary& library, const QString& name) {
    std::vector<Cell> cells;
    const ClassDef* cls = library.find(name.toStdString());
    for (int frame = 1; frame <= cls->frameCount; ++frame) {
        ClipPtr clip = library.create(name.toStdString());
        clip->gotoAndStop(frame);
        nameEmptyFields(*clip);
        const QRectF bounds = clip->localBounds();
        const double longest = std::max({bounds.width(), bounds.height(), 1.0});
        const double scale = std::min(1.0, kCellMax / longest);
        const QString label = cls->frameLabels.value(frame - 1);
        cells.push_back(
            {frame == 1 ? name : QString(),
             cls->frameCount > 1 ? QStringLiteral("%1 %2").arg(frame).arg(label).trimmed() : QString(),
             drawToImage(*clip, scale * 2)});
    }
    return cells;
}

// The table the pieces lie on: a dark wood colour with light labels, so that
// parchment, brass and light text all show.
class SheetWriter {
public:
    explicit SheetWriter(QString dir) : dir_(std::move(dir)) {}

    void add(const std::vector<Cell>& cells) {
        for (const Cell& cell : cells) {
            const QSize size = cell.image.size() / 2;
            if (x_ + size.width() + kPad > kSheetWidth - kGap) newRow();
            if (y_ + size.height() + kLabel > kSheetHeight - kGap) flush();
            placed_.push_back({cell, QPoint(x_, y_)});
            x_ += std::max(size.width(), 120) + kGap + 2 * kPad;
            rowHeight_ = std::max(rowHeight_, size.height() + kLabel);
        }
    }

    int finish() {
        flush();
        return sheets_;
    }

private:
    static constexpr int kSheetHeight = 1400;

    void newRow() {
        x_ = kGap + kPad;
        y_ += rowHeight_ + kGap + 2 * kPad;
        rowHeight_ = 0;
    }

    void flush() {
        if (placed_.empty()) return;
        QImage sheet(kSheetWidth * 2, kSheetHeight * 2, QImage::Format_ARGB32_Premultiplied);
        sheet.setDevicePixelRatio(2);
        sheet.fill(QColor(0x3a, 0x26, 0x16));
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const auto& [cell, at] : placed_) {
            QImage image = cell.image;
            image.setDevicePixelRatio(2);
            const QRect picture(at, image.size() / 2);
            // Each piece lies on a card of parchment, the ground most of them are made for.
            p.setPen(QPen(QColor(0x7a, 0x64, 0x44), 1));
            p.setBrush(QColor(0xea, 0xd8, 0xad));
            p.drawRoundedRect(picture.adjusted(-kPad, -kPad, kPad, kPad), 6, 6);
            p.drawImage(at, image);
            const int below = picture.bottom() + kPad + 6;
            p.setPen(QColor(0xf6, 0xea, 0xd0));
            p.setFont(QFont(QStringLiteral("Liberation Sans"), 11, QFont::Bold));
            p.drawText(QRect(at.x() - kPad, below, 400, 18), Qt::AlignLeft, cell.title);
            p.setPen(QColor(0xd8, 0xc4, 0x9a));
            p.setFont(QFont(QStringLiteral("Liberation Sans"), 10));
            p.drawText(QRect(at.x() - kPad, below + (cell.title.isEmpty() ? 0 : 16), 400, 16), Qt::AlignLeft,
                       cell.subtitle);
        }
        p.end();
        const QString path = QStringLiteral("%1/contact-%2.png").arg(dir_).arg(++sheets_, 2, 10, QChar(u'0'));
        if (!sheet.save(path))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        else
            std::printf("%s\n", qPrintable(path));
        placed_.clear();
        x_ = kGap + kPad;
        y_ = kGap + kPad;
        rowHeight_ = 0;
    }

    QString dir_;
    std::vector<std::pair<Cell, QPoint>> placed_;
    int x_ = kGap + kPad, y_ = kGap + kPad, rowHeight_ = 0, sheets_ = 0;
};

int renderAll(const ClipLibrary& library, const QString& dir) {
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(dir));
        return 1;
    }
    SheetWriter writer(dir);
    for (const QString& name : library.classNames()) writer.add(cellsOf(library, name));
    return writer.finish() > 0 ? 0 : 1;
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
