// The application object on a desktop window: its modes, its own pointer,
// the shortcut file and the console, wired through the real start.

#include "FakeWindow.h"
#include "StartupHome.h"

#include "app/Startup.h"
#include "core/Intro.h"
#include "core/Layers.h"
#include "core/diagnostics/InAppConsole.h"
#include "core/play/PlayState.h"
#include "core/pointer/CustomCursor.h"
#include "core/services/Services.h"
#include "core/shortcuts/ShortcutFile.h"
#include "core/window/WindowModes.h"
#include "platform/stage/Stage.h"
#include "shell/Shell.h"
#include "storage/Database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vellane::Startup;
namespace stage = vellane::stage;

namespace {

class DesktopStart : public StartupHome {
protected:
    // The test bodies hand out a pointer to this window. The application is a local there, so it
    // is gone before the window is.
    FakeWindow window;
};

}  // namespace

TEST_F(DesktopStart, StartsFullScreenWithItsPointerAndWritesTheShortcutsAtTheEnd) {
    // The stage is declared before the application that refers to it, so it is destroyed after it.
    stage::Stage stage({1920, 1080});
    Startup app(stage);
    // The window is handed over before the launch, which then sets up the window modes and the
    // pointer of its own.
    app.setAppWindow(&window);
    app.launchApp();
    ASSERT_TRUE(app.windowModes());
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.size(), QSize(1920, 1080));
    ASSERT_TRUE(app.customCursor());
    EXPECT_TRUE(window.pointerHidden);
    // Later children are drawn over earlier ones, so the last index is the topmost place.
    EXPECT_EQ(stage.root()->childIndex(*app.customCursor()->customCursor), stage.root()->numChildren() - 1)
        << "the pointer lies above the whole application";

    auto mask = app.intro().clip()->child("logoAnim")->child("logoMask");
    // The mask reaching x = 450 serves as the sign that the intro has run far enough for the
    // shortcut file to be written. This waits in real time, for up to twenty seconds, and the
    // assertion stops the test if it never gets there.
    ASSERT_TRUE(vellane::testing::waitUntil([&] { return mask->x() == 450; }, std::chrono::seconds(20)));
    EXPECT_TRUE(QFile::exists(home.path() + "/vellane/cnfg/shortcuts.json"));
    EXPECT_TRUE(app.shortcuts().isShortcut(68));
    // The title page's fade-in ends before the application goes: its tween
    // outlives the shell otherwise.
    vellane::testing::waitUntil([] { return false; }, std::chrono::milliseconds(1200));
}

TEST_F(DesktopStart, EscLaysTheApplicationOutForTheWindowAndMaximiseForTheScreen) {
    stage::Stage stage({1920, 1080});
    Startup app(stage);
    app.setAppWindow(&window);
    app.launchApp();
    // A map is made current first so that the reset on leaving full screen can be seen: its id is
    // 0 afterwards.
    app.playState().open.makeMapCurrent(7);
    // 27 is the Escape key. The window drops to three quarters of the screen, 1440 by 810, and the
    // layout is worked out again for that size: 1440 / 810 * 1000 gives 1777.
    stage.keyUp(27, 27);
    EXPECT_EQ(window.size(), QSize(1440, 810));
    EXPECT_EQ(app.layout().appHeight, 1000u);
    EXPECT_EQ(app.layout().appWidth, 1777u) << "16 : 9, a thousand high";
    EXPECT_EQ(app.playState().open.mapId(), 0);
    // Both bars and the chrome must be there again after the new layout.
    EXPECT_TRUE(app.shell().rightBar().ftcRB_map() && app.shell().rightBar().ftcRB_game());
    EXPECT_TRUE(app.layers().chrome->visible());

    app.windowModes()->maximizeTheChrome();
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(app.layout().appWidth, 1777u) << "the screen has the same shape";
}

TEST_F(DesktopStart, TheConsoleShowsOnlyWhenTheAccountHasIt) {
    stage::Stage stage({600, 1000});
    Startup app(stage);
    app.launchApp();
    // Without displayIA, an alert leaves the console layer hidden.
    app.iaAlert("resize app");
    EXPECT_FALSE(app.layers().inAppAlert->visible());
    app.displayIA = true;
    app.iaAlert("page home", true);
    EXPECT_TRUE(app.layers().inAppAlert->visible());
    // The log ends each entry with a blank line, in CR LF form.
    EXPECT_TRUE(app.console().logText().contains("page home\r\n\r\n"));
}

TEST_F(DesktopStart, TheLandscapeSwitchIsStoredAppliedAndKeptForTheNextStart) {
    {
        // The inner block ends the first application before the second starts, so the choice can
        // reach the second only through storage.
        stage::Stage stage({600, 1000});
        Startup app(stage);
        int rebuilt = 0;
        int closed = 0;
        app.launchApp();
        // The callbacks are set after the launch, so they count only what the switch itself
        // causes: one rebuild and one overlay closed.
        app.neighbours.rebuildPage = [&] { ++rebuilt; };
        app.neighbours.removeCancelOverlay = [&] { ++closed; };
        EXPECT_FALSE(app.layout().widescreenAspect);
        // A game is chosen so that the switch has something to clear; its id is back to 0 below.
        app.playState().open.selectGame(4);
        app.clickLSbtn();
        EXPECT_TRUE(app.landscapeModeOn());
        EXPECT_TRUE(app.layout().widescreenAspect);
        EXPECT_EQ(rebuilt, 1);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(app.playState().open.gameId(), 0);
        const auto rows = app.services().database.callDB(vellane::storage::Db::App, "landscapemode", "lsOn");
        // The switch must leave a single row, since the check reads the first one as the setting.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front()["lsOn"].toInt(), 1);
    }
    // The stage has the same portrait shape as before, so a widescreen layout can come only from
    // the stored setting.
    stage::Stage stage({600, 1000});
    Startup again(stage);
    again.launchApp();
    EXPECT_TRUE(again.landscapeModeOn());
    EXPECT_TRUE(again.layout().widescreenAspect);
}
