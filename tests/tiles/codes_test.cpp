/*
 * Checks how tile codes are read, mostly from tables of cases. A code is four digits for north,
 * east, south and west with an optional suffix, and the sixteen digit patterns come down to six
 * drawn pieces and a turn. In an area code a 1 is a join, whereas an edge code marks its own side
 * with the 0.
 */
#include "tiles/rules/TileCodes.h"

#include <gtest/gtest.h>

using namespace vellane::tiles;

struct BlobberCase {
    const char* code;
    const char* art;
    int rotation;
};

// A quarter turn moves the digits one place to the right, the last coming round to the front: art
// 0001 serves 1000 at 90 and 0100 at 180.
TEST(NeighbourCodes, AllSixteenMapToSixArtsAndATurn) {
    const BlobberCase cases[] = {
        {"0000", "0000", 0},   {"0001", "0001", 0},   {"0010", "0001", 270}, {"0011", "0011", 0},
        {"0100", "0001", 180}, {"0101", "0101", 0},   {"0110", "0011", 270}, {"0111", "0111", 0},
        {"1000", "0001", 90},  {"1001", "0011", 90},  {"1010", "0101", 90},  {"1011", "0111", 90},
        {"1100", "0011", 180}, {"1101", "0111", 180}, {"1110", "0111", 270}, {"1111", "1111", 0},
    };
    for (const auto& c : cases) {
        const ArtTurn a = blobber(QString::fromLatin1(c.code));
        EXPECT_EQ(a.art, QString::fromLatin1(c.art)) << c.code;
        EXPECT_EQ(a.rotation, c.rotation) << c.code;
    }
}

struct ArtCase {
    TileKind kind;
    const char* code;
    const char* art;
};

// Codes without four digits fall back by kind: the area code 01 to the lone piece 0000, the edge
// code x to 0001. An object keeps its code as it is.
TEST(NeighbourCodes, SuffixesKeepTheirArtOnTheCanonicalShape) {
    const ArtCase cases[] = {
        {TileKind::Area, "0110D", "0011D"},
        {TileKind::Area, "1000D", "0001D"},
        {TileKind::Area, "1010", "0101"},
        {TileKind::Area, "1010door", "0101door"},
        {TileKind::Area, "1101window", "0111window"},
        {TileKind::Area, "01", "0000"},
        {TileKind::Edge, "1101", "0111"},
        {TileKind::Edge, "1110door", "0111door"},
        {TileKind::Edge, "x", "0001"},
        {TileKind::Object, "xwindow", "xwindow"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canonicalArt(c.kind, QString::fromLatin1(c.code)), QString::fromLatin1(c.art)) << c.code;
}

TEST(NeighbourCodes, SuffixesAndSides) {
    EXPECT_EQ(suffixOf(u"0011D"), Suffix::Cut);
    EXPECT_EQ(suffixOf(u"0101door"), Suffix::Door);
    EXPECT_EQ(suffixOf(u"xwindow"), Suffix::Window);
    EXPECT_EQ(suffixOf(u"1111"), Suffix::None);
    EXPECT_EQ(digitsOf(u"0100D"), "0100");
    EXPECT_EQ(sideCode(Side::North), "0111");
    EXPECT_EQ(sideCode(Side::West), "1110");
    EXPECT_EQ(sideOfEdgeCode(u"1101door"), Side::South);
    EXPECT_EQ(sideOfEdgeCode(u"x"), std::nullopt);
    // The loader records names in lower case: art codes compare without case.
    EXPECT_TRUE(isAreaArt(u"0011d"));
    EXPECT_FALSE(isAreaArt(u"0101D"));
    EXPECT_EQ(artFile("stone-wall", "0111door", 2), "tilesets/stone-wall_0111door_2.png");
}
