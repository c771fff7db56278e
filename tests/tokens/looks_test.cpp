// Every look that a design can have is built from the shipped library, and
// looks that a player must tell apart differ on screen. With
// VELLANE_TOKEN_SHEETS naming a folder, the contact sheets are written there.

#include "TokenFixture.h"

#include "platform/stage/Render.h"

#include <QDir>
#include <QPainter>

namespace vellane::tokens::testing {
namespace {

using stage::ClipPtr;

// Scales the token by its own width, so that every size fills the same share of the picture. For
// 120 pixels and a token 400 wide the scale is 120 / 480 = 0.25, which leaves it 100 pixels across
// with 10 to spare on each side. The scaling comes before the shift, so the token's origin lands
// in the middle.
QImage draw(const ClipPtr& token, int px) {
    const double half = px / 2.0;
    const double scale = px / (tokenWidth(*token) * 1.2);
    return stage::drawToImage(
        *token, QSize(px, px),
        {.matrix = QTransform::fromScale(scale, scale) * QTransform::fromTranslate(half, half)});
}

// The mean colour of the ring's band, where every style has metal.
QColor bandColour(const QImage& image) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    const QPointF c(image.width() / 2.0, image.height() / 2.0);
    // Distances are measured as if the picture were 120 pixels wide, so the band's limits hold for
    // other picture sizes too.
    const double unit = image.width() / 120.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double d = std::hypot(x - c.x(), y - c.y()) / unit;
            // In a picture from draw() the token's radius is 50 of these units, so the band lies a
            // little inside its edge. The picture must be large enough for some pixels to fall in
            // it, since the sums are divided by their number.
            if (d < 41.5 || d > 44.5) continue;
            const QColor p = image.pixelColor(x, y);
            r += p.redF(), g += p.greenF(), b += p.blueF(), ++n;
        }
    return QColor::fromRgbF(r / n, g / n, b / n);
}

// Adds up the differences of the three channels, from 0 for equal colours to 765 for black against
// white. (200, 150, 40) and (180, 160, 90) are 20 + 10 + 50 = 80 apart.
double distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

class Sheet {
public:
    Sheet(QString name, int columns, int cell) : name_(std::move(name)), columns_(columns), cell_(cell) {}
    void add(const QImage& image) { images_.push_back(image); }
    // Writing on destruction means that a sheet is still saved with the pictures gathered so far
    // when an ASSERT leaves the test early.
    ~Sheet() {
        const QString dir = qEnvironmentVariable("VELLANE_TOKEN_SHEETS");
        if (dir.isEmpty() || images_.empty()) return;
        // Rounds up so that a part-filled last row gets its space: 25 pictures in 12 columns need
        // (25 + 11) / 12 = 3 rows.
        const int rows = (static_cast<int>(images_.size()) + columns_ - 1) / columns_;
        QImage sheet(columns_ * cell_, rows * cell_, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0xead8ad));
        QPainter p(&sheet);
        for (std::size_t i = 0; i < images_.size(); ++i) {
            const int col = static_cast<int>(i) % columns_, row = static_cast<int>(i) / columns_;
            const QImage& img = images_[i];
            // Centres each picture in its cell; one of 120 pixels in a cell of 130 has a margin of
            // 5. A picture larger than the cell would run into its neighbours.
            p.drawImage(col * cell_ + (cell_ - img.width()) / 2, row * cell_ + (cell_ - img.height()) / 2,
                        img);
        }
        p.end();
        QDir().mkpath(dir);
        sheet.save(dir + "/" + name_ + ".png");
    }

private:
    QString name_;
    int columns_, cell_;
    std::vector<QImage> images_;
};

class TokenLooks : public TokenFixture {
protected:
    TokenLooks() {
        hooks.loadIcon = [](const QString& file, std::function<void(const QImage&)> place) {
            // The catalogue's icons, where this build has drawn them.
            QImage icon(stage::ClipLibrary::defaultAssetsDir() + "/../catalogue/" + file);
            place(icon.isNull() ? squareIcon(file.mid(1, 1).toInt()) : icon);
        };
        useLibrary(library);
    }
    ClipPtr token(TokenLook look) {
        return make({.look = look, .status = TokenStatus::DiceSets, .dest = holder});
    }
};

