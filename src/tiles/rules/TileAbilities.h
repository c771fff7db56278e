#pragma once

#include "tiles/rules/TileCodes.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <optional>

namespace vellane::tiles {

// What the tile rules read of a catalogue entry. The catalogue's own record
// carries more (filters, order, texts); this is the part that decides how a
// tile behaves on the map.
struct TileAbilities {
    QString name;
    TileKind kind = TileKind::Area;
    int rNumber = 1;    // art variants 1 .. rNumber
    int rotatable = 1;  // orientations an object tile may take
    bool randomRotate = false;
    int blobZ = 99;  // stacking rank of an area tile
    bool hasDoor = false;
    bool hasWindow = false;
    bool diagonal = false;
    bool path = false;
    QString displayName;

    // Stored values below 1 would divide by zero or never end a cycle.
    int variants() const { return std::max(1, rNumber); }
    int orientations() const { return std::max(1, rotatable); }
    int rotationStep() const { return 360 / orientations(); }
};

// Tile name → abilities. Names are the catalogue's, in lower case.
class TileCatalogue {
public:
    void add(const TileAbilities& tile);
    const TileAbilities* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }
    qsizetype size() const { return tiles_.size(); }

private:
    QHash<QString, TileAbilities> tiles_;
};

// Which variants of which art have loaded since start-up, so that new tiles
// fall back to variant 1 rather than wait for art that is not there yet.
// The image loader lower-cases names; so does this record.
class LoadedArt {
public:
    void record(const QString& tileName, const QString& art, int variant);
    bool has(const QString& tileName, const QString& art, int variant) const;
    // Every variant counts as loaded: for tools and tests that do not care.
    void assumeAllLoaded() { all_ = true; }

private:
    QHash<QString, QList<int>> loaded_;
    bool all_ = false;
};

}  // namespace vellane::tiles
