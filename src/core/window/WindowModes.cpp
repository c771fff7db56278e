/*
 * Switches the desktop window between full screen and a smaller window with its own title bar and
 * resizing frame. Each switch updates the forced measure and the window before it asks for a new
 * layout through the resizeApp hook, and turns the frame's and title bar's listeners on or off.
 * The page logic stays behind the hooks, while moving and edge resizing are handed to the window
 * system.
 */
#include "core/window/WindowModes.h"

#include "core/events/ListenerRegistry.h"
#include "platform/device/Window.h"
#include "platform/stage/KeyCodes.h"
#include "platform/stage/Stage.h"
#include "platform/stage/Tween.h"

namespace vellane::core {

using stage::EventType;

WindowModes::WindowModes(ListenerRegistry& registry, stage::Stage& stage, device::AppWindow& window,
                         stage::ClipPtr chrome, stage::ClipPtr frame, Hooks hooks)
    : registry_(registry),
      stage_(stage),
      window_(window),
      chrome_(std::move(chrome)),
      frame_(std::move(frame)),
      hooks_(std::move(hooks)) {
    chrome_->setVisible(false);
    // The callback captures this object, which is why the destructor takes it back from the
    // window.
    window_.onResized = [this](QSize) {
        // Only while our own edge resize runs; the layout keeps its shape and
        // the stage shows it at the window's new scale.
        if (resizing_) hooks_.resizeApp();
    };
}

WindowModes::~WindowModes() {
    window_.onResized = nullptr;
}

void WindowModes::pressEsc(stage::Event& e) {
    // Key code 27 is Esc. In windowed mode the key does nothing here, so it cannot lead back to
    // full screen.
    if (windowModeActive || e.key.keyCode != 27) return;
    if (callHook(hooks_.mapPageShown)) return;
    callHook(hooks_.leadIconsToRooms);
    makeWindowedMode();
}

void WindowModes::makeWindowedMode() {
    windowModeActive = true;
    hooks_.forgetOpenMapAndGame();
    setFrameListening(true);

    const QSize screen = window_.screenResolution();
    // On a screen of 1920 × 1080 this gives 1440 × 810. The measure keeps the unrounded share,
    // while the window gets whole pixels.
    const QSizeF share(windowedShare * screen.width(), windowedShare * screen.height());
    tfrProOn = true;
    measure = {.testingForcedRatio = true, .size = share};
    window_.showNormal();
    window_.setSize(share.toSize());
    hooks_.resizeApp();

    // Read after the new layout, as the top edge may have moved with it. The bar starts its full
    // height above that edge and slides down until its y equals it.
    const double top = hooks_.topAlign();
    // Subtracting half the width centres the bar on x = 300: one 400 wide is placed at 100.
    chrome_->setPosition(300 - chrome_->width() / 2, top - chrome_->height());
    chrome_->setVisible(true);
    stage::tween(chrome_, {{stage::TweenProperty::Y, top}},
                 {.seconds = slideSeconds, .ease = stage::Ease::SineIn});
    setChromeListening(true);
}

void WindowModes::makeFullScreen() {
    windowModeActive = false;
    // tfrProOn is first set by windowed mode and is not cleared here, so a call before any
    // windowed mode skips the slide and leaves the measure alone.
    if (tfrProOn) {
        // From now on the layout follows the screen's own shape, on Windows too.
        measure.testingForcedRatio = false;
        // The bar has to stay visible while it slides out, so it is hidden only on completion. The
        // callback holds a copy of the clip pointer instead of this object, and so does not need
        // it to be alive by then.
        stage::tween(chrome_, {{stage::TweenProperty::Y, hooks_.topAlign() - chrome_->height()}},
                     {.seconds = slideSeconds, .ease = stage::Ease::SineIn, .onComplete = [chrome = chrome_] {
                          chrome->setVisible(false);
                      }});
    }
    window_.setSize(window_.screenResolution());
    window_.showFullScreen();
    hooks_.resizeApp();
    setFrameListening(false);
    setChromeListening(false);
}

void WindowModes::setFrameListening(bool on) {
    // With both switches off, neither the frame nor its children receive the mouse, which leaves
    // it as mere decoration.
    frame_->setMouseEnabled(on);
    frame_->setMouseChildren(on);
    // The press and the stage's release are attached directly, as the
    // registry files its entries by display path and the frame stays put.
    const stage::Handler press(this, &WindowModes::onResizeCommand);
    // Removing first means that turning listening on twice still leaves a single press listener.
    // It works although the handler is built anew on each call, since a handler is identified by
    // its object and method.
    frame_->removeEventListener(EventType::MouseDown, press);
    if (on) frame_->addEventListener(EventType::MouseDown, press);
    const stage::Handler over(this, &WindowModes::overFrame), out(this, &WindowModes::outFrame);
    if (on) {
        registry_.addEL(frame_, EventType::RollOver, over, "overFrame");
        registry_.addEL(frame_, EventType::RollOut, out, "outFrame");
    } else {
        registry_.removeEL(frame_, EventType::RollOver, over);
        registry_.removeEL(frame_, EventType::RollOut, out);
    }
}

void WindowModes::setChromeListening(bool on) {
    const struct {
        const char* part;
        EventType type;
        void (WindowModes::*method)();
        // Moving starts on the press, because the window system takes over a drag while the button
        // is down. The other parts wait for a full click.
        const char* name;
    } parts[] = {{"moveChrome", EventType::MouseDown, &WindowModes::moveTheChrome, "moveTheChrome"},
                 {"minimizeChrome", EventType::Click, &WindowModes::minimizeTheChrome, "minimizeTheChrome"},
                 {"maximizeChrome", EventType::Click, &WindowModes::maximizeTheChrome, "maximizeTheChrome"},
                 {"closeChrome", EventType::Click, &WindowModes::closeTheChrome, "closeTheChrome"}};
    for (const auto& p : parts) {
        const stage::Handler handler(this, p.method);
        if (on)
            registry_.addEL(chromePart(p.part), p.type, handler, p.name);
        else
            registry_.removeEL(chromePart(p.part), p.type, handler);
    }
}

stage::DisplayObjectPtr WindowModes::chromePart(const char* name) const {
    auto part = chrome_->find(name);
    // A title bar without one of the expected parts fails here with the part's name, when
    // listeners are added and also when they are removed.
    if (!part) throw stage::MissingChild("the title bar lacks " + std::string(name));
    return part;
}

void WindowModes::onResizeCommand(stage::Event&) {
    // The press and the window in one unit: the stage's pixels are the window's.
    const auto edges = device::resizeEdgeAt(stage_.mousePosition(), QSizeF(window_.size()));
    // The release is awaited on the stage, not on the frame, as the pointer may have left the
    // frame by then.
    stage_.addEventListener(EventType::MouseUp, stage::Handler(this, &WindowModes::resizeOnUp));
    // Set before the system resize starts, so that the size changes it causes pass the test in
    // onResized. A press near no edge starts no resize, and the release clears the flag all the
    // same.
    resizing_ = true;
    if (edges) window_.startSystemResize(*edges);
}

void WindowModes::resizeOnUp(stage::Event&) {
    // Each press adds this listener anew, so it removes itself after one release. The last layout
    // call then settles the final size.
    stage_.removeEventListener(EventType::MouseUp, stage::Handler(this, &WindowModes::resizeOnUp));
    resizing_ = false;
    hooks_.resizeApp();
}

void WindowModes::moveTheChrome() {
    window_.startSystemMove();
}

void WindowModes::minimizeTheChrome() {
    window_.minimise();
}

void WindowModes::maximizeTheChrome() {
    makeFullScreen();
}

void WindowModes::closeTheChrome() {
    hooks_.askToClose();
}

}  // namespace vellane::core