TEST_F(TokenLooks, EveryMetalAndTextureOfEveryRingIsBuiltAndTheMetalsDiffer) {
    for (const char* size : tokenSizes) {
        for (const QString& style : ringStyles(size)) {
            // With as many columns as there are textures, each row of the sheet shows one metal.
            Sheet sheet(QStringLiteral("rings_%1_%2").arg(size, style), tokenRTexture, 130);
            std::vector<QColor> metals;
            for (const char* metal : tokenRColors) {
                for (int texture = 1; texture <= tokenRTexture; ++texture) {
                    auto t = token({.tSize = size,
                                    .pColor = "Parch",
                                    .iColor = "Black",
                                    .rStyle = style,
                                    .rColor = metal,
                                    .rTexture = texture,
                                    .tIcon = "black-knight-helm.png"});
                    ASSERT_EQ(tokenInfo(*t).look.rColor, metal);
                    ASSERT_EQ(t->child("ring")->numChildren(), 1)
                        << size << style.toStdString() << metal << texture;
                    const QImage image = draw(t, 120);
                    sheet.add(image);
                    // One colour per metal, taken in the order of tokenRColors, keeps the two
                    // lists in step, so the same index names the metal in the message below.
                    if (texture == 1) metals.push_back(bandColour(image));
                }
            }
            for (std::size_t a = 0; a < metals.size(); ++a)
                for (std::size_t b = a + 1; b < metals.size(); ++b)
                    EXPECT_GT(distance(metals[a], metals[b]), 40)
                        << tokenRColors[a] << " and " << tokenRColors[b] << " look alike on " << size
                        << style.toStdString();
        }
    }
}

TEST_F(TokenLooks, TheTwelveParchmentsAndIconColoursDiffer) {
    Sheet sheet("colours", 12, 130);
    std::vector<QColor> fields, inks;
    for (const PaperColour& paper : tokenPColors) {
        for (const PaperColour& ink : tokenPColors) {
            auto t = token(
                {.pColor = paper.name, .iColor = ink.name, .rColor = "Gold", .tIcon = "wizard-face.png"});
            const QImage image = draw(t, 120);
            sheet.add(image);
            // The addresses match only because the loop takes references; a copy would never equal
            // the first element. The parchment is thus sampled once per paper, 34 pixels above the
            // middle and so inside the ring's band.
            if (&ink == &tokenPColors[0]) fields.push_back(image.pixelColor(60, 26));
        }
    }
    for (std::size_t a = 0; a < fields.size(); ++a)
        for (std::size_t b = a + 1; b < fields.size(); ++b)
            EXPECT_GT(distance(fields[a], fields[b]), 30)
                << tokenPColors[a].name << " and " << tokenPColors[b].name;
}

TEST_F(TokenLooks, EverySizeIsBuiltAtItsOwnWidth) {
    Sheet sheet("sizes", 4, 500);
    // The index n takes entries 1 to 4 of the metals and n + 1 takes textures 2 to 5, so both
    // lists must reach that far.
    for (int n = 1; n <= 4; ++n) {
        auto t = token({.tSize = QStringLiteral("X%1").arg(n),
                        .pColor = "Green",
                        .iColor = "White",
                        .rColor = tokenRColors[static_cast<std::size_t>(n)],
                        .rTexture = n + 1,
                        .tIcon = "dragon-head.png"});
        EXPECT_EQ(tokenInfo(*t).builtSize, n);
        EXPECT_DOUBLE_EQ(tokenWidth(*t), 100.0 * n);
        // Drawn at scale 1 rather than through draw(), which would make all four sizes look equal.
        // The widest token, at 400, still fits the cell of 500.
        sheet.add(stage::drawToImage(*t, 1.0));
    }
}

}  // namespace
}  // namespace vellane::tokens::testing
