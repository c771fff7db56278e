#pragma once

// Book-keeping of the display list shared by its parts; not for callers.

#include <vector>

namespace vellane::stage {

class DisplayObject;

namespace detail {

// Display objects with frame listeners, in the order they began listening.
std::vector<DisplayObject*>& frameListeners();
// How many listeners for AddedToStage / RemovedFromStage exist anywhere, so
// that adding a subtree walks it only when someone listens.
int& stageListenerCount();

}  // namespace detail
}  // namespace vellane::stage
