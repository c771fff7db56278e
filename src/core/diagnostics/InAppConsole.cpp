/*
 * Shows the console clip and writes each message into it. While the account's switch is off, the
 * clip is hidden and the call returns before the log is touched, so such messages do not enter it.
 */
#include "core/diagnostics/InAppConsole.h"

#include "platform/stage/TextField.h"

namespace vellane::core {

void InAppConsole::iaAlert(const QString& message, bool reset) {
    const bool on = hooks_.displayIA();
    clip_->setVisible(on);
    clip_->setAlpha(0.5);
    if (!on) return;
    if (reset) {
        log_.resetLines();
        clip_->setY(0);
    }
    // Taken before the append to detect scrolling: from 35 lines one more leaves 35, and 36 > 35
    // holds; from 34 it grows to 35, and 35 > 35 does not.
    const int before = log_.lineCount();
    log_.append(message, hooks_.now());
    clip_->setMouseEnabled(false);
    clip_->setMouseChildren(false);
    auto txt = clip_->field("txt");
    // Once lines scroll away the field is worded afresh, as any shown text.
    const bool scrolled = before + 1 > log_.lineCount();
    if (scrolled && hooks_.formatTxt)
        hooks_.formatTxt(txt, log_.screenText());
    else
        txt->setText(log_.screenText());
}

}  // namespace vellane::core
