/*
 * Cuts the folder's shots into runs of at most 24 and paints each run as one grid. The first shot
 * of a run sets the card size for its whole sheet. The first sheet that cannot be saved ends the
 * work, and those before it stay on disk.
 */
#include "Sheet.h"

#include <QtCore/QDir>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

constexpr int kColumns = 6;
constexpr int kRows = 4;    // cards a sheet, at most
constexpr int kCell = 440;  // the longer side of a card's picture
constexpr int kGap = 24;
constexpr int kCaption = 40;
constexpr int kHeading = 70;
const QColor kWood(0x2b, 0x1d, 0x12);
const QColor kLight(0xf6, 0xea, 0xd0);

// A shot of 1600 by 800 becomes 440 by 220, and one of 800 by 1600 becomes 220 by 440.
QSize cardSize(QSize shot) {
    return shot.scaled(kCell, kCell, Qt::KeepAspectRatio);
}

bool writeSheet(const QStringList& files, const QString& out, const QString& heading) {
    // Needs at least one file; the loop in writeSheets() never passes an empty run.
    const QSize card = cardSize(QImage(files.front()).size());
    const int columns = std::min<int>(kColumns, static_cast<int>(files.size()));
    // Rounds up: 8 files make 6 columns and (8 + 5) / 6 = 2 rows, while 3 files make a sheet only
    // 3 columns wide.
    const int rows = static_cast<int>((files.size() + columns - 1) / columns);
    QImage sheet(kGap + columns * (card.width() + kGap), kHeading + rows * (card.height() + kCaption + kGap),
                 QImage::Format_RGB32);
    sheet.fill(kWood);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(kLight);
    QFont big("Liberation Sans", 28, QFont::Bold);
    p.setFont(big);
    p.drawText(QRect(kGap, 0, sheet.width(), kHeading), Qt::AlignVCenter, heading);
    QFont small("Liberation Sans", 15);
    p.setFont(small);
    for (int i = 0; i < files.size(); ++i) {
        const QImage shot(files[i]);
        const QPoint at(kGap + (i % columns) * (card.width() + kGap),
                        kHeading + (i / columns) * (card.height() + kCaption + kGap));
        // A shot of other proportions than the first is stretched to the card.
        p.drawImage(QRect(at, card), shot);
        // Moved out by one so that the frame runs around the picture and covers none of it.
        p.drawRect(QRect(at, card).adjusted(-1, -1, 0, 0));
        p.drawText(QRect(at.x(), at.y() + card.height(), card.width(), kCaption), Qt::AlignCenter,
                   QFileInfo(files[i]).completeBaseName());
    }
    p.end();
    return sheet.save(out);
}

}  // namespace

int writeSheets(const QString& shotsDir, const QString& prefix, const QString& heading) {
    const QDir dir(shotsDir);
    QStringList files;
    for (const QString& name : dir.entryList({"*.png"}, QDir::Files, QDir::Name)) files << dir.filePath(name);
    int sheets = 0;
    // 30 shots give a sheet of 24 and one of 6; an empty folder gives no sheet and returns 0.
    for (qsizetype from = 0; from < files.size(); from += kColumns * kRows) {
        const QString out = QStringLiteral("%1-%2.png").arg(prefix).arg(++sheets);
        if (!writeSheet(files.mid(from, kColumns * kRows), out, heading)) return -1;
    }
    return sheets;
}
