// The map toolbar on the shell's stage: shown, hidden and shown again as the
// user leaves the map page and comes back, it still answers a click once.

#include "shell/ShellFixture.h"

#include "core/play/PlayParts.h"
#include "core/shortcuts/ShortcutFile.h"
#include "net/ImageLoader.h"
#include "storage/Database.h"
#include "tiles/edit/TileEditing.h"

#include <QtCore/QTemporaryDir>

namespace {

using namespace vellane;

// The stage's members need the application before the fixture's body runs.
const bool kApplication = (stage::testing::ensureApplication(), true);

class Toolbar : public shelltest::ShellFixture {
protected:
    QTemporaryDir dir;
    storage::Database db;
    core::PlayParts play;
    net::ImageLoader images{net::ImageLoaderHooks{.storageRoot = dir.path() + "/"}};
    core::ShortcutFile shortcuts{dir.filePath("shortcuts.json"), tiles::defaultKeyCodeDict()};
    tiles::TileEditing tiles{tiles::TileEditingContext{.shell = shell,
                                                       .play = play,
                                                       .db = db,
                                                       .images = images,
                                                       .shortcuts = shortcuts,
                                                       .send = [](net::RestCall) {},
                                                       .now = [] { return qint64(1); },
                                                       .currentUser = [] { return qint64(1); }}};

    // A click on the button itself: what lies over it on this bare stage
    // is not what this test is about.
    void tapTool(const char* button) {
        stage::Event click(stage::EventType::Click);
        tiles.toolbar()->child(button)->dispatchEvent(click);
        settle(50);
    }
};

TEST_F(Toolbar, AToolButtonAnswersOnceAfterTheToolbarWasShownAgain) {
    for (int showing = 0; showing < 3; ++showing) {
        tiles.setuptoolbar();
        tapTool("tb_selecttile");
        EXPECT_EQ(tiles.brush().tilePaintbrush(), "select tile") << "showing " << showing;
        EXPECT_EQ(tiles.toolbar()->child("tb_selecttile")->currentFrame(), 2);
        tapTool("tb_selecttile");  // the same button again puts the tool down
        EXPECT_EQ(tiles.brush().tilePaintbrush(), "");
        tiles.deactivatetoolbar();
    }
}

}  // namespace
