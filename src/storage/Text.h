#pragma once

// The stored form of user text: ' and & are written as markers, so that
// text from earlier versions and from the service compares equal to ours.

#include <QtCore/QString>

namespace vellane::storage {

inline QString dBizeText(const QString& text) {
    QString out = text;
    out.replace('\'', QStringLiteral("<SINGLE-QUOTE>"));
    out.replace('&', QStringLiteral("<AMPERSAND>"));
    return out;
}

inline QString unDBizeText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("<SINGLE-QUOTE>"), QStringLiteral("'"));
    out.replace(QStringLiteral("<AMPERSAND>"), QStringLiteral("&"));
    return out;
}

}  // namespace vellane::storage
