#pragma once

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "shell/ShellContext.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vellane::shell {

class Blockers;
class ModalOverlay;

// What the bar shows: a title, a content kind, a message, and what a tap on
// the bar does (nothing when empty).
struct BBState {
    QString title;
    QString content;
    QString message;
    std::function<void()> action;
};

// The status line, message box and tool strip along the bottom edge. Every
// change goes through setUpBB, which keeps the history of earlier states and,
// while the modal overlay is up, puts messages into the overlay instead.
class BottomBar {
public:
    BottomBar(ShellContext& context, Blockers& blockers);

    // Puts the bar's clip into its layer; once, at start-up.
    void build();
    const stage::ClipPtr& clip() const { return bar_; }
    stage::ClipPtr parchment() const;

    void setOverlay(ModalOverlay* overlay) { overlay_ = overlay; }

    // The one way to change the bar. A title of "BB" keeps the title shown.
    // Four "appLock" show the current state again; four "previous" go back
    // one level (see restoreAppLock and previous).
    void setUpBB(const QString& title, const QString& content, const QString& message,
                 std::function<void()> action = {}, bool makePrev = true, bool attentionNeeded = false);
    void setUpBB(const BBState& state, bool makePrev = true, bool attentionNeeded = false) {
        setUpBB(state.title, state.content, state.message, state.action, makePrev, attentionNeeded);
    }
    void restoreAppLock() { setUpBB("appLock", "appLock", "appLock", {}); }
    void previous() { setUpBB("previous", "previous", "previous", {}); }

    void makeBBMessage(const QString& message, bool attentionNeeded = false);
    void makeBBButton(const std::function<void()>& doWhat);
    // Puts a strip that another part built as the newest content and fades to it.
    void addContent(const stage::ClipPtr& content);
    // A builder that shows another kind than the one asked for names the
    // kind it shows, so that the state kept is the one on the bar.
    void showsKind(const QString& kind);
    void bbFade();
    void bbTitleSays(const QString& saysWhat, bool hb = true);
    void clearPreviousHistory(bool clearCurrent = false);

    const BBState& current() const { return current_; }
    const std::vector<BBState>& history() const { return history_; }
    QString titleShown() const;

    // Builders of the strips of other parts, by the first word of their kind.
    using StripBuilder = std::function<void(const QString& kind)>;
    void addStripBuilder(const QString& kindPrefix, StripBuilder builder);

    std::function<bool()> zooming;
    // A content has faded in (over a map, the back key may act again once
    // its mode is shown).
    core::Signal<> contentShown;
    std::function<bool()> useMaskingOn;
    // How much of the area's right edge the right bar hides beside the page
    // shown; the shell answers it.
    std::function<double()> rightBarCovers;
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "BottomBar", zooming, useMaskingOn);
    }
    // Placed by the frame layout.
    void placeFrame();

private:
    void buildNormally(const QString& title, const QString& content, const QString& message,
                       std::function<void()> action, bool makePrev, bool attentionNeeded);
    void buildContent(const QString& kind, const QString& message, bool attentionNeeded);
    void finishFade(const stage::DisplayObjectPtr& old);
    void attentionSweep(const stage::ClipPtr& message);

    ShellContext& ctx_;
    Blockers& blockers_;
    ModalOverlay* overlay_ = nullptr;
    stage::ClipPtr bar_;
    BBState current_;
    std::vector<BBState> history_;
    std::vector<std::pair<QString, StripBuilder>> builders_;
    // Set while the content of a state that is kept is being built.
    bool keeping_ = false;
    std::uint64_t fadeRun_ = 0;
    std::uint64_t fadeDone_ = 0;
    // Tweens outlive this object; their ends check it is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::shell
