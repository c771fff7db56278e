#pragma once

// What the killed application and the test that kills it say to each other:
// the map's rows as a set two sides can compare, and the change the
// application was making, with what that change may do to the rows.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>

namespace killtest {

// id → "tileName x y".
using RowSet = std::map<qint64, QString>;

inline QString rowsLine(const RowSet& rows) {
    QStringList parts;
    for (const auto& [id, what] : rows) parts << QString::number(id) + ":" + what;
    return parts.join(',');
}

inline RowSet parseRows(const QString& line) {
    RowSet rows;
    for (const QString& part : line.split(',', Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(':');
        rows[part.left(colon).toLongLong()] = part.mid(colon + 1);
    }
    return rows;
}

inline QString rowAt(const QString& tile, int x, int y) {
    return QString("%1 %2 %3").arg(tile).arg(x).arg(y);
}

// One change of the editing run, in map units: a tap with the barrel brush
// or the object eraser on one square, or a swath from one square to another
// with the area tile or the area eraser.
struct Change {
    enum class Kind { Put, Erase, Swath, SwathErase };
    Kind kind = Kind::Put;
    int x = 0, y = 0;    // the square tapped, or where the swath starts
    int x2 = 0, y2 = 0;  // where the swath ends

    static constexpr const char* kWords[] = {"put", "erase", "swath", "swath-erase"};

    QString line() const {
        QString out = QString("%1 %2 %3").arg(kWords[int(kind)]).arg(x).arg(y);
        if (kind == Kind::Swath || kind == Kind::SwathErase) out += QString(" %1 %2").arg(x2).arg(y2);
        return out;
    }
    static std::optional<Change> parse(const QString& line) {
        const QStringList w = line.split(' ', Qt::SkipEmptyParts);
        if (w.size() < 3) return std::nullopt;
        Change c;
        for (int k = 0; k < 4; ++k)
            if (w[0] == kWords[k]) c.kind = Kind(k);
        c.x = w[1].toInt();
        c.y = w[2].toInt();
        if (w.size() >= 5) {
            c.x2 = w[3].toInt();
            c.y2 = w[4].toInt();
        }
        return c;
    }
    bool inRect(int px, int py) const {
        return px >= std::min(x, x2) && px <= std::max(x, x2) && py >= std::min(y, y2) &&
               py <= std::max(y, y2);
    }
};

// Why `after` cannot follow `before` through `change` (landed or not), or
// nothing when it can. The tile rules decide what each change does:
//  - a barrel tap takes away the barrel on its square, if there is one, and
//    otherwise lays one;
//  - an eraser tap takes away the top tile of its square: its object, or,
//    without one, its area tile;
//  - a swath of the area tile lays it on each square of the rectangle that
//    lacks it and takes nothing away; its neighbours are redrawn under the
//    same ids;
//  - a swath of the area eraser takes away, across the rectangle, the tile
//    that is on top where it starts: barrels when a barrel stands there.
// A tap is stored in one transaction, whole or not at all; a swath is
// stored in batches, so a swath cut short has laid (or erased) some of its
// squares.
inline QString unexplained(const RowSet& before, const RowSet& after, const std::optional<Change>& change) {
    auto holds = [&](const QString& what) {
        for (const auto& [id, w] : before)
            if (w == what) return true;
        return false;
    };
    auto mayGo = [&](const QString& what) {
        if (!change) return false;
        const Change& c = *change;
        switch (c.kind) {
            case Change::Kind::Put:
                return what == rowAt("barrel", c.x, c.y);
            case Change::Kind::Erase:
                return what ==
                       rowAt(holds(rowAt("barrel", c.x, c.y)) ? "barrel" : "cracked-square", c.x, c.y);
            case Change::Kind::Swath:
                return false;
            case Change::Kind::SwathErase: {
                const QString top = holds(rowAt("barrel", c.x, c.y))           ? "barrel"
                                    : holds(rowAt("cracked-square", c.x, c.y)) ? "cracked-square"
                                                                               : QString();
                const QStringList w = what.split(' ');
                return !top.isEmpty() && w[0] == top && c.inRect(w[1].toInt(), w[2].toInt());
            }
        }
        return false;
    };
    auto mayCome = [&](const QString& what) {
        if (!change || holds(what)) return false;
        const Change& c = *change;
        const QStringList w = what.split(' ');
        if (c.kind == Change::Kind::Put) return what == rowAt("barrel", c.x, c.y);
        return c.kind == Change::Kind::Swath && w[0] == "cracked-square" &&
               c.inRect(w[1].toInt(), w[2].toInt());
    };

    QStringList wrong;
    int changed = 0;
    for (const auto& [id, what] : before) {
        const auto found = after.find(id);
        if (found == after.end()) {
            ++changed;
            if (!mayGo(what)) wrong << QString("row %1 (%2) was lost").arg(id).arg(what);
        } else if (found->second != what) {
            wrong << QString("row %1 (%2) became %3").arg(id).arg(what, found->second);
        }
    }
    for (const auto& [id, what] : after)
        if (!before.count(id)) {
            ++changed;
            if (!mayCome(what)) wrong << QString("row %1 (%2) came from nowhere").arg(id).arg(what);
        }
    const bool tap = change && (change->kind == Change::Kind::Put || change->kind == Change::Kind::Erase);
    if (tap && changed > 1) wrong << QString("one tap changed %1 rows").arg(changed);
    return wrong.join("; ");
}

}  // namespace killtest
