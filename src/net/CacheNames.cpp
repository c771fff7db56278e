/*
 * Turns image names into paths under the storage root and deletes the files behind them. Both
 * cachePath and deleteCached go through cacheName, so a name it refuses gets no path here.
 */
#include "net/CacheNames.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace vellane::net {

const QStringList& cacheFolders() {
    static const QStringList folders{"bbicons", "x1icons", "x2icons", "x3icons", "x4icons", "tilesets"};
    return folders;
}

std::optional<CacheName> cacheName(const QString& imageName) {
    // Lower case comes first, so "X1Icons/Orc.png" matches its folder and becomes
    // "x1icons/orc.png".
    const QString lower = imageName.toLower();
    const qsizetype slash = lower.indexOf('/');
    if (slash < 0) return std::nullopt;
    // The split is at the first slash, so "x1icons/a/b.png" leaves "a/b.png" as the file and is
    // refused below.
    CacheName name{lower.left(slash), lower.mid(slash + 1)};
    if (!cacheFolders().contains(name.folder)) return std::nullopt;
    if (name.file.isEmpty() || name.file == "." || name.file == ".." || name.file.contains('/') ||
        name.file.contains('\\') || name.file.contains(QChar(0)) || name.file.contains(':'))
        return std::nullopt;
    return name;
}

std::optional<QString> cachePath(const QString& storageRoot, const QString& imageName) {
    const auto name = cacheName(imageName);
    if (!name) return std::nullopt;
    return storageRoot + name->name();
}

void deleteCached(const QString& storageRoot, const QStringList& imageNames) {
    for (const QString& image : imageNames)
        if (const auto path = cachePath(storageRoot, image); path && QFile::exists(*path))
            QFile::remove(*path);  // one that cannot go stays, without a word
}

}  // namespace vellane::net
