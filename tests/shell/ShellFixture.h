/*
 * Gives each test a fresh shell on a stage of 600 by 1000, with helpers that move time on and read
 * back the messages on show. The world comes first, because the shell's context takes its stage
 * and layers; the constructor then builds the shell, places the parts around it and connects the
 * key handler. Tests act on the shell and wait with settle or until before reading.
 */
#pragma once

// A stage with the application's layers and the shell built on them, driven
// through the test driver on a virtual clock.

#include "FWS/Random.h"
#include "core/Layers.h"
#include "core/Layout.h"
#include "core/events/ListenerRegistry.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/KeyCodes.h"
#include "platform/stage/Stage.h"
#include "platform/stage/testing/Application.h"
#include "platform/stage/testing/StageDriver.h"
#include "shell/Shell.h"
#include "support/PageKeyPrinting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace shelltest {

using namespace vellane;

struct StageWithLayers {
    StageWithLayers() {
        stage::testing::ensureApplication();
        auto app = stage::ClipLibrary::make("AppStage");
        app->setName("Startup");
        app->child("ourIntroduction")->setVisible(false);
        stage.root()->addChild(app);
        layers = core::Layers::from(app);
    }
    stage::Stage stage{QSize(600, 1000)};
    stage::testing::StageDriver driver{stage};
    core::Layers layers;
};

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() {
        shell.build();
        core::placeInvisilock(world.layers, layout);
        core::placeMapBackPage(world.layers, layout, registry);
        registry.addEL(world.stage, stage::EventType::KeyDown,
                       stage::Handler(&shell, &shell::Shell::pressBackOnPhone), "pressBackOnPhone");
    }

    // Runs the clock on, and the event loop, until the condition holds.
    bool until(const std::function<bool()>& condition, int realMs = 8000) {
        // Two clocks run here: realMs limits real time, while each pass moves the stage on by 20
        // virtual ms. A condition that already holds returns at once without moving either the
        // stage or the event loop.
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > realMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            world.driver.advance(20);
        }
        return true;
    }
    void settle(double ms = 1000) { world.driver.advance(ms); }

    QString barMessage() {
        auto parch = shell.bottomBar().parchment();
        // The last child is taken as the newest message; if it is no clip or has no text field,
        // the result is an empty string.
        auto last = std::dynamic_pointer_cast<stage::Clip>(parch->childAt(parch->numChildren() - 1));
        if (!last) return {};
        auto field = std::dynamic_pointer_cast<stage::TextField>(last->find("txt"));
        return field ? field->text() : QString();
    }
    QString overlayMessage() { return shell.overlay().clip()->child("msg")->field("txt")->text(); }
    // The flag alone is not enough: a clip without a parent is not on the stage.
    bool overlayShown() { return shell.overlay().cancelOverlayOn() && shell.overlay().clip()->parentPtr(); }

    StageWithLayers world;
    core::ListenerRegistry registry;
    core::Layout layout;
    fws::SeededRandom random{7};
    // Read through the lambda at each call, so a test can change it after the shell is built.
    bool desktop = true;
    shell::Shell shell{shell::ShellContext{.stage = world.stage,
                                           .layers = world.layers,
                                           .registry = registry,
                                           .layout = layout,
                                           .random = random,
                                           .isDesktop = [this] { return desktop; }}};
};

}  // namespace shelltest
