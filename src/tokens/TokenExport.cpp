/*
 * Saves a token as a PNG picture. After the user confirms, the token is drawn at double size,
 * encoded and written under a file name made from its name. On the desktop the user picks the
 * place and a folder is opened; elsewhere permission is asked first, and the written file is
 * uploaded after a short wait. The callbacks hold a plain pointer to the exporter, so it must
 * outlive open dialogs, the wait and the upload.
 */
#include "tokens/TokenExport.h"

#include "platform/stage/Render.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vellane::tokens {

QImage tokenExportImage(const stage::DisplayObject& token) {
    // The designer may show a large token shrunk to fit its page: the
    // picture takes the token at its own size, tilt included, not as shrunk.
    const QRectF own = QTransform().rotate(token.rotation()).mapRect(token.localBounds());
    const double w = std::ceil(own.width()), h = std::ceil(own.height());
    // The scale applies before the shift, so the token's origin lands on (w, h), the middle of the
    // picture. Bounds of 100 by 100 around the origin fill a picture of 200 by 200, with the
    // corner at (50, 50) going to (200, 200).
    stage::DrawOptions options{.matrix = QTransform::fromScale(2, 2) * QTransform::fromTranslate(w, h),
                               .background = QColor(255, 255, 255, 0)};
    return stage::drawToImage(token, QSize(static_cast<int>(2 * w), static_cast<int>(2 * h)), options);
}

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 10);  // fast compression
    return bytes;
}

QString tokenFileStem(const QString& tokenName) {
    static const QRegularExpression unfit(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString stem = tokenName;
    stem.replace(unfit, QStringLiteral("_"));
    // A name of dots alone would name the folder itself or its parent.
    stem = stem.trimmed();
    while (stem.startsWith(u'.')) stem.remove(0, 1);
    // "Orc: Boss/2" comes out as "Orc_ Boss_2", while ".." has nothing left and becomes "Token".
    return stem.isEmpty() ? QStringLiteral("Token") : stem;
}

QString freeTokenPath(const QString& folder, const QString& tokenName) {
    const QString stem = folder + u'/' + tokenFileStem(tokenName);
    QString path = stem + QStringLiteral(".png");
    // The plain name is tried first; if Orc.png and Orc (1).png exist, the result is Orc (2).png.
    for (int n = 1; QFileInfo::exists(path); ++n) path = stem + QStringLiteral(" (%1).png").arg(n);
    return path;
}

void TokenExporter::saveTokenPNG(const stage::DisplayObjectPtr& token, const QString& tokenName) {
    if (hooks_.desktop) return confirmed(token, tokenName);
    hooks_.askPermission([this, token, tokenName](bool granted) {
        if (granted)
            confirmed(token, tokenName);
        else
            hooks_.dialog(QStringLiteral("We cannot download your token without your permission."), {}, {});
    });
}

void TokenExporter::confirmed(const stage::DisplayObjectPtr& token, const QString& tokenName) {
    hooks_.dialog(QStringLiteral("Do you want to download the token, %1?").arg(tokenName),
                  QStringLiteral("Save Token"), [this, token, tokenName] {
                      // The picture is drawn only on confirmation, so it shows the token as it is
                      // then. The captured pointer keeps the token alive until that point.
                      const QByteArray png = encodePng(tokenExportImage(*token));
                      if (hooks_.desktop)
                          saveOnDesktop(png, tokenName);
                      else
                          saveAndUpload(png, tokenName);
                  });
}

void TokenExporter::saveOnDesktop(const QByteArray& png, const QString& tokenName) {
    QDir().mkpath(folder());
    const auto picked =
        hooks_.saveDialog(QStringLiteral("Save Your Token"), freeTokenPath(folder(), tokenName));
    if (!picked) return;
    QFile file(*picked);
    // A write that takes fewer bytes than the picture has counts as a failure, just like a file
    // that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size()) {
        hooks_.dialog(QStringLiteral("%1 could not be saved.").arg(tokenName), {}, {});
        return;
    }
    file.close();
    hooks_.openFolder(folder());
}

void TokenExporter::saveAndUpload(const QByteArray& png, const QString& tokenName) {
    QDir().mkpath(folder());
    const QString path = freeTokenPath(folder(), tokenName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) {
        hooks_.dialog(QStringLiteral("%1 has failed to download.").arg(tokenName), {}, {});
        return;
    }
    // Closing flushes the file, which the upload is given by path and not as bytes.
    file.close();
    hooks_.later(500, [this, path, tokenName] { upload(path, tokenName); });
}

void TokenExporter::upload(const QString& path, const QString& tokenName) {
    // The account and the authorization are read here, after the wait, not when the user
    // confirmed.
    io::HttpRequest request{
        .method = io::HttpMethod::Post,
        .url = hooks_.baseURL() + "upload?accountName=" + QByteArray::number(hooks_.currentUser()),
        .headers = {{"Authorization", "Bearer " + hooks_.authToken().toUtf8()}}};
    hooks_.http->upload(
        request, {.field = "token", .filePath = path, .contentType = "image/png"},
        {.finished =
             [this, path, tokenName](int, const QByteArray&) {
                 // The local file only serves the upload and goes once that has finished; after a
                 // failure it stays in the folder.
                 QFile::remove(path);
                 hooks_.dialog(
                     QStringLiteral("%1 has been successfully downloaded. You will receive an email with "
                                    "the path to the file shortly.")
                         .arg(tokenName),
                     {}, {});
             },
         .failed =
             [this, tokenName](const io::HttpFailure&) {
                 hooks_.dialog(QStringLiteral("%1 has failed to download.").arg(tokenName), {}, {});
             }});
}

}  // namespace vellane::tokens
