#pragma once

// The filter keys by which the tile catalogue is browsed: each matches the
// tiles whose `set` holds it, "favorite" stands for the user's favourite
// tiles and "all" for every other key at once.

#include <QString>
#include <QStringList>

#include <vector>

namespace vellane::tiles {

struct TileFilter {
    QString key;
    QString caption;
    QString icon;  // the library clip is "TileFilter_" + icon
};

// tileFilteringIcons, in the order the strips show them.
const std::vector<TileFilter>& tileFilters();
const TileFilter* findTileFilter(const QString& key);

inline const QString kFavoriteFilter = QStringLiteral("favorite");
inline const QString kAllFilter = QStringLiteral("all");

// The keys a choice adds to the current filter: the key itself, or for
// "all" every other key of the table.
QStringList keysOfChoice(const QString& key);

}  // namespace vellane::tiles
