// The roommaker's strip in the bottom bar: a button for every room of the
// table, or a plain word when there is no room to lay.

#include "platform/stage/Render.h"
#include "shell/ShellFixture.h"

#include "platform/stage/TextField.h"
#include "tiles/palette/RoomBar.h"

namespace roombartest {
namespace {

using namespace vellane;

// Builds a bar over a given room table inside the shell and finds its parts by child name. A test
// sets filter or the shell's context first, then calls stripOf, and only then looks at the
// buttons.
class RoomStrip : public shelltest::ShellFixture {
protected:
    // Makes a fresh bar and returns its room holder, or null if the newest child of the parchment
    // is no clip. The strip is found as the last child, so nothing else may be added to the
    // parchment between getRoommaker and the lookup. The new bar is constructed before the
    // assignment destroys the previous one.
    stage::ClipPtr stripOf(tiles::RoomTable table) {
        bar = std::make_unique<tiles::RoomBar>(shell,
                                               tiles::RoomBarHooks{.brush = [] { return QString(); },
                                                                   .mapTitle = [] { return QString("Keep"); },
                                                                   .backFilter = [this] { return filter; },
                                                                   .random = [](int) { return 0; }},
                                               std::move(table));
        bar->getRoommaker();
        auto parchment = shell.bottomBar().parchment();
        auto strip = std::dynamic_pointer_cast<stage::Clip>(parchment->childAt(parchment->numChildren() - 1));
        return strip ? strip->child("roomMakerHolder") : nullptr;
    }
    // Looks in the strip that was added last and does not check for null, so stripOf must have run
    // before it.
    stage::ClipPtr backButton() {
        auto parchment = shell.bottomBar().parchment();
        auto strip = std::dynamic_pointer_cast<stage::Clip>(parchment->childAt(parchment->numChildren() - 1));
        return strip->child("roommaker_overlay")->child("back_btn");
    }
    // Belongs to the derived fixture and is therefore destroyed before the shell it was given,
    // which lives in the base.
    std::unique_ptr<tiles::RoomBar> bar;
    // The back filter hook reads this field when it is called, so a test can change it between two
    // bars.
    QString filter = QStringLiteral("all");
};

TEST_F(RoomStrip, EveryRoomHasItsButtonAndAnEmptyTableSaysWhy) {
    const tiles::RoomTable rooms = tiles::builtInRoomTable();
    // An empty table would let the loop below pass without checking a single button, so the test
    // stops here and prints the table's error.
    ASSERT_FALSE(rooms.rooms.empty()) << rooms.error.toStdString();
    auto holder = stripOf(rooms);
    ASSERT_TRUE(holder);
    EXPECT_FALSE(holder->field("noRooms")->visible());
    for (const auto& room : rooms.rooms)
        EXPECT_TRUE(holder->find(room.name.toStdString())) << room.name.toStdString();

    // The field noRooms exists in both cases and only its visibility differs. For an empty table
    // its text is the plain sentence, a carriage return and the table's own error.
    holder = stripOf({{}, QStringLiteral("The room table holds no rooms.")});
    ASSERT_TRUE(holder);
    auto none = holder->field("noRooms");
    EXPECT_TRUE(none->visible());
    EXPECT_EQ(none->text(), "There are no rooms to lay.\rThe room table holds no rooms.");
    EXPECT_FALSE(holder->child("rmRoomRotation")->visible()) << "nothing to turn";
}

// Two rooms of one filter look alike only when the seal shows the filter.
TEST_F(RoomStrip, EachSealShowsItsRoomAsItLiesOnTheMap) {
    const tiles::RoomTable rooms = tiles::builtInRoomTable();
    auto holder = stripOf(rooms);
    ASSERT_TRUE(holder);
    // Keeps the picture of each earlier room. Every new picture is compared with all of them, so
    // each pair of rooms is compared once and a failure names both.
    std::vector<std::pair<QString, QImage>> seen;
    for (const auto& room : rooms.rooms) {
        const std::string name = room.name.toStdString();
        QImage picture;
        // A room without a picture fails here under its own name instead of ending the test with a
        // bare exception.
        ASSERT_NO_THROW(picture = stage::ClipLibrary::shared().picture(tiles::roomPicture(room.name)))
            << name;
        for (const auto& [other, earlier] : seen)
            EXPECT_NE(picture, earlier) << name << " looks like " << other.toStdString();
        seen.emplace_back(room.name, picture);

        auto button = std::dynamic_pointer_cast<stage::Clip>(holder->find(name));
        ASSERT_TRUE(button) << name;
        auto icon = std::dynamic_pointer_cast<stage::Clip>(button->child("rmIcon"));
        ASSERT_EQ(icon->numChildren(), 1) << name;
        auto seal = std::dynamic_pointer_cast<stage::Clip>(icon->childAt(0));
        auto thumb = seal->child("thumb");
        // The expected seal is drawn independently, from the library picture stretched over 52 by
        // 52. Both clips are rendered with the same argument, so a difference in the images comes
        // from their contents.
        auto shown = stage::Clip::make();
        shown->graphics().image(picture, QRectF(0, 0, 52, 52));
        EXPECT_EQ(stage::drawToImage(*thumb, 2), stage::drawToImage(*shown, 2)) << name << "'s seal";
    }
}

// A room's name reads whole under its seal, and the buttons stand side by
// side, each taking taps over its own width only; the marker of a chosen
// room stands over its middle.
TEST_F(RoomStrip, NamesReadWholeAndButtonsDoNotOverlap) {
    for (const bool readable : {false, true}) {
        // The mode must be set before stripOf, because each pass checks the captions of a newly
        // built bar.
        shell.context().readabilityMode = readable;
        const tiles::RoomTable rooms = tiles::builtInRoomTable();
        auto holder = stripOf(rooms);
        ASSERT_TRUE(holder);
        // The running edge starts at the x of the rotation control, so the first button may not
        // stand left of it.
        double end = holder->child("rmRoomRotation")->x();
        for (const auto& room : rooms.rooms) {
            const std::string name = room.name.toStdString();
            auto button = std::dynamic_pointer_cast<stage::Clip>(holder->find(name));
            auto caption = button->field("txt");
            EXPECT_EQ(caption->numLines(), 1) << name << (readable ? " (readable)" : "");
            EXPECT_LE(caption->textWidth(), caption->boxWidth() - 4)
                << name << (readable ? " (readable)" : "");
            EXPECT_GE(button->x(), end) << name;
            // The edge moves on by the width of the tap area, not of the drawing. A button at 100
            // with a tap area 80 wide requires the next one to stand at 180 or beyond.
            end = button->x() + button->child("hit")->width();
        }
    }
    // The loop ended with readability mode on, so the marker is checked in that mode.
    auto holder = stripOf(tiles::builtInRoomTable());
    auto first = holder->child(tiles::builtInRoomTable().rooms.front().name.toStdString());
    settle();
    // The marker rings the chosen seal and leaves the room in it as it was.
    const QPointF middle = first->child("rmIcon")->localToGlobal({0, 0});
    // The pixel under the seal's origin is read before the tap, since afterwards there would be
    // nothing to compare it with. A marker that covered the seal would change it.
    const QRgb room = world.stage.snapshot().pixel(middle.toPoint());
    world.driver.tap(first->child("hit"));
    settle();
    auto marker = holder->child("thisTile");
    EXPECT_TRUE(marker->visible());
    // Marker and button share the holder as parent, so their x values compare directly.
    EXPECT_EQ(marker->x(), first->x() + first->child("hit")->width() / 2);
    EXPECT_EQ(world.stage.snapshot().pixel(middle.toPoint()), room);
}

// On a narrow screen the rooms past the edge are dragged into view; the
// strip stops with the last one whole in the window, and the drag chooses
// no room.
TEST_F(RoomStrip, ANarrowScreenDragsTheLastRoomIntoView) {
    const tiles::RoomTable rooms = tiles::builtInRoomTable();
    bool chosen = false;
    bar = std::make_unique<tiles::RoomBar>(shell,
                                           tiles::RoomBarHooks{.brush = [] { return QString(); },
                                                               .mapTitle = [] { return QString("Keep"); },
                                                               .backFilter = [] { return QString("all"); },
                                                               .random = [](int) { return 0; }},
                                           rooms);
    // Connected before getRoommaker, so a choice made at any moment from then on is noticed. The
    // flag only ever turns true, and a later empty brush cannot hide an earlier choice.
    bar->roomChosen.connect([&](const QString& brush) { chosen = chosen || !brush.isEmpty(); });
    bar->getRoommaker();
    settle();
    auto parchment = shell.bottomBar().parchment();
    auto strip = std::dynamic_pointer_cast<stage::Clip>(parchment->childAt(parchment->numChildren() - 1));
    auto holder = strip->child("roomMakerHolder");
    auto last = holder->child(rooms.rooms.back().name.toStdString())->child("hit");
    // The last room must be out of reach at first, otherwise the drags below would prove nothing.
    EXPECT_THROW(world.driver.pressPoint(last), stage::testing::DriverError) << "the last room shows at once";

    const auto first = holder->child(rooms.rooms.front().name.toStdString())->child("hit");
    // Taken once and used for all three drags: the pointer starts from the same place on the stage
    // although the strip has moved beneath it.
    const QPointF from = first->bounds(nullptr).center();
    for (int drag = 0; drag < 3; ++drag) {
        world.stage.pointerMove(from);
        world.stage.pointerDown(from);
        for (int i = 1; i <= 10; ++i) {
            // Ten moves of 60 make a drag of 600 to the left, with time advancing between them.
            // Three drags ask for up to 1800, and the strip has to stop by itself when the last
            // room is in view.
            world.stage.pointerMove(from - QPointF(60 * i, 0));
            world.driver.advance(30);
        }
        world.stage.pointerUp(from - QPointF(600, 0));
        settle(2000);
    }
    EXPECT_NO_THROW(world.driver.pressPoint(last));
    EXPECT_LE(last->bounds(nullptr).right(), world.stage.size().width());
    EXPECT_FALSE(chosen);
}

TEST_F(RoomStrip, TheBackButtonShowsTheIconOfTheFilterItLeadsBackTo) {
    // The key "wall" has its icon under the plural name.
    for (const auto& [key, seal] : {std::pair{"all", "TileFilter_all"},
                                    {"wall", "TileFilter_walls"},
                                    {"castle", "TileFilter_castle"}}) {
        filter = key;
        // The strip is built anew for each key so that its back button is made with the current
        // filter.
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
