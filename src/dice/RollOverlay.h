#pragma once

// The overlay that shows a roll: who rolled, the total, the formula, a
// remark on a highest or lowest roll, and one die per die rolled, which
// tumbles for a moment and settles on its value (a replay shows the dice
// settled at once). It stays until it is clicked.

#include "dice/rules/Roll.h"
#include "platform/stage/Clip.h"

#include <QtCore/QRectF>

#include <functional>
#include <memory>

namespace vellane::dice {

// Where the overlay goes: into the page clip above its content, or on a map
// into the application object above the fog.
struct OverlayPlace {
    stage::Clip* parent = nullptr;
    int index = -1;           // -1: on top
    QRectF backdrop;          // the page's own background, or the map's area
    double contentScale = 1;  // on a map, the layout's scale
    bool widescreen = false;
};

class RollOverlay {
public:
    explicit RollOverlay(RandomRange random);
    ~RollOverlay();

    // Builds and fades in the overlay; `shown` runs once the fade has
    // ended, when a click closes it.
    void makeRollOverlay(const Roll& roll, const QString& roller, Replay replay, const OverlayPlace& place,
                         std::function<void()> shown = {});
    // Removes the overlay at once.
    void killRollOverlay();

    const stage::ClipPtr& rollOverlayMC() const { return shown_; }
    const stage::ClipPtr& building() const { return container_; }

private:
    stage::ClipPtr content(const Roll& roll, const QString& roller, Replay replay);
    void addStarburst(stage::Clip& msg);
    void addDice(stage::Clip& content, const Roll& roll, Replay replay);
    void animDie(const stage::ClipPtr& die, std::int64_t value, std::int64_t faces);

    RandomRange random_;
    stage::ClipPtr container_;
    stage::ClipPtr shown_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::dice
