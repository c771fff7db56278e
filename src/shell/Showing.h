#pragma once

#include "core/pages/PageKey.h"

#include <QString>
#include <functional>

namespace vellane::shell {

// What a part shows through the shell as it works: the page it leads into,
// the loading bar's share, the bottom bar's title, message, strip or
// question, and the blockers held while a change runs. The shell shows
// them; a part built on its own, as its tests build it, is given a stand-in
// that keeps what it was asked to show.
class Showing {
public:
    virtual ~Showing() = default;
    virtual void showPage(core::PageKey key) = 0;
    virtual void showProgress(double fraction) = 0;
    // A message that asks for attention; a tap on it runs the action.
    virtual void showMessage(const QString& title, const QString& text, std::function<void()> action) = 0;
    // The bar's title alone changes.
    virtual void showTitle(const QString& title) = 0;
    // A strip of the bar (its kind) under a title.
    virtual void showStrip(const QString& title, const QString& kind) = 0;
    // The overlay with one button, the question in the bar under the title
    // shown: the button runs the action and closes the overlay.
    virtual void ask(const QString& question, const QString& button, std::function<void()> action) = 0;
    // Every raise is lowered once; input returns after the last.
    virtual void raiseBlockers(const char* from) = 0;
    virtual void lowerBlockers(const char* from) = 0;
};

}  // namespace vellane::shell
