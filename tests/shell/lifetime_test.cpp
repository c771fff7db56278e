#include "shell/ShellFixture.h"

#include "shell/After.h"

using vellane::core::PageKey;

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
    shell->setUpPage(PageKey::homePage);
    world.driver.advance(1000);
    shell->setUpPage(PageKey::titlePage);  // a page fade
    shell->dialog("Title", "A message", {.btnTxt = "Okay"});
    shell->bottomBarMotion().bottomBarClose();
    shell->loading().loadingOn({.where = "test"});
    shell->loading().loadingOff("test");
    world.driver.advance(50);
    shell.reset();
    world.driver.advance(2000);
    SUCCEED();
}

// A delayed step runs once when due; one still waiting when its clock goes
// is freed with the clock, with all that it holds.
TEST(ShellLifetime, ADelayedStepRunsOnceOrGoesWithItsClock) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    {
        stage::VirtualClock clock;
        stage::ScopedClock installed(clock);
        shell::after(100, [held] { ++*held; });
        clock.advance(99);
        EXPECT_EQ(*held, 0);
        clock.advance(1);
        clock.advance(500);
        EXPECT_EQ(*held, 1);
        shell::after(100, [held] { ++*held; });
    }
    held.reset();
    EXPECT_TRUE(watch.expired()) << "a step that never ran outlived its clock";
}

}  // namespace
}  // namespace shelltest
