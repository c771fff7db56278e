/*
 * Brings the application onto the stage and keeps it fitted to the window. launchApp builds the
 * clips, computes layout_ and hands both to the intro, and then listens for window changes. Two
 * kinds of sizing are kept apart: measureAndLayOut decides the area from the screen, while
 * fitToWindow merely scales and centres that area in the window. The intro calls back into
 * resizeApp, which does both.
 */
#include "core/Startup.h"

#include "core/Intro.h"
#include "core/Layers.h"
#include "core/diagnostics/ConsoleLog.h"
#include "core/events/ListenerRegistry.h"
#include "core/watch/FrameRateWatch.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Stage.h"
#include "platform/stage/TextField.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace vellane {

Startup::Startup(stage::Stage& stage)
    : stage_(stage),
      registry_(std::make_unique<core::ListenerRegistry>()),
      console_(std::make_unique<core::ConsoleLog>()),
      frameRateWatch_(std::make_unique<core::FrameRateWatch>()),
      deviceOS_(QSysInfo::prettyProductName()) {
    // The intro keeps a reference to the registry, so the registry must exist first and outlive
    // it.
    intro_ = std::make_unique<core::Intro>(*registry_, core::Intro::Hooks{
                                                           .resizeApp = [this] { resizeApp(); },
                                                       });
}

// Defaulted here, where Layers and Intro are complete types, as deleting them through unique_ptr
// requires.
Startup::~Startup() = default;

bool Startup::isDesktop() const {
    // Every system that this build runs on is a desktop unless the settings
    // name a touch device.
    const auto os = deviceOS_.toLower();
    return os.contains("windows") || os.contains("mac") || os.contains("linux") || os.contains("debian");
}

bool Startup::isIOS() const {
    return deviceOS_.toLower().contains("ios");
}

void Startup::launchApp() {
    // The order matters: measuring moves clips found by buildStage, and the intro is sized from
    // the finished layout.
    buildStage();
    measureAndLayOut();
    prepareIntro();
    stage_.addEventListener(stage::EventType::Resize, [this] { fitToWindow(); });
    fitToWindow();
}

void Startup::buildStage() {
    auto app = stage::ClipLibrary::make("AppStage");
    app->setName("Startup");
    stage_.root()->addChild(app);
    layers_ = std::make_unique<core::Layers>(core::Layers::from(app));
    // These layers would otherwise take presses meant for the clips beneath them. Both settings
    // are needed, as the second covers their children.
    for (const auto& layer :
         {layers_->frame, layers_->topShadow, layers_->leftShadow, layers_->glassRing, layers_->gears}) {
        layer->setMouseEnabled(false);
        layer->setMouseChildren(false);
    }
}

void Startup::measureAndLayOut() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the design size stands in, which yields a layout with no spread.
    const QSizeF resolution = screen ? QSizeF(screen->size()) : QSizeF(600, 1000);
    // On Windows the default forced size of 600 by 1000 is measured, so both ratios are 1 and the
    // area keeps the design's shape whatever the screen.
    layout_ = core::computeLayout({.screen = resolution,
                                   .landscapeMode = landscapemodeon_,
                                   .forcedRatio = deviceOS_.toLower().contains("windows")});
    layers_->pages->setY(layout_.pagesY);
    const QString bounds = screen ? QString("(x=%1, y=%2, w=%3, h=%4)")
                                        .arg(screen->geometry().x())
                                        .arg(screen->geometry().y())
                                        .arg(screen->geometry().width())
                                        .arg(screen->geometry().height())
                                  : QString();
    const QString visible = screen ? QString("(x=%1, y=%2, w=%3, h=%4)")
                                         .arg(screen->availableGeometry().x())
                                         .arg(screen->availableGeometry().y())
                                         .arg(screen->availableGeometry().width())
                                         .arg(screen->availableGeometry().height())
                                   : QString();
    // Each pass appends its block, so the log holds the start-up pass and every later resizeApp.
    gwahString_ += core::metricsBlock(resolution, QSizeF(stage_.size()), resolution, bounds, visible);
    placeInvisilock();
}

void Startup::placeInvisilock() {
    // It covers the whole area after every layout pass.
    auto lock = layers_->invisilock;
    lock->setAlpha(0);
    lock->setWidth(layout_.appWidth);
    lock->setHeight(layout_.appHeight);
    lock->setPosition(layout_.leftAlign(), layout_.topAlign());
}

void Startup::prepareIntro() {
    auto clip = layers_->app->child("ourIntroduction");
    intro_->setUpOurIntro(clip, layout_, useMaskingOn_);
}

void Startup::resizeApp() {
    // Fitting comes second because it divides by the area's new width and height.
    measureAndLayOut();
    fitToWindow();
}

void Startup::fitToWindow() {
    // Before buildStage there is no application clip to scale.
    if (!layers_) return;
    const QSizeF window(stage_.size());
    // The smaller scale keeps the whole area in view and leaves margins in the other direction. A
    // 1200 by 1000 window with a 600 by 1000 area gives min(2, 1) = 1, and the clip's x becomes
    // 600 - 300 = 300.
    const double scale = std::min(window.width() / layout_.appWidth, window.height() / layout_.appHeight);
    auto app = layers_->app;
    app->setScale(scale);
    // The design centre (300, 500) lies at the window's centre.
    app->setPosition(window.width() / 2 - layout_.centerAlignH() * scale,
                     window.height() / 2 - layout_.centerAlignV() * scale);
}

void Startup::appExitNow() {
    // On iOS the program keeps running with the transparent lock made visible; elsewhere the event
    // loop is told to end.
    if (isIOS()) {
        layers_->invisilock->setVisible(true);
        return;
    }
    QCoreApplication::quit();
}

}  // namespace vellane
