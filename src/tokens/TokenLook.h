#pragma once

// What a token looks like: a size, a parchment and an icon colour, a ring of
// some style, metal and texture, and an icon from the catalogue. Stored
// designs and the service's records keep these as indices into the tables
// below; the builder takes names.

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace vellane::storage {
struct TokenRecord;
}

namespace vellane::tokens {

struct PaperColour {
    const char* name;
    QRgb parchment;  // tokenPHex: the field, as the overview map draws it
    QRgb icon;       // tokenIHex: the icon's tint when masking is off
};

// The look tables, by stored index.
inline constexpr std::array<const char*, 4> tokenSizes{"X1", "X2", "X3", "X4"};
inline constexpr std::array<PaperColour, 12> tokenPColors{{
    {"Parch", 0xD6BFA1, 0x8C4B26},
    {"Red", 0xD77F74, 0xA51A13},
    {"Orange", 0xD29952, 0xAB5402},
    {"Yellow", 0xE2C984, 0xBD9C02},
    {"Teal", 0x8EE1D7, 0x2FBBA5},
    {"Green", 0xB9DBA0, 0x479623},
    {"Blue", 0xB0C9EB, 0x4F81CF},
    {"Purple", 0xCFBAE9, 0x9A69CF},
    {"Black", 0x302E2F, 0x313030},
    {"Gray", 0xBABABA, 0x8A8888},
    {"White", 0xCBC9CB, 0xD3D1D1},
    {"Pink", 0xE8B8E5, 0xCE5FC5},
}};
inline constexpr std::array<const char*, 8> tokenRColors{"Pewter", "Iron",    "Copper", "Silver",
                                                         "Gold",   "Mithril", "Cobalt", "Umbrium"};
// Ring styles by size: only X1 tokens have more than the plain circle.
inline constexpr std::array<const char*, 3> kX1RingStyles{"Circle", "Runic", "CompassRose"};

inline constexpr int tokenRTexture = 6;  // ring textures are 1..6
inline constexpr double sizeIncrease = 0.05;
inline constexpr int tokenRotation = 18;
inline constexpr const char* makeTokenDefaultIcon = "question-mark.png";

// The ring styles of a size code: three for X1, the circle alone otherwise.
QStringList ringStyles(const QString& tSize);
// The digit of a size code ("X3" gives 3); 1 for anything else.
int sizeNumber(const QString& tSize);

// Positions in the tables; -1 when the name is not there.
int sizeIndex(const QString& tSize);
int colourIndex(const QString& colour);
int metalIndex(const QString& metal);
int ringStyleIndex(const QString& tSize, const QString& rStyle);

// The icon tint for a colour name (black for an unknown name).
QColor iconTint(const QString& colour);

// An icon name as the catalogue has it: a plain file name of letters,
// digits, "-", "_" and ".", ending in ".png". Anything else (a folder, a
// path that climbs out of the cache) is refused.
bool isPlainIconName(const QString& name);

struct TokenLook {
    QString tSize = "X1";
    QString pColor = "Parch";
    QString iColor = "Parch";
    QString rStyle = "Circle";
    QString rColor = "Pewter";
    int rTexture = 1;
    int rRotation = 0;
    QString tIcon = makeTokenDefaultIcon;

    bool operator==(const TokenLook&) const = default;

    // The look of a stored design or a peer's record. An index outside its
    // table, a texture outside 1..6, a rotation that is no quarter turn or an
    // icon that is no plain file name gives the default for that value.
    static TokenLook fromStored(const storage::TokenRecord& record);
    // The indices that a design is stored and sent with; unknown names give
    // index 0.
    void toStored(storage::TokenRecord& record) const;
};

}  // namespace vellane::tokens
