#pragma once

// The roommaker bar in the bottom bar: one button per room template, a
// button that turns the room by quarter turns, and the way back to the
// palette. A chosen room becomes the brush "roommaker-" + its name; a press
// held on the map then lays it over the dragged rectangle.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "platform/stage/Clip.h"
#include "tiles/rules/Rooms.h"

#include <functional>
#include <optional>

namespace vellane::shell {
class Shell;
}

namespace vellane::tiles {

struct RoomBarHooks {
    std::function<QString()> brush;
    std::function<QString()> mapTitle;
    // The filter whose icon the back button shows.
    std::function<QString()> backFilter;
    std::function<int(int high)> random;  // 0 .. high

    // The tile editing wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "RoomBarHooks", brush, mapTitle, backFilter, random);
    }
};

class RoomBar {
public:
    RoomBar(shell::Shell& shell, RoomBarHooks hooks, RoomTable table = builtInRoomTable());
    const RoomBarHooks& hooks() const { return hooks_; }

    void getRoommaker();

    // The strip is being built: its first-visit tutorial, the tools quiet,
    // no brush in hand, the tokens at hand.
    core::Signal<> opening;
    // A room's button was tapped: the tools are quiet (the toolbar off, a pending move ended).
    core::Signal<> roomTapped;
    // The room in hand was tapped again, or the strip left: no brush stays in hand.
    core::Signal<> roomDropped;
    // A room became the brush (an area brush of the room's word).
    core::Signal<const QString&> roomChosen;
    // The tiles that the room's picks will lay, whose art is preloaded.
    core::Signal<const QStringList&> tilesPicked;
    // The back button: the palette again, the open map's last bar mode dropped.
    core::Signal<> left;

    // The room of the brush, its picks and its turn, for laying it.
    const RoomTemplate* chosenRoom() const;
    const std::vector<int>& picks() const { return picks_; }
    int roomRotate() const { return rotation_; }
    // After a room was laid: fresh picks for the next one.
    void pickAgain();

    const RoomTable& rooms() const { return table_; }

private:
    void armDrag(const stage::ClipPtr& holder);
    void chooseRoom(const QString& name, const stage::ClipPtr& button);
    void makeRTA(const RoomTemplate& room);

    shell::Shell& shell_;
    RoomBarHooks hooks_;
    RoomTable table_;
    std::vector<int> picks_;
    int rotation_ = 0;
    stage::ClipPtr marker_;
};

}  // namespace vellane::tiles
