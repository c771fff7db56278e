#pragma once

// The map lock device, "Map Held In Place": four prongs in the frame. A
// tap on one on the map page slides them in over the map's edges and holds
// the map; another slides them back. While it holds, the drag moves
// nothing, the wheel does not zoom, and the zoom buttons, the glass ring
// and the recentre tool refuse; every third refusal, then every sixth,
// ninth ... after it, offers to unlock.

#include "core/hooks/Signal.h"
#include "platform/stage/Clip.h"

#include <QString>

#include <functional>
#include <memory>

namespace vellane::core {
struct Layers;
struct Layout;
}  // namespace vellane::core
namespace vellane::shell {
class Shell;
}

namespace vellane::maps {

struct MapLockContext {
    core::Layers& layers;
    const core::Layout& layout;
    // Its input blockers, the page shown and the "Map Is Locked" message.
    shell::Shell& shell;
};

class MapLockDevice {
public:
    explicit MapLockDevice(MapLockContext context);
    ~MapLockDevice();

    void setUpMapLocker();
    void setMapLockerXY();
    void engageMapLocker();
    void disengageMapLocker();
    void removeMapLocker();
    // An action refused because the map is held ("zoom in or out", ...).
    void checkMapLockedOops(const QString& what);

    // The rulers' slide: out with them, by their distances from the area's
    // edges, and back to rest or, while held, to the engaged places.
    void prongsOut(double xdiff, double ydiff);
    void prongsIn(bool engageLock);

    // A hold begins: the map's glide stops and its centre is stored.
    core::Signal<> engaging;
    // The hold changed: the view (and every view built later) follows it.
    core::Signal<bool> holdChanged;

    bool mapCurrentlyLocked() const { return locked_; }
    const stage::ClipPtr& clip() const { return locker_; }
    // Refusals towards the next message, and the count that brings it; for the whole run.
    unsigned mapLockedOopsCount = 0;
    unsigned mapLockedOopsMax = 3;
    static constexpr double frameEdge = 32;

private:
    void toggle();
    void slide(double prongX, double prongY, double seconds, const std::function<void()>& done);
    void setLocked(bool on);
    stage::ClipPtr part(const char* name) const;
    double restX() const;
    double restY() const;

    MapLockContext ctx_;
    stage::ClipPtr locker_;
    bool locked_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
