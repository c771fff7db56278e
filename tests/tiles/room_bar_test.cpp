// The roommaker's strip in the bottom bar: a button for every room of the
// table, or a plain word when there is no room to lay.

#include "platform/stage/Render.h"
#include "shell/ShellFixture.h"

#include "platform/stage/TextField.h"
#include "tiles/palette/RoomBar.h"

namespace roombartest {
namespace {

using namespace vellane;

class RoomStrip : public shelltest::ShellFixture {
protected:
    stage::ClipPtr stripOf(tiles::RoomTable table) {
        bar = std::make_unique<tiles::RoomBar>(shell,
                                               tiles::RoomBarHooks{.brush = [] { return QString(); },
                                                                   .setBrush = [](const QString&, int) {},
                                                                   .quietTools = [] {},
                                                                   .tokenLayer = [](bool) {},
                                                                   .mapTitle = [] { return QString("Keep"); },
                                                                   .backToPalette = [] {},
                                                                   .backFilter = [this] { return filter; },
                                                                   .preload = [](const QStringList&) {},
                                                                   .random = [](int) { return 0; }},
                                               std::move(table));
        bar->getRoommaker();
        auto parchment = shell.bottomBar().parchment();
        auto strip = std::dynamic_pointer_cast<stage::Clip>(parchment->childAt(parchment->numChildren() - 1));
        return strip ? strip->child("roomMakerHolder") : nullptr;
    }
    stage::ClipPtr backButton() {
        auto parchment = shell.bottomBar().parchment();
        auto strip = std::dynamic_pointer_cast<stage::Clip>(parchment->childAt(parchment->numChildren() - 1));
        return strip->child("roommaker_overlay")->child("back_btn");
    }
    std::unique_ptr<tiles::RoomBar> bar;
    QString filter = QStringLiteral("all");
};

TEST_F(RoomStrip, EveryRoomHasItsButtonAndAnEmptyTableSaysWhy) {
    const tiles::RoomTable rooms = tiles::builtInRoomTable();
    ASSERT_FALSE(rooms.rooms.empty()) << rooms.error.toStdString();
    auto holder = stripOf(rooms);
    ASSERT_TRUE(holder);
    EXPECT_FALSE(holder->field("noRooms")->visible());
    for (const auto& room : rooms.rooms)
        EXPECT_TRUE(holder->find(room.name.toStdString())) << room.name.toStdString();

    holder = stripOf({{}, QStringLiteral("The room table holds no rooms.")});
    ASSERT_TRUE(holder);
    auto none = holder->field("noRooms");
    EXPECT_TRUE(none->visible());
    EXPECT_EQ(none->text(), "There are no rooms to lay.\rThe room table holds no rooms.");
    EXPECT_FALSE(holder->child("rmRoomRotation")->visible()) << "nothing to turn";
}

TEST_F(RoomStrip, TheBackButtonShowsTheIconOfTheFilterItLeadsBackTo) {
    // The key "wall" has its icon under the plural name.
    for (const auto& [key, seal] : {std::pair{"all", "TileFilter_all"},
                                    {"wall", "TileFilter_walls"},
                                    {"castle", "TileFilter_castle"}}) {
        filter = key;
        stripOf(tiles::builtInRoomTable());
        auto icon = std::dynamic_pointer_cast<stage::Clip>(backButton()->child("icon"));
        ASSERT_EQ(icon->numChildren(), 1) << key;
        EXPECT_EQ(stage::drawToImage(*icon->childAt(0)), stage::drawToImage(*stage::ClipLibrary::make(seal)))
            << key << " does not show " << seal;
        EXPECT_EQ(backButton()->field("txt")->text(), "Tiles");
    }
    // No icon for the key: the plain button, uncaptioned.
    filter = "nothing";
    stripOf(tiles::builtInRoomTable());
    EXPECT_EQ(backButton()->field("txt")->text(), "");
    auto icon = std::dynamic_pointer_cast<stage::Clip>(backButton()->child("icon"));
    EXPECT_TRUE(icon->find("glyph"));
}

}  // namespace
}  // namespace roombartest
