/*
 * Turns the codes stored for tiles into the art to draw, the turn that shows it and the side an
 * edge tile holds. A code is four digits, one for each side in the order of Side, with an optional
 * suffix. The suffix and the digits are taken apart, the digits go through a table that covers
 * sixteen patterns with six pieces of art, and the suffix is put back on the result. Nothing here
 * keeps state between calls.
 */
#include "tiles/rules/TileCodes.h"

#include <array>

namespace vellane::tiles {

namespace {

struct BlobberEntry {
    const char* code;
    const char* art;
    int rotation;
};

// A turn of 90 degrees moves every digit of the art one side on, north to east to south to west.
// Art "0001" has west set, so 270 degrees bring it to south, which is code "0010".
constexpr std::array<BlobberEntry, 16> kBlobbers{{
    {"0000", "0000", 0},
    {"0001", "0001", 0},
    {"0010", "0001", 270},
    {"0011", "0011", 0},
    {"0100", "0001", 180},
    {"0101", "0101", 0},
    {"0110", "0011", 270},
    {"0111", "0111", 0},
    {"1000", "0001", 90},
    {"1001", "0011", 90},
    {"1010", "0101", 90},
    {"1011", "0111", 90},
    {"1100", "0011", 180},
    {"1101", "0111", 180},
    {"1110", "0111", 270},
    {"1111", "1111", 0},
}};

constexpr std::array<const char*, 12> kAreaArt{
    "0000",  "0001",  "0011",     "0101",     "0111",       "1111",
    "0001D", "0011D", "0111door", "0101door", "0111window", "0101window",
};

// Strips one suffix word from a code, wherever the tools put it.
QString without(QStringView code, QStringView word) {
    QString s = code.toString();
    s.remove(word.toString(), Qt::CaseInsensitive);
    return s;
}

}  // namespace

Suffix suffixOf(QStringView code) {
    // The words are looked for before the letter, since "1010Door" also holds a capital D and
    // would otherwise count as a cut.
    if (code.contains(u"door", Qt::CaseInsensitive)) return Suffix::Door;
    if (code.contains(u"window", Qt::CaseInsensitive)) return Suffix::Window;
    if (code.contains(u'D')) return Suffix::Cut;
    return Suffix::None;
}

QString suffixText(Suffix s) {
    switch (s) {
        case Suffix::None:
            return {};
        case Suffix::Cut:
            return QStringLiteral("D");
        case Suffix::Door:
            return QStringLiteral("door");
        case Suffix::Window:
            return QStringLiteral("window");
    }
    return {};
}

bool isNeighbourDigits(QStringView code) {
    if (code.size() != 4) return false;
    for (QChar c : code)
        if (c != u'0' && c != u'1') return false;
    return true;
}

ArtTurn blobber(QStringView fourDigits) {
    for (const auto& e : kBlobbers)
        if (fourDigits == QLatin1String(e.code)) return {QString::fromLatin1(e.art), e.rotation};
    return {QStringLiteral("0000"), 0};
}

QString digitsOf(QStringView code) {
    // The words go first: dropping the D of "Door" beforehand would leave "oor", which no longer
    // matches.
    QString s = without(without(code, u"door"), u"window");
    s.remove(u'D');
    return s.left(4);
}

QString canonicalAreaArt(QStringView code) {
    const Suffix suffix = suffixOf(code);
    // Without a suffix the whole code is looked up, so "x" draws "0000". "0110D" has digits
    // "0110", which draw "0011", and so becomes "0011D".
    if (suffix == Suffix::None) return blobber(code).art;
    return blobber(digitsOf(code)).art + suffixText(suffix);
}

QString canonicalEdgeArt(QStringView code) {
    if (code == u"x") return QStringLiteral("0001");
    return canonicalAreaArt(code);
}

QString canonicalArt(TileKind kind, QStringView code) {
    switch (kind) {
        case TileKind::Area:
            return canonicalAreaArt(code);
        case TileKind::Edge:
            return canonicalEdgeArt(code);
        default:
            return code.toString();
    }
}

bool isAreaArt(QStringView art) {
    for (const char* a : kAreaArt)
        if (art.compare(QLatin1String(a), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString sideCode(Side s) {
    QString code = QStringLiteral("1111");
    code[sideIndex(s)] = u'0';
    return code;
}

std::optional<Side> sideOfEdgeCode(QStringView code) {
    // The first "0" names the side: "1011" has it at index 1, which is east. "1111" has none and
    // gives no side.
    const auto at = code.left(4).indexOf(u'0');
    if (at < 0 || !isNeighbourDigits(code.left(4))) return std::nullopt;
    return sideAt(static_cast<int>(at));
}

QString artFile(const QString& tileName, const QString& art, int variant) {
    return QStringLiteral("tilesets/%1_%2_%3.png").arg(tileName, art).arg(variant);
}

QString thumbnailFile(const QString& tileName) {
    return QStringLiteral("tilesets/%1.png").arg(tileName);
}

}  // namespace vellane::tiles
