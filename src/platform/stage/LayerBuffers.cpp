/*
 * Lends out image memory by slot index: take marks a slot busy, the lease's destructor frees it,
 * and endFrame drops idle pixels but keeps the slot itself, so indexes held by leases stay valid.
 */
#include "LayerBuffers.h"

namespace vellane::stage {

LayerBuffers::Lease::~Lease() {
    view_ = QImage();  // before the pixels may serve another
    owner_->slots_[slot_].inUse = false;
}

LayerBuffers::Lease LayerBuffers::take(QSize size) {
    // The smallest free buffer that holds the size, else a new one.
    std::size_t best = slots_.size();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const QImage& p = slots_[i].pixels;
        if (slots_[i].inUse || p.width() < size.width() || p.height() < size.height()) continue;
        // Areas are multiplied in 64 bits, since the product of two ints could overflow.
        if (best == slots_.size() || qint64(p.width()) * p.height() <
                                         qint64(slots_[best].pixels.width()) * slots_[best].pixels.height())
            best = i;
    }
    if (best == slots_.size()) {
        std::size_t spare = slots_.size();  // a free buffer too small: replaced
        for (std::size_t i = 0; i < slots_.size() && spare == slots_.size(); ++i)
            if (!slots_[i].inUse) spare = i;
        if (spare == slots_.size()) slots_.emplace_back();
        best = spare;
        slots_[best].pixels = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    Slot& slot = slots_[best];
    slot.inUse = slot.usedThisFrame = true;
    // The view borrows the slot's memory at the slot's own row stride: a 100x50 view on an 800x600
    // buffer still steps 3200 bytes a row.
    QImage view(slot.pixels.bits(), size.width(), size.height(), slot.pixels.bytesPerLine(),
                QImage::Format_ARGB32_Premultiplied);
    view.fill(Qt::transparent);
    return Lease(*this, best, std::move(view));
}

void LayerBuffers::endFrame() {
    for (Slot& slot : slots_) {
        // A lease still out keeps its pixels, even if it was taken in an earlier frame.
        if (!slot.inUse && !slot.usedThisFrame) slot.pixels = QImage();
        slot.usedThisFrame = false;
    }
}

std::size_t LayerBuffers::bytes() const {
    std::size_t total = 0;
    for (const Slot& slot : slots_) total += static_cast<std::size_t>(slot.pixels.sizeInBytes());
    return total;
}

}  // namespace vellane::stage
