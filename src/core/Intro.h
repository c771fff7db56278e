#pragma once

#include "platform/stage/Clip.h"

#include <functional>

namespace vellane::core {

class ListenerRegistry;
struct Layout;

// The intro covers the window while the catalogue arrives: the maker's mark,
// a first-run message with its progress bar, a closing slide, and a fade
// once the first page that the user works with is ready.
class Intro {
public:
    struct Hooks {
        std::function<void()> handOver;    // shows the title page under the intro
        std::function<void()> resizeApp;   // re-fits the layout before the intro fades
        std::function<void()> slideSound;  // the gears turning
    };

    Intro(ListenerRegistry& registry, Hooks hooks) : registry_(registry), hooks_(std::move(hooks)) {}

    static constexpr double introTweenTime = 2;  // seconds

    // Takes a fresh intro clip (already on top of the stage) and prepares it.
    void setUpOurIntro(const stage::ClipPtr& intro, const Layout& layout, bool useMasking);

    // The first-run message and the share of the download done.
    void showFirstRunMessage(const QString& text);
    void setProgress(double fraction);

    // The closing slide, then the hand-over to the title page.
    void startAppAnimation();
    // Fades the intro out and removes it; harmless once it is gone.
    void introOut1Start();

    bool onStage() const;
    const stage::ClipPtr& clip() const { return intro_; }

private:
    void introOut1();
    void introOut2();
    void introOut3();
    stage::ClipPtr part(const char* path) const;

    ListenerRegistry& registry_;
    Hooks hooks_;
    stage::ClipPtr intro_;
    // The progress groove's inside begins this far into its picture; the
    // fill grows by the groove's stretch on a wide screen.
    static constexpr double kGrooveInset = 15;
    double barStretch_ = 1;
};

}  // namespace vellane::core
