#pragma once

// The realistic fog overlay as the painter reads it: a darkening over the
// whole window, with a soft hole around every vision point, kept in step with
// the map's position and zoom. The painter draws it once a frame at the
// window's size; this class decides which circles exist, which fade, and when
// the overlay shows.

#include "games/rules/Visibility.h"
#include "platform/io/Scheduler.h"

#include <QPointF>

#include <chrono>
#include <memory>
#include <vector>

namespace vellane::games {

struct FogCircle {
    std::uint64_t serial = 0;
    MapPoint at;
    double diameter = 0;  // map units: radius × 200 + the point's size
    bool fadingIn = false;
    bool fadingOut = false;
};

class FogOverlay {
public:
    static constexpr std::chrono::milliseconds kFade{667};       // fowTweenTime
    static constexpr std::chrono::milliseconds kCoverFade{333};  // half of it
    static constexpr std::chrono::milliseconds kDelayedClear{250};

    explicit FogOverlay(io::Scheduler* scheduler = nullptr);
    ~FogOverlay();

    struct Facts {
        bool realistic = true;  // the account's option
        int radius = 6;
        Role role = Role::Player;
        int mapZoom = 1;
        bool zooming = false;
    };

    // The map page shows a fogged game: the overlay is built anew from the
    // vision points, the map centre's among them.
    void activate(VisionPoints& points, const Facts& facts);
    // A vision point, recorded in `points` first, gets its circle.
    void makeCircle(MapPoint at, const VisionPoints& points, bool fade);
    // The point is forgotten and the first of its circles not already fading
    // out goes, after its fade.
    void removeCircle(MapPoint at, VisionPoints& points, bool fade);
    // The map moved: the circles follow and a cover fades out.
    void follow(QPointF mapPosition);
    // Leaving the game page: cleared at once, or 250 ms later.
    void deactivate(bool instant, bool zooming);

    bool shown() const { return shown_; }
    double backgroundAlpha() const { return role_ == Role::Cartographer ? 0.55 : 1.0; }
    bool covered() const { return cover_; }
    bool coverFading() const { return coverFading_; }
    QPointF holderPosition() const { return holder_; }
    double holderScale() const { return 1.0 / zoom_; }
    const std::vector<FogCircle>& circles() const { return circles_; }

private:
    void clear(bool zooming);
    double diameterOf(MapPoint at, const VisionPoints& points) const;

    io::Scheduler* scheduler_;
    bool realistic_ = false;
    bool shown_ = false;
    bool cover_ = false;
    bool coverFading_ = false;
    int radius_ = 6;
    int zoom_ = 1;
    Role role_ = Role::Player;
    QPointF holder_;
    std::vector<FogCircle> circles_;
    std::uint64_t nextSerial_ = 1;
    io::Scheduler::Handle delayedClear_;
    io::Scheduler::Handle coverRemoval_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::games
