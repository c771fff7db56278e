/*
 * Tracks the list indices of the two built end items and of the next item beyond each end. begin
 * reads them from the holder's children, and step keeps them current as it removes and loads,
 * taking index i to stand at x0 + i * itemWidth.
 */
#include "shell/LazyStrip.h"

namespace vellane::shell {

LazyStrip::LazyStrip(stage::ClipPtr items, LazyStripOptions options)
    : items_(std::move(items)), options_(std::move(options)) {
    begin();
}

void LazyStrip::begin() {
    if (items_->numChildren() == 0) {
        first_ = 0;
        last_ = -1;
        before_.reset();
        after_ = options_.count > 0 ? std::optional(0) : std::nullopt;
        return;
    }
    first_ = options_.indexOf(*items_->childAt(0));
    last_ = options_.indexOf(*items_->childAt(items_->numChildren() - 1));
    before_ = below(first_);
    after_ = above(last_);
}

void LazyStrip::step(double x0, double leftAlign, double rightAlign) {
    const double w = options_.itemWidth, buffer = options_.edgeBuffer;
    // With a width of 85, a buffer of 1000 and leftAlign 0, index 2 goes once x0 + 170 is below
    // -1000. One item is kept built, since the indices are read from the children.
    if (items_->numChildren() > 1 && x0 + first_ * w < leftAlign - buffer) {
        options_.remove(items_->childAt(0));
        first_ = options_.indexOf(*items_->childAt(0));
        before_ = below(first_);
    }
    if (items_->numChildren() > 1 && x0 + last_ * w > rightAlign + buffer) {
        options_.remove(items_->childAt(items_->numChildren() - 1));
        last_ = options_.indexOf(*items_->childAt(items_->numChildren() - 1));
        after_ = above(last_);
    }
    if (after_ && x0 + *after_ * w < rightAlign + buffer) {
        const int index = *after_;
        options_.load(index, false);
        last_ = index;
        // The first item built into an empty strip is both of its ends.
        if (items_->numChildren() == 1) first_ = index, before_ = below(index);
        after_ = above(index);
    }
    if (before_ && x0 + *before_ * w > leftAlign - buffer) {
        const int index = *before_;
        options_.load(index, true);
        first_ = index;
        before_ = below(index);
    }
}

}  // namespace vellane::shell
