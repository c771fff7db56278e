// Numbers read as numbers wherever they stand: the running face's own figures
// are old-style (its 1 reads as I, its 0 as o), so its digits are drawn in
// the figure face, in a field of figures and within a sentence alike.

#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"

#include <QtGui/QGlyphRun>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

#include <gtest/gtest.h>

using namespace vellane::stage;

namespace {

// The family of each glyph run that draws a character of `text` that `pick` takes.
QStringList familiesOf(const TextField& field, const std::function<bool(QChar)>& pick) {
    QStringList families;
    const QString& text = field.text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!pick(text.at(i))) continue;
        for (const QGlyphRun& run : field.layout().glyphRuns(static_cast<int>(i), 1))
            families << run.rawFont().familyName();
    }
    return families;
}

bool digit(QChar c) {
    return c.isDigit();
}
bool letter(QChar c) {
    return c.isLetter();
}

TEST(Figures, DigitsOfTheRollAndOfRunningTextTakeTheFigureFaceAndLettersKeepTheirs) {
    auto library = ClipLibrary::load(ClipLibrary::defaultAssetsDir());
    const QString figures = ClipLibrary::fontFamily(FontRole::Figures);
    const QString body = ClipLibrary::fontFamily(FontRole::Body);
    struct Case {
        const char* clip;
        const char* path;  // the field, by its holder's names
        QString text;
    };
    const Case cases[] = {
        {"YouRolled_pgCNT", "msg/lowHigh", "2d6+3. (6, 6)"},
        {"YouRolled_pgCNT", "msg/uRolled", "Wolfgang rolled 10 with 1d20."},
        {"YouRolled_pgCNT", "msg/onWut", "on 2d6+3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " " + c.path);
        ClipPtr holder = library->create(c.clip);
        const QStringList path = QString(c.path).split('/');
        for (qsizetype i = 0; i + 1 < path.size(); ++i) holder = holder->child(path[i].toStdString());
        auto field = holder->field(path.back().toStdString());
        field->setText(c.text);
        const QStringList drawn = familiesOf(*field, digit);
        ASSERT_FALSE(drawn.isEmpty());
        for (const QString& family : drawn)
            EXPECT_EQ(family.toStdString(), figures.toStdString()) << c.text.toStdString();
        if (field->format().font == body) {
            for (const QString& family : familiesOf(*field, letter))
                EXPECT_EQ(family.toLower().toStdString(), body.toLower().toStdString())
                    << c.text.toStdString();
        }
    }
}

}  // namespace
