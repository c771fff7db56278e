#pragma once

// One visit of the game room: its page, its slides and how far they came in.

#include "games/room/GamePages.h"
#include "shell/Blockers.h"

namespace vellane::games {

struct GamePages::RoomVisit {
    std::uint64_t id = 0;
    std::weak_ptr<stage::Clip> page;
    std::vector<Slide> slides;
    std::vector<stage::ClipPtr> grSliders;  // the holders in use, in slide order
    std::size_t grSlidersInd = 0;           // the slide sliding in, later the one shining
    double finalX = -75;
    // The room's blocker until its slides are built; a list request given up
    // lowers it too, so that nothing covers the offer to try again.
    shell::Blockers::Hold blocker;
};

}  // namespace vellane::games
