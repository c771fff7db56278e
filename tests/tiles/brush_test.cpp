// The brush of the map page: its words, and what it tells when it changes.

#include "tiles/rules/Brush.h"

#include <gtest/gtest.h>

using namespace vellane::tiles;

// Tile, Room and None stay out of the loop because they have no single word to read back: they
// come from any unknown word, from a word such as roommaker-Chapel and from the empty word.
TEST(Brush, EveryToolWordReadsBackAsItsToolAndAnyOtherWordIsATile) {
    for (BrushTool tool : {BrushTool::Eraser, BrushTool::SelectTile, BrushTool::MoveTile, BrushTool::DownTile,
                           BrushTool::Rotate, BrushTool::RotateBack, BrushTool::CycleArtwork,
                           BrushTool::Diagonal, BrushTool::Doormaker, BrushTool::Windowmaker,
                           BrushTool::Pathbreaker, BrushTool::CenterMap, BrushTool::Token}) {
        const QString word = brushWord(tool);
        ASSERT_FALSE(word.isEmpty());
        EXPECT_EQ(brushToolOf(word), tool) << word.toStdString();
    }
    EXPECT_EQ(brushWord(BrushTool::DownTile), "down tile") << "the stored shortcut table names it so";
    EXPECT_EQ(brushToolOf("Eraser"), BrushTool::Tile) << "words are matched as they stand";
    EXPECT_EQ(brushToolOf("roommaker-Chapel"), BrushTool::Room);
    EXPECT_EQ(brushToolOf(""), BrushTool::None);
}

// Of the six calls before the disconnect five are told. A change of kind alone counts as a change,
// which is why rug is heard twice.
TEST(Brush, EachChangeIsToldOnceAndTheWordAloneKeepsTheKind) {
    Brush brush;
    std::vector<QString> heard;
    // The listener reads the brush while it is being told, so the new word must be in place before
    // the signal goes out.
    auto connection = brush.changed.connect([&] { heard.push_back(brush.tilePaintbrush()); });
    brush.set("rug", TileKind::Area);
    brush.set("rug", TileKind::Area);  // no change, nothing told
    brush.set("rug", TileKind::Object);
    brush.setWord(brushWord(BrushTool::Eraser));
    EXPECT_TRUE(brush.is(BrushTool::Eraser));
    EXPECT_EQ(brush.tileIsBlob(), TileKind::Object) << "the eraser keeps the kind of the tile it took";
    // Setting a tool this way drops the kind, unlike setWord above.
    brush.set(BrushTool::SelectTile);
    EXPECT_EQ(brush.tileIsBlob(), std::nullopt);
    brush.clear();
    EXPECT_TRUE(brush.isEmpty());
    EXPECT_EQ(heard, (std::vector<QString>{"rug", "rug", "eraser", "select tile", ""}));
    connection.disconnect();
    brush.set("grass", TileKind::Area);
    EXPECT_EQ(heard.size(), 5u);
}
