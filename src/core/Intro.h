#pragma once

#include "core/hooks/Signal.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Handler.h"
#include "platform/stage/TextField.h"

#include <functional>
#include <optional>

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
        // Sets a notice's text into its field in the application's wording.
        std::function<void(const stage::TextFieldPtr& field, const QString& text)> formatText;
    };

    Intro(ListenerRegistry& registry, Hooks hooks) : registry_(registry), hooks_(std::move(hooks)) {}

    static constexpr double introTweenTime = 2;  // seconds

    // Takes a fresh intro clip (already on top of the stage) and prepares it.
    void setUpOurIntro(const stage::ClipPtr& intro, const Layout& layout, bool useMasking);

    // The first-run message and the share of the download done.
    void showFirstRunMessage(const QString& text);
    void setProgress(double fraction);

    // While the intro covers the window: a notice in place of the first-run
    // message, whose bar shows only with a first-run download under way.
    // False, and nothing shown, once the intro no longer covers the window.
    bool showNotice(const QString& text);
    // The first-run message and its bar as they were before the notice.
    void endNotice();
    // A tap on the intro while a notice shows.
    core::Signal<>& noticeTapped() { return noticeTapped_; }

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
    bool covering() const;
    void tapped();

    ListenerRegistry& registry_;
    Hooks hooks_;
    stage::ClipPtr intro_;
    // The progress groove's inside begins this far into its picture; the
    // fill grows by the groove's stretch on a wide screen.
    static constexpr double kGrooveInset = 15;
    double barStretch_ = 1;
    // The first-run panel as the notice found it.
    struct Before {
        QString text;
        bool shown = false;
    };
    std::optional<Before> before_;
    std::optional<stage::Handler> tap_;
    core::Signal<> noticeTapped_;
};

}  // namespace vellane::core
