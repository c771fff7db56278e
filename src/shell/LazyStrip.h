#pragma once

// A long strip of the bottom bar that keeps built only the items near the
// visible bar: each step drops at most one item that has gone more than the
// edge buffer beyond either end, and builds at most one that has come within
// it, so that dragging a long list never builds it whole.

#include "platform/stage/Clip.h"

#include <functional>
#include <optional>

namespace vellane::shell {

struct LazyStripOptions {
    double itemWidth = 85;
    double edgeBuffer = 1000;
    int count = 0;  // items in the whole list
    // Builds item `index` into the holder, before the built ones when `front`.
    std::function<void(int index, bool front)> load;
    // The list index of a built item.
    std::function<int(const stage::DisplayObject&)> indexOf;
    // Takes a built item away (with its listeners).
    std::function<void(const stage::DisplayObjectPtr&)> remove = [](const stage::DisplayObjectPtr& item) {
        item->removeFromParent();
    };
};

class LazyStrip {
public:
    LazyStrip(stage::ClipPtr items, LazyStripOptions options);

    // Reads the first and last built items; the drag calls it as it starts.
    void begin();
    // One step, with x0 the application x of index 0 and the bar's edges.
    void step(double x0, double leftAlign, double rightAlign);

    int first() const { return first_; }
    int last() const { return last_; }
    std::optional<int> before() const { return before_; }
    std::optional<int> after() const { return after_; }

private:
    std::optional<int> below(int index) const { return index > 0 ? std::optional(index - 1) : std::nullopt; }
    std::optional<int> above(int index) const {
        return index + 1 < options_.count ? std::optional(index + 1) : std::nullopt;
    }

    stage::ClipPtr items_;
    LazyStripOptions options_;
    int first_ = 0, last_ = -1;
    std::optional<int> before_, after_;
};

}  // namespace vellane::shell
