#pragma once

// A clip that a live change is fading out is already going: later changes
// and the fog's fades leave it be, or a fade of theirs would take the place
// of its own and keep it on the map.

#include "platform/stage/DisplayObject.h"

namespace vellane::games {

struct LeavingClip {
    bool going = false;
};

inline bool isLeaving(const stage::DisplayObject& clip) {
    const auto* mark = clip.findData<LeavingClip>();
    return mark && mark->going;
}

// Marks the clip as going; false when it already was.
inline bool markLeaving(stage::DisplayObject& clip) {
    if (isLeaving(clip)) return false;
    clip.data<LeavingClip>().going = true;
    return true;
}

}  // namespace vellane::games
