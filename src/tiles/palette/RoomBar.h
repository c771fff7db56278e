#pragma once

// The roommaker bar in the bottom bar: one button per room template, a
// button that turns the room by quarter turns, and the way back to the
// palette. A chosen room becomes the brush "roommaker-" + its name; a press
// held on the map then lays it over the dragged rectangle.

#include "core/hooks/RequiredHooks.h"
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
    std::function<void(const QString& brush, std::optional<TileKind> kind)> setBrush;
    std::function<void()> quietTools;  // the toolbar off, a pending move ended
    std::function<void(bool on)> tokenLayer;
    std::function<QString()> mapTitle;
    // Back to the palette: the last bar mode of the open map dropped.
    std::function<void()> backToPalette;
    // The filter whose icon the back button shows.
    std::function<QString()> backFilter;
    // Preloads the art of the tiles a room will lay.
    std::function<void(const QStringList& tiles)> preload;
    std::function<int(int high)> random;  // 0 .. high
    // The strip's first-visit tutorial, shown until the account dismisses it.
    std::function<void()> firstVisitTutorial;

    // The tile editing wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "RoomBarHooks", brush, setBrush, quietTools, tokenLayer, mapTitle,
                           backToPalette, backFilter, preload, random, firstVisitTutorial);
    }
};

class RoomBar {
public:
    RoomBar(shell::Shell& shell, RoomBarHooks hooks, RoomTable table = builtInRoomTable());
    const RoomBarHooks& hooks() const { return hooks_; }

    void getRoommaker();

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
