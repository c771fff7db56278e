#include "shell/ShellFixture.h"

namespace shelltest {
namespace {

// Fades, slides and dialogs that are still running when the shell goes
// end without reaching it.
TEST(ShellLifetime, FadesThatOutliveTheShellEndQuietly) {
    StageWithLayers world;
    core::ListenerRegistry registry;
    core::Layout layout;
    fws::SeededRandom random{3};
    auto shell = std::make_unique<shell::Shell>(shell::ShellContext{.stage = world.stage,
                                                                    .layers = world.layers,
                                                                    .registry = registry,
                                                                    .layout = layout,
                                                                    .random = random,
                                                                    .isDesktop = [] { return true; }});
    shell->build();
    shell->setUpPage("home page");
    world.driver.advance(1000);
    shell->setUpPage("title page");  // a page fade
    shell->dialog("Title", "A message", {.btnTxt = "Okay"});
    shell->bottomBarMotion().bottomBarClose();
    shell->loading().loadingOn({.where = "test"});
    shell->loading().loadingOff("test");
    world.driver.advance(50);
    shell.reset();
    world.driver.advance(2000);
    SUCCEED();
}

}  // namespace
}  // namespace shelltest
