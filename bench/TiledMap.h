#pragma once

// The sample map written as a TMX file of the catalogue's own pictures, for
// comparing the export with Tiled's command-line renderer: one tile layer
// for each depth of the squares' stacks, in the rows' order, each picture a
// tile of an image collection, turns as the format's flips.

#include "../tools/mapview/SampleMap.h"
#include "maps/export/ExportPlan.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtGui/QImageReader>

#include <algorithm>
#include <map>
#include <vector>

namespace bench {

// The picture a row shows, as the catalogue names its files.
inline QString pictureOf(const vellane::tiles::TileRow& row) {
    const QString variant = QString::number(std::max(1, row.whichTile));
    if (row.blob == 0) return "tilesets/" + row.tileName + "_x_" + variant + ".png";
    return "tilesets/" + row.tileName + "_" + vellane::maps::exportArtCode(row.tType) + "_" + variant +
           ".png";
}

// Writes `rows` as a TMX map of `tilePixels` squares; whether it could.
inline bool writeTmx(const std::vector<vellane::tiles::TileRow>& rows, const QString& catalogueDir,
                     const QString& path, int tilePixels) {
    using Cell = std::pair<int, int>;
    std::map<Cell, std::vector<const vellane::tiles::TileRow*>> stacks;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (const auto& r : rows) {
        const Cell cell{r.XX / 100, r.YY / 100};
        stacks[cell].push_back(&r);
        x0 = std::min(x0, cell.first), y0 = std::min(y0, cell.second);
        x1 = std::max(x1, cell.first), y1 = std::max(y1, cell.second);
    }
    if (stacks.empty()) return false;
    std::size_t depth = 0;
    for (auto& [cell, stack] : stacks) {
        std::sort(stack.begin(), stack.end(), [](auto* a, auto* b) { return a->zOrder < b->zOrder; });
        depth = std::max(depth, stack.size());
    }
    QMap<QString, int> ids;  // picture → tile id
    for (const auto& r : rows)
        if (const QString file = pictureOf(r);
            !ids.contains(file) && QFileInfo::exists(catalogueDir + "/" + file))
            ids.insert(file, static_cast<int>(ids.size()));
    const int width = x1 - x0 + 1, height = y1 - y0 + 1;
    QString out;
    out +=
        QString(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                "\n<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"%1\" "
                "height=\"%2\" tilewidth=\"%3\" tileheight=\"%3\" infinite=\"0\">\n")
            .arg(width)
            .arg(height)
            .arg(tilePixels);
    out += QString(
               " <tileset firstgid=\"1\" name=\"art\" tilewidth=\"%1\" tileheight=\"%1\" tilecount=\"%2\" "
               "columns=\"0\">\n")
               .arg(tilePixels)
               .arg(ids.size());
    for (auto it = ids.begin(); it != ids.end(); ++it) {
        const QSize size = QImageReader(catalogueDir + "/" + it.key()).size();
        out += QString("  <tile id=\"%1\"><image width=\"%2\" height=\"%3\" source=\"%4\"/></tile>\n")
                   .arg(it.value())
                   .arg(size.width())
                   .arg(size.height())
                   .arg(catalogueDir + "/" + it.key());
    }
    out += " </tileset>\n";
    // Quarter turns clockwise as the format's flip bits: diagonal, horizontal, vertical.
    const quint32 turns[4] = {0, 0xA0000000u, 0xC0000000u, 0x60000000u};
    for (std::size_t layer = 0; layer < depth; ++layer) {
        out += QString(
                   " <layer id=\"%1\" name=\"depth %1\" width=\"%2\" height=\"%3\">\n  <data "
                   "encoding=\"csv\">\n")
                   .arg(layer + 1)
                   .arg(width)
                   .arg(height);
        QStringList cells;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                auto it = stacks.find({x, y});
                quint32 gid = 0;
                if (it != stacks.end() && layer < it->second.size()) {
                    const auto& r = *it->second[layer];
                    if (const auto id = ids.find(pictureOf(r)); id != ids.end())
                        gid = static_cast<quint32>(*id + 1) | turns[(r.rotationInt / 90) & 3];
                }
                cells << QString::number(gid);
            }
        out += cells.join(',') + "\n  </data>\n </layer>\n";
    }
    out += "</map>\n";
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(out.toUtf8()) > 0;
}

}  // namespace bench
