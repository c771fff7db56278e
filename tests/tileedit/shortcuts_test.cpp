/*
 * Drives the shortcut keys with plain calls instead of a window, and checks the table of tool
 * modes behind them. The Keys fixture stands in for the application: its hooks answer from plain
 * fields and count what they are asked to do. A test presses and releases keys, then reads the
 * brush and the counters. Time passes only when a test calls fade().
 */
#include "tiles/edit/ShortcutKeys.h"
#include "tiles/edit/ToolModes.h"

#include <gtest/gtest.h>

using namespace vellane::tiles;

namespace {

constexpr int R = 82, A = 65, E = 69;

struct Keys {
    bool active = true, busy = false;
    std::map<int, QString> bound{{R, "cw"}, {A, "cycle artwork"}};
    QString brush;
    int blockersUp = 0, blockersDown = 0, icons = 0;
    std::vector<std::function<void()>> fades;
    // The hooks capture this, so a Keys must stay where it was built and not be copied. The
    // clickTool hook toggles: "cw" on an empty brush gives "cw", and "cw" again gives an empty
    // string, which means that no tool is on.
    ShortcutKeys keys{ShortcutHooks{
        .active = [this] { return active; },
        .keysBusy = [this] { return busy; },
        .toolOfKey = [this](int k) -> std::optional<QString> {
            auto it = bound.find(k);
            return it == bound.end() ? std::nullopt : std::optional(it->second);
        },
        .keyBlockers = [this](bool up) { ++(up ? blockersUp : blockersDown); },
        .clickTool = [this](const QString& w) { return brush = brush == w ? QString() : w; },
        .showIcon = [this](const QString&) { ++icons; },
        .afterIcon = [this](std::function<void()> done) { fades.push_back(std::move(done)); },
    }};
    void fade() {
        // The list is emptied before the callbacks run, so one that queues another fade adds to
        // the fresh list and does not disturb this loop.
        for (auto& f : std::exchange(fades, {})) f();
    }
};

}  // namespace

TEST(Shortcuts, ShiftHeldAtTheKeysReleaseSelectsTheTool) {
    Keys k;
    k.keys.keyDown(R, true);
    k.keys.keyDown(R, true);  // a repeat: still one set of blockers
    EXPECT_EQ(k.blockersUp, 1);
    k.keys.keyUp(R, true);
    EXPECT_EQ(k.brush, "cw");
    EXPECT_EQ(k.icons, 1);
    EXPECT_EQ(k.blockersDown, 1);
    EXPECT_FALSE(k.keys.blockersUp());

    k.keys.keyDown(A, true);  // within the overlay's time: ignored
    k.keys.keyUp(A, true);
    EXPECT_EQ(k.brush, "cw");
    k.fade();
    k.keys.keyDown(R, true);  // the same tool again turns it off, without an icon
    k.keys.keyUp(R, true);
    EXPECT_EQ(k.brush, "");
    EXPECT_EQ(k.icons, 1);
    // fade() emptied the list after the first selection, so this one entry comes from the press
    // that turned the tool off.
    EXPECT_EQ(k.fades.size(), 1u);  // the half second runs all the same
}

TEST(Shortcuts, NothingIsSelectedWithoutShiftOrOffTheMap) {
    Keys k;
    k.keys.keyDown(R, true);
    k.keys.keyUp(16, false);  // Shift released first
    k.keys.keyUp(R, false);
    EXPECT_EQ(k.brush, "");
    EXPECT_FALSE(k.keys.blockersUp());
    EXPECT_FALSE(k.keys.onMapShortcutpressed());

    k.keys.keyDown(R, false);  // a plain key: blockers while held, no tool
    EXPECT_TRUE(k.keys.blockersUp());
    k.keys.keyUp(R, false);
    EXPECT_FALSE(k.keys.blockersUp());
    EXPECT_EQ(k.brush, "");

    k.keys.keyDown(E, true);  // no shortcut
    k.keys.keyUp(E, true);
    EXPECT_EQ(k.brush, "");

    for (auto off : {&Keys::active, &Keys::busy}) {
        Keys p;
        // Writes the value that blocks shortcuts: false into active on the first pass, true into
        // busy on the second. Each pass has its own Keys, so the counters start at zero.
        p.*off = off == &Keys::busy;  // off the map, or a text field / a swath
        if (off == &Keys::active) p.active = false;
        p.keys.keyDown(R, true);
        p.keys.keyUp(R, true);
        EXPECT_EQ(p.brush, "");
        EXPECT_EQ(p.blockersUp, 0);
    }
}

TEST(Shortcuts, ARebindingTakesEffectAtOnce) {
    Keys k;
    // The bindings are replaced after the hooks were built. The toolOfKey hook searches this map
    // at each call, so A finds nothing from here on and E finds the tool that A had.
    k.bound = {{E, "cycle artwork"}, {R, "cw"}};
    k.keys.keyDown(A, true);
    k.keys.keyUp(A, true);
    EXPECT_EQ(k.brush, "");
    k.keys.keyDown(E, true);
    k.keys.keyUp(E, true);
    EXPECT_EQ(k.brush, "cycle artwork");
}

TEST(ToolModes, LayersTheToolDoesNotActOnAreDimmed) {
    // 0.25 is a dimmed layer and 1 a fully shown one; the eraser dims none.
    EXPECT_EQ(toolModeOf("move tile")->alphas, (LayerAlphas{0.25, 0.25, 1}));
    EXPECT_EQ(toolModeOf("diagonal")->alphas, (LayerAlphas{1, 0.25, 0.25}));
    EXPECT_EQ(toolModeOf("eraser")->alphas, (LayerAlphas{1, 1, 1}));
    EXPECT_EQ(toolModeOf("cw")->title, "Rotate Tile Clockwise");
    EXPECT_EQ(brushWord(toolModeOfButton("tb_pushdown")->tool), "down tile");
    EXPECT_EQ(toolbarButtonOf("center map"), "tb_changecenter");
    EXPECT_EQ(toolbarButtonOf("grass"), std::nullopt);
    EXPECT_EQ(toolModes().size(), 10u);
}
