/*
 * Picks unused file names and replaces files as a whole.
 */
#include "platform/io/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vellane::io {

QString freeFileName(const QString& folder, const QString& name, const QString& extension) {
    const QDir dir(folder);
    QString candidate = name + extension;
    // The name without a number is tried first, then n counts up from 1. Nothing is created, so
    // the result is free only as of this check.
    for (int n = 1; QFileInfo::exists(dir.filePath(candidate)); ++n) {
        candidate = QStringLiteral("%1 (%2)%3").arg(name).arg(n).arg(extension);
    }
    return dir.filePath(candidate);
}

QString writeAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file, and commit() renames it over the path; until then the
    // old content stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        // Read before cancelWriting(), so that the text describes the failed write.
        QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace vellane::io
