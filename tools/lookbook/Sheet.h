#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Lays the screenshots of one folder out on contact sheets, in the order of
// their names, each captioned with its name: `prefix`-1.png, `prefix`-2.png...
// Returns the number of sheets written, or -1 when one could not be.
int writeSheets(const QString& shotsDir, const QString& prefix, const QString& heading);
