#pragma once

// Names of the image cache. A name from the service or a peer becomes a path
// that is read, written and deleted, so only a known folder and one plain
// file name are accepted.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace vellane::net {

const QStringList& cacheFolders();  // bbicons, x1icons .. x4icons, tilesets

struct CacheName {
    QString folder;
    QString file;
    QString name() const { return folder + '/' + file; }
};

// The lower-cased name split into its folder and file, or nothing when it is
// not a known folder followed by one plain file name.
std::optional<CacheName> cacheName(const QString& imageName);

// The file of a name under the storage root (which ends in "/").
std::optional<QString> cachePath(const QString& storageRoot, const QString& imageName);

// Deletes the cached files of these names where they exist; names that are
// not cache names are skipped.
void deleteCached(const QString& storageRoot, const QStringList& imageNames);

}  // namespace vellane::net
