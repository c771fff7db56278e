#pragma once

#include "core/Layout.h"
#include "platform/stage/Clip.h"

namespace vellane::shell {

// An overlay drawn for the 480-wide page keeps its content where it stands,
// but its dim ground ("bg") must cover the whole application area, which may
// be wider than the page (a square window shows a portrait page with room on
// its right). Call once the overlay has its position and scale.
inline void coverAppArea(const stage::ClipPtr& overlay, const core::Layout& layout) {
    auto bg = overlay->find("bg");
    if (!bg || overlay->scaleX() == 0 || overlay->scaleY() == 0) return;
    bg->setPosition((layout.leftAlign() - overlay->x()) / overlay->scaleX(),
                    (layout.topAlign() - overlay->y()) / overlay->scaleY());
    bg->setWidth(layout.appWidth / overlay->scaleX());
    bg->setHeight(layout.appHeight / overlay->scaleY());
}

}  // namespace vellane::shell
