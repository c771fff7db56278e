/*
 * GoogleTest finds these global overloads through argument-dependent lookup, since Qt's text types
 * are global too.
 */
#pragma once

// Failures print Qt's texts as texts, not as their bytes.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"';
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x2028)
            *os << "\\u" << std::hex << static_cast<unsigned>(c.unicode()) << std::dec;
        else
            *os << QString(c).toStdString();
    }
    *os << '"';
}
// Entries join unquoted and unescaped, unlike a single text.
inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << texts.join(" | ").toStdString();
}
