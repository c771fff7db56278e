/*
 * Decides what a whole-map picture contains and where it is saved, without drawing or writing
 * anything itself. drawingEntries sorts stored rows into layers and gives each tile its art code;
 * pictureBounds turns the map's extent into edges, which fitsInOneImage then measures against the
 * limits. The remaining functions build the file's path and the credit line from plain strings.
 */
#include "maps/export/ExportPlan.h"

#include "tiles/rules/TileCodes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <set>
#include <tuple>

namespace vellane::maps {

namespace {

bool isTile(const ExportRow& row) {
    return row.mapObjectType == QLatin1String("NaT") || row.mapObjectType == QLatin1String("tile");
}

// The art of four neighbour digits, when they are a code of the table.
std::optional<QString> canonical(const QString& code) {
    // Only digits that pass this test reach the table; anything else gives nothing, which lets
    // exportArtCode try another reading.
    if (!tiles::isNeighbourDigits(code)) return std::nullopt;
    return tiles::blobber(code).art;
}

}  // namespace

double ExportEntry::key() const {
    // Ids 2 and 20 in one zOrder give equal keys, as 3.2 and 3.20 are the same number; the stable
    // sort in drawingEntries then keeps the order in which they were read.
    return QStringLiteral("%1.%2").arg(zOrder).arg(id).toDouble();
}

QString exportArtCode(const QString& tType) {
    if (auto art = canonical(tType)) return *art;
    // The mark is taken out, the rest looked up as digits, and the mark put back at the end. A
    // code that matches in none of these ways is returned as stored.
    for (const char* mark : {"D", "door", "window"}) {
        QString bare = tType;
        bare.remove(QLatin1String(mark));
        if (auto art = canonical(bare)) return *art + QLatin1String(mark);
    }
    return tType;
}

std::optional<ExportLayers> drawingEntries(const std::vector<ExportRow>& rows) {
    ExportLayers layers;
    std::set<std::tuple<QString, int, int>> taken;
    bool anyTile = false;
    for (const ExportRow& row : rows) {
        if (!isTile(row)) continue;
        anyTile = true;
        const auto kind = tiles::tileKindFromInt(row.blob);
        const bool edge = kind == tiles::TileKind::Edge;
        // The rows come highest first, so the first insert wins and later doubles are dropped. The
        // layer is not part of the key: an area and an object tile of one name on one square are
        // doubles too.
        if (!edge && !taken.insert({row.tileName, row.x, row.y}).second) continue;
        ExportEntry e{.x = row.x,
                      .y = row.y,
                      .tileName = row.tileName,
                      .rotation = row.rotation,
                      .whichTile = row.whichTile,
                      .art = exportArtCode(row.tType),
                      .zOrder = row.zOrder,
                      .id = row.id};
        if (kind == tiles::TileKind::Area)
            layers.area.push_back(std::move(e));
        else if (edge)
            layers.edge.push_back(std::move(e));
        else if (kind == tiles::TileKind::Object)
            layers.object.push_back(std::move(e));
    }
    if (!anyTile) return std::nullopt;
    // Each key is read once, not at every comparison.
    for (auto* list : {&layers.area, &layers.edge, &layers.object}) {
        std::vector<std::pair<double, std::size_t>> order;
        order.reserve(list->size());
        for (std::size_t i = 0; i < list->size(); ++i) order.emplace_back((*list)[i].key(), i);
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<ExportEntry> sorted;
        sorted.reserve(list->size());
        for (const auto& [key, i] : order) sorted.push_back(std::move((*list)[i]));
        *list = std::move(sorted);
    }
    return layers;
}

PictureBounds pictureBounds(const MapExtent& e) {
    PictureBounds b;
    // From 0 to 1000 both ways with only onMinX set, left is -200 and right 900, which is 12
    // columns, while top 100 and bottom 900 give 9 rows. A map under 800 in either direction gets
    // margins on all sides whatever the flags say.
    if (e.maxX - e.minX >= 800 && e.maxY - e.minY >= 800) {
        // A side with only terrain at its edge loses its outermost squares.
        b.left = e.onMinX ? e.minX - 200 : e.minX + 100;
        b.top = e.onMinY ? e.minY - 200 : e.minY + 100;
        b.right = e.onMaxX ? e.maxX + 200 : e.maxX - 100;
        b.bottom = e.onMaxY ? e.maxY + 300 : e.maxY - 100;
    } else {
        b = {e.minX - 200, e.minY - 200, e.maxX + 200, e.maxY + 300};
    }
    // Edges at half a square move inward to a whole hundred: -150 becomes -100 on the left, 1250
    // becomes 1200 on the right.
    if (b.left % 100 != 0) b.left += 50;
    if (b.top % 100 != 0) b.top += 50;
    if (b.right % 100 != 0) b.right -= 50;
    if (b.bottom % 100 != 0) b.bottom -= 50;
    // Both sides grow together, so 5 columns become 7 but 6 become 8.
    while (b.columns() < 7) {
        b.left -= 100;
        b.right += 100;
    }
    return b;
}

bool fitsInOneImage(const PictureBounds& b) {
    // Widened to 64 bits before multiplying, as the pixel count of a huge map would overflow an
    // int. 114 by 114 squares make 63,680,400 pixels and fit; 115 by 115 make 64,802,500 and do
    // not.
    const qint64 w = qint64(b.columns()) * kSquarePixels, h = qint64(b.rows()) * kSquarePixels;
    return w > 0 && h > 0 && w <= kMaxExportSide && h <= kMaxExportSide && w * h <= kMaxExportPixels;
}

QString plainFileName(const QString& mapName) {
    QString name = mapName;
    // "../Caves" becomes ".. Caves", then " Caves", then "Caves": trimming comes last because the
    // earlier steps can leave blanks at the ends.
    name.replace(QLatin1Char('/'), QLatin1Char(' ')).replace(QLatin1Char('\\'), QLatin1Char(' '));
    name.remove(QLatin1String(".."));
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Map") : name;
}

QString proposedFile(const QString& folder, const QString& name, const QString& extension,
                     const std::function<bool(const QString&)>& exists) {
    QString path = QDir(folder).filePath(name + extension);
    for (int n = 1; exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(name).arg(n).arg(extension));
    return path;
}

QString withExtension(const QString& chosen, const QString& extension) {
    return chosen.contains(extension) ? chosen : chosen + extension;
}

QString makerLine(qint64 currentUser, const QString& userName) {
    if (currentUser == 0 || userName == QLatin1String("Prebuilt Maps") ||
        userName.compare(QLatin1String("gridfolioweekly"), Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("by ") + userName;
}

}  // namespace vellane::maps
