/*
 * Sets up a token builder whose icons are drawn in memory and whose hooks record what the builder
 * asks for. The constructor fills the hooks first and then calls useLibrary, which makes the
 * builder from them. A test that changes the hooks or the library calls useLibrary again.
 */
#include "TokenFixture.h"

#include "platform/stage/testing/Application.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

namespace vellane::tokens::testing {

QImage squareIcon(int n) {
    QImage image(72 * n, 72 * n, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the clear ground has to be filled in.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRect(24 * n, 24 * n, 24 * n, 24 * n), Qt::white);
    return image;
}

std::shared_ptr<stage::ClipLibrary> TokenFixture::shippedLibrary() {
    stage::testing::ensureApplication();
    // Loaded once and shared by the tests in this process.
    static auto shipped = stage::ClipLibrary::load(stage::ClipLibrary::defaultAssetsDir());
    return shipped;
}

std::shared_ptr<stage::ClipLibrary> TokenFixture::libraryWithout(const QStringList& classLines) {
    stage::testing::ensureApplication();
    static QTemporaryDir dir;
    static int copies = 0;
    const QString root = dir.path() + QStringLiteral("/assets%1").arg(++copies);
    const QString assets = stage::ClipLibrary::defaultAssetsDir();
    QDir().mkpath(root + "/clips");
    QFile::link(assets + "/art", root + "/art");
    QFile source(assets + "/clips/tokens/tokens.clip");
    source.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(source.readAll());
    // A line must match the file exactly, or it stays in.
    for (const QString& line : classLines) text.replace(line + '\n', QString());
    QFile copy(root + "/clips/tokens.clip");
    copy.open(QIODevice::WriteOnly);
    copy.write(text.toUtf8());
    // Closing writes out the buffered text before the library reads it.
    copy.close();
    return stage::ClipLibrary::load(root);
}

TokenFixture::TokenFixture() {
    hooks.loadIcon = [this](const QString& file, std::function<void(const QImage&)> place) {
        iconsAsked << file;
        // The second character of the path is the size: "x3icons/bow.png" gives 3, a 216 pixel
        // icon.
        place(squareIcon(file.mid(1, 1).toInt()));
    };
    hooks.addTMover = [this](const stage::ClipPtr& t) { movers.push_back(t); };
    useLibrary(shippedLibrary());
}

void TokenFixture::useLibrary(std::shared_ptr<stage::ClipLibrary> lib) {
    library = std::move(lib);
    // The scene is fetched through a function, so later changes to it reach the same builder.
    builder = std::make_unique<TokenBuilder>(
        *library, listeners, random, settings, [this] { return scene; }, hooks);
}

}  // namespace vellane::tokens::testing
