/*
 * Translates between the names that a look holds and the table indices that a record holds. Both
 * directions share the same lookups but treat misses differently: reading replaces a bad index
 * with a default name, writing turns an unknown name into index 0. The order of the tables is
 * therefore part of the stored format, and reordering one would change the look of stored designs.
 */
#include "tokens/TokenLook.h"

#include "storage/records/TokenRecord.h"

#include <QRegularExpression>

namespace vellane::tokens {

namespace {

// `name` extracts the text from an entry, so one search serves both the plain string tables and
// the colour structs. The comparison is exact, case included.
template <class Table, class Name>
int indexIn(const Table& table, const QString& value, Name name) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (value == QLatin1String(name(table[i]))) return static_cast<int>(i);
    return -1;
}

const char* plain(const char* s) {
    return s;
}

// The index stays 64 bits wide until it has passed the range test, so a huge stored value cannot
// wrap round into a valid one.
template <class Table, class Name>
QString nameAt(const Table& table, std::int64_t index, Name name, const char* fallback) {
    if (index < 0 || index >= static_cast<std::int64_t>(table.size())) return QString::fromLatin1(fallback);
    return QString::fromLatin1(name(table[static_cast<std::size_t>(index)]));
}

}  // namespace

QStringList ringStyles(const QString& tSize) {
    if (tSize == u"X1") return {kX1RingStyles[0], kX1RingStyles[1], kX1RingStyles[2]};
    return {kX1RingStyles[0]};
}

int sizeNumber(const QString& tSize) {
    const int i = sizeIndex(tSize);
    return i < 0 ? 1 : i + 1;
}

int sizeIndex(const QString& tSize) {
    return indexIn(tokenSizes, tSize, plain);
}
int colourIndex(const QString& colour) {
    return indexIn(tokenPColors, colour, [](const PaperColour& c) { return c.name; });
}
int metalIndex(const QString& metal) {
    return indexIn(tokenRColors, metal, plain);
}
int ringStyleIndex(const QString& tSize, const QString& rStyle) {
    return static_cast<int>(ringStyles(tSize).indexOf(rStyle));
}

QColor iconTint(const QString& colour) {
    const int i = colourIndex(colour);
    // The table holds colours without alpha; QColor's QRgb constructor ignores that byte and makes
    // them opaque.
    return i < 0 ? QColor(Qt::black) : QColor(tokenPColors[static_cast<std::size_t>(i)].icon);
}

bool isPlainIconName(const QString& name) {
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*\\.png$"));
    // The pattern alone would accept "a..b.png"; the second test turns it down.
    return plainName.match(name).hasMatch() && !name.contains(u"..");
}

TokenLook TokenLook::fromStored(const storage::TokenRecord& r) {
    TokenLook look;
    look.tSize = nameAt(tokenSizes, r.tSize, plain, "X1");
    const QStringList styles = ringStyles(look.tSize);
    // Needs the size resolved first, because the range depends on it: a stored 2 is "CompassRose"
    // for X1 but falls back to "Circle" for X3.
    look.rStyle = r.rStyle >= 0 && r.rStyle < styles.size() ? styles[static_cast<int>(r.rStyle)] : styles[0];
    auto colourName = [](const PaperColour& c) { return c.name; };
    look.pColor = nameAt(tokenPColors, r.pColor, colourName, "Parch");
    look.iColor = nameAt(tokenPColors, r.iColor, colourName, "Parch");
    look.rColor = nameAt(tokenRColors, r.rColor, plain, "Pewter");
    look.rTexture = r.rTexture >= 1 && r.rTexture <= tokenRTexture ? static_cast<int>(r.rTexture) : 1;
    // So 270 is kept, while 45, 360 and -90 all become 0.
    look.rRotation =
        r.rRotation >= 0 && r.rRotation < 360 && r.rRotation % 90 == 0 ? static_cast<int>(r.rRotation) : 0;
    look.tIcon = isPlainIconName(r.tIcon) ? r.tIcon : QString::fromLatin1(makeTokenDefaultIcon);
    return look;
}

// Fills only the look's own fields and leaves id, names and order as they are. Texture, rotation
// and icon are written unchecked; the checks are made in fromStored.
void TokenLook::toStored(storage::TokenRecord& r) const {
    auto atLeast0 = [](int i) { return std::int64_t{i < 0 ? 0 : i}; };
    r.tSize = atLeast0(sizeIndex(tSize));
    r.pColor = atLeast0(colourIndex(pColor));
    r.iColor = atLeast0(colourIndex(iColor));
    r.rStyle = atLeast0(ringStyleIndex(tSize, rStyle));
    r.rColor = atLeast0(metalIndex(rColor));
    r.rTexture = rTexture;
    r.rRotation = rRotation;
    r.tIcon = tIcon;
}

}  // namespace vellane::tokens
