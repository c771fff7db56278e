/*
 * Works out which drop shadow a tile has and where it lies. An image name is cut down to a tile
 * name, a fixed table gives the name's class, and the class gives a growth in percent.
 * computeShadow then turns the growth and the rotation into a size and a position. Three names get
 * a hand-drawn clip from customShadowOf and are absent from the table.
 */
#include "tiles/rules/Shadows.h"

#include <QHash>

#include <array>
#include <cmath>
#include <initializer_list>

namespace vellane::tiles {

namespace {

// Growth of the classes 0 to 7; the largest positive size comes last, after
// the three wall sizes.
constexpr std::array<int, 8> kShadowArray{2, 4, 8, 12, -35, -20, -10, 24};

// Built on the first call and kept. Names must be entered in lower case, since shadowClassOf
// lowers the name it looks up.
const QHash<QString, int>& shadowClasses() {
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        auto add = [&](int cls, std::initializer_list<const char*> names) {
            for (const char* n : names) t.insert(QString::fromLatin1(n), cls);
        };
        add(0, {"bearskin", "bedroll", "haybed", "militarytent", "planks", "sail", "spiralstaircase",
                "town-well", "trash-pile", "wolfskin"});
        add(1, {"armorrack",      "battering-ram",  "bellows",        "berrybush",      "bones",
                "bookshelf",      "brambles",       "brazier",        "campfire",       "cannon",
                "cart",           "catapult",       "cavegems",       "coffin",         "cross-spiked-walls",
                "fallenlog",      "firepit",        "footlocker",     "giantmushrooms", "hearth",
                "ladder",         "metal-spikes",   "mounted-trophy", "nest",           "ore",
                "pile-of-skulls", "railcart",       "rope-coil",      "rowboat",        "shipwheel",
                "spidereggs",     "stalagmites",    "stone-rubble",   "tanning-rack",   "tapestry",
                "throne",         "toadstools",     "treasure-chest", "treestump",      "weaponrack",
                "wooden-spikes",  "woodenbarricade"});
        add(2, {"altar",       "anvil",   "ballista", "barrel",     "bassonet",       "bed-double",
                "bed-single",  "boulder", "cairn",    "crate",      "firewood",       "forgepit",
                "keg",         "pew",     "sailboat", "stonearch",  "strategy-table", "table-rectangular",
                "table-round", "toilet",  "tomb",     "waterwheel", "windmill"});
        add(3, {"autumnal-trees-indiv", "crowsnest", "parapet-tower", "tower-top", "trees-indiv"});
        add(4, {"brickedgeindiv", "glasswall-indiv", "pillarwall-indiv", "ship-decking-edge-indiv",
                "stone-wall-edge-indiv", "woodwall-indiv"});
        add(5, {"graybrickwallind", "parapet-indiv", "redbrickwallind", "wall-indiv"});
        add(6, {"cave-in-indiv"});
        add(7, {"spike-post"});
        return t;
    }();
    return table;
}

// One row for each 45 degrees, width factor first. At 0 the extra size spills right and down by
// itself; at 180 the row {-1, -1} shifts it left and up in the tile's own units, which a half turn
// shows as right and down.
constexpr std::array<std::pair<double, double>, 8> kShadowR{{
    {0, 0},
    {0, -0.5},
    {0, -1},
    {-0.5, -1},
    {-1, -1},
    {-1, -0.5},
    {-1, 0},
    {-0.5, 0},
}};

}  // namespace

QString tileNameOfImage(const QString& imageName) {
    QString file = imageName.toLower();
    // With no slash, lastIndexOf gives -1 and the whole name is kept. "art/Crate_red_1.png"
    // becomes "crate"; a file without "_" keeps its extension.
    file = file.mid(file.lastIndexOf(u'/') + 1);
    const auto cut = file.indexOf(u'_');
    return cut < 0 ? file : file.left(cut);
}

std::optional<int> shadowClassOf(const QString& tileName) {
    const auto it = shadowClasses().constFind(tileName.toLower());
    return it == shadowClasses().cend() ? std::nullopt : std::optional(*it);
}

// A class outside 0 to 7 makes at() throw; a negative one turns into a huge index.
int shadowGrowth(int shadowClass) {
    return kShadowArray.at(static_cast<std::size_t>(shadowClass));
}

std::optional<QString> customShadowOf(const QString& tileName) {
    const QString name = tileName.toLower();
    if (name == u"column" || name == u"target-dummy" || name == u"chair")
        return QStringLiteral("Shadow_") + name;
    return std::nullopt;
}

QPointF shadowFactors(int rotation) {
    double r = rotation;
    while (r < 0) r += 360;
    while (r > 360) r -= 360;
    // The loops leave 360 as it is, and lround can also reach 8, so the remainder folds both onto
    // row 0. For example, -90 becomes 270 and takes row 6, while 350 rounds to 8 and takes row 0.
    const int row = static_cast<int>(std::lround(r / 45.0)) % 8;
    return {kShadowR[static_cast<std::size_t>(row)].first, kShadowR[static_cast<std::size_t>(row)].second};
}

ShadowGeometry computeShadow(QSizeF picture, QPointF picturePos, int rotation, int growth) {
    ShadowGeometry g;
    // On a 100 by 100 picture, 24 gives 124 by 124, and -35 gives 100 by 135.
    g.size = growth < 0
                 ? QSizeF(picture.width(), picture.height() * (1 + (-growth) / 100.0))
                 : QSizeF(picture.width() * (1 + growth / 100.0), picture.height() * (1 + growth / 100.0));
    g.widthDiff = g.size.width() - picture.width();
    g.heightDiff = g.size.height() - picture.height();
    g.position = shadowPositionAfterTurn(picturePos, rotation, g.widthDiff, g.heightDiff);
    return g;
}

// Needs only the differences computeShadow stored, so a turn leaves the size alone. A picture at
// (10, 10) with differences of 24 and a rotation of 180 puts the shadow at (-14, -14).
QPointF shadowPositionAfterTurn(QPointF picturePos, int rotation, double widthDiff, double heightDiff) {
    const QPointF f = shadowFactors(rotation);
    return {picturePos.x() + f.x() * widthDiff, picturePos.y() + f.y() * heightDiff};
}

}  // namespace vellane::tiles
