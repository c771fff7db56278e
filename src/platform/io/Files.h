#pragma once

#include <QByteArray>
#include <QString>

namespace vellane::io {

// `name` + `extension` in the folder, or, while that is taken, the name with
// a number in brackets: "Keep.png", "Keep (1).png", "Keep (2).png" ...
QString freeFileName(const QString& folder, const QString& name, const QString& extension);

// Replaces the file at once or not at all; an empty text on success, else
// what went wrong.
QString writeAtomically(const QString& path, const QByteArray& bytes);

}  // namespace vellane::io
