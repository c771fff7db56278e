/*
 * Gathers headings and cards with their places and draws them only when a sheet is full or the
 * caller finishes. section() and add() move a cursor made of x_, y_ and rowHeight_; newRow() and
 * flush() set it back. paint() works from the stored places alone, so all decisions on layout are
 * made before drawing starts. finish() must be called last, since nothing else writes the sheet
 * still being filled. A sheet that cannot be saved does not stop the rest, but makes finish()
 * return -1.
 */
#include "ContactSheets.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <cstdio>

namespace {

constexpr int kWidth = 1800, kHeight = 1600;  // one sheet, in units; pixels are twice as many
constexpr int kMargin = 36;
constexpr int kGap = 28;
constexpr int kPad = 10;        // parchment around each piece
constexpr int kLabel = 44;      // room for the two lines under a card
constexpr int kHeading = 40;    // a file's heading
constexpr int kTitleBand = 56;  // the sheet's own title
// Cards start kPad further in than headings, because their parchment reaches that far left of the
// picture: 46 - 10 is the margin of 36 again.
constexpr int kFirstX = kMargin + kPad, kFirstY = kMargin + kTitleBand;

const QColor kWood(0x3a, 0x26, 0x16), kParchment(0xea, 0xd8, 0xad), kFaint(0x7a, 0x64, 0x44);
const QColor kLight(0xf6, 0xea, 0xd0), kDimLight(0xd8, 0xc4, 0x9a), kAccent(0xc8, 0x55, 0x3f);

QFont font(const char* family, int pixels, bool bold = false) {
    QFont f(QString::fromUtf8(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

// A new sheet starts below its title.
ContactSheets::ContactSheets(QString dir) : dir_(std::move(dir)), x_(kFirstX), y_(kFirstY) {}

void ContactSheets::section(const QString& heading) {
    // A height above 0 means the row holds a card; the heading must go below it.
    if (rowHeight_ > 0) newRow();
    // Keeps a heading off the foot of the sheet: with y_ above 1452 it moves to the next one.
    if (y_ + kHeading + kGap + kLabel > kHeight - kMargin) flush();
    section_ = heading;
    placeHeading(heading);
}

void ContactSheets::placeHeading(const QString& text) {
    placed_.push_back({Heading{text}, QPoint(kMargin, y_)});
    y_ += kHeading + kGap / 2;
}

void ContactSheets::add(const Card& card) {
    const QSize size = card.image.size() / 2;
    // The first card of a row is placed however wide it is, as a new row would give it no more
    // room.
    if (rowHeight_ > 0 && x_ + size.width() + kPad > kWidth - kMargin) newRow();
    if (y_ + size.height() + 2 * kPad + kLabel > kHeight - kMargin) {
        flush();
        // flush() has put the cursor at the top, so the repeated heading takes the first place and
        // the card goes below it.
        if (!section_.isEmpty()) placeHeading(section_ + QStringLiteral(", continued"));
    }
    placed_.push_back({card, QPoint(x_, y_ + kPad)});
    // A picture 200 wide moves the cursor by 248. Narrower than 120, it still takes 120, which
    // leaves room for its text.
    x_ += std::max(size.width(), 120) + kGap + 2 * kPad;
    // The tallest card sets the height of the whole row.
    rowHeight_ = std::max(rowHeight_, size.height() + 2 * kPad + kLabel);
}

int ContactSheets::finish() {
    flush();
    return failed_ ? -1 : sheets_;
}

void ContactSheets::newRow() {
    x_ = kFirstX;
    y_ += rowHeight_ + kGap / 2;
    rowHeight_ = 0;
}

void ContactSheets::paint(QPainter& p, const Placed& placed) const {
    if (const auto* heading = std::get_if<Heading>(&placed.item)) {
        p.setPen(kLight);
        p.setFont(font("Pirata One", 24));
        p.drawText(QRect(placed.at.x(), placed.at.y(), kWidth, kHeading - 8), Qt::AlignLeft | Qt::AlignBottom,
                   heading->text);
        p.setPen(QPen(kAccent, 1.5));
        p.drawLine(placed.at.x(), placed.at.y() + kHeading - 4, kWidth - kMargin,
                   placed.at.y() + kHeading - 4);
        return;
    }
    const Card& card = std::get<Card>(placed.item);
    QImage image = card.image;
    // With this ratio the picture is drawn at half its pixel size, but size() still counts pixels,
    // hence the division by 2 below.
    image.setDevicePixelRatio(2);
    const QRect picture(placed.at, image.size() / 2);
    // Each piece lies on a card of parchment, the ground most of them are made for.
    p.setPen(QPen(kFaint, 1));
    p.setBrush(kParchment);
    p.drawRoundedRect(picture.adjusted(-kPad, -kPad, kPad, kPad), 6, 6);
    p.drawImage(placed.at, image);
    const int below = picture.bottom() + kPad + 6;
    p.setPen(kLight);
    p.setFont(font("Liberation Sans", 15, true));
    p.drawText(QRect(placed.at.x() - kPad, below, 480, 20), Qt::AlignLeft, card.title);
    p.setPen(kDimLight);
    p.setFont(font("Liberation Sans", 13));
    p.drawText(QRect(placed.at.x() - kPad, below + (card.title.isEmpty() ? 0 : 19), 480, 18), Qt::AlignLeft,
               card.subtitle);
}

void ContactSheets::flush() {
    // Nothing placed means no sheet, so finish() right after a flush adds no blank one.
    if (placed_.empty()) return;
    QImage sheet(kWidth * 2, kHeight * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(kWood);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(kLight);
    p.setFont(font("Pirata One", 34));
    p.drawText(QRect(kMargin, kMargin - 8, kWidth, kTitleBand), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("The clip library"));
    // Figures in a face whose 1 does not read as I.
    p.setFont(font("Liberation Serif", 22));
    // The count rises only when the file name is made, so the sheet being drawn is sheets_ + 1.
    p.drawText(QRect(kMargin, kMargin, kWidth - 2 * kMargin, kTitleBand), Qt::AlignRight | Qt::AlignTop,
               QStringLiteral("sheet %1").arg(sheets_ + 1));
    for (const Placed& placed : placed_) paint(p, placed);
    p.end();

    const QString path = QStringLiteral("%1/contact-%2.png").arg(dir_).arg(++sheets_, 2, 10, QChar(u'0'));
    if (sheet.save(path)) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        failed_ = true;
    }
    // Cleared after a failed save too, so that the next sheet starts fresh.
    placed_.clear();
    x_ = kFirstX;
    y_ = kFirstY;
    rowHeight_ = 0;
}
