#pragma once

// The overview map: a miniature of the whole open map or game over a dimmed
// backdrop, every row a small mark, fitted to 80 % of the area. Held for
// 750 ms it moves the view to the square under the finger; a shorter press
// closes it, as do the sextant's buttons and every page change.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "maps/overview/OverviewMarks.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Handler.h"
#include "platform/stage/Timer.h"
#include "tiles/view/TileClips.h"

#include <functional>
#include <memory>

namespace vellane::core {
struct Layers;
struct Layout;
struct PlayState;
}  // namespace vellane::core
namespace vellane::shell {
class Shell;
class Tutorials;
}  // namespace vellane::shell
namespace vellane::stage {
class Stage;
}
namespace vellane::storage {
class Database;
}

namespace vellane::maps {

struct OverviewContext {
    stage::Stage& stage;
    core::Layers& layers;
    const core::Layout& layout;
    shell::Shell& shell;
    storage::Database& db;
    core::PlayState& state;
    std::function<const std::map<QString, storage::OverviewMark>&()> colours;
    tiles::ArtLoader icons;  // "bbicons/<icon>"
    // Token markers show their icon as a mask over the icon colour.
    std::function<bool()> useMaskingOn;
    std::function<qint64()> now;
    // Whether the fog of war reveals a square to this user; empty: all are.
    std::function<bool(tiles::MapPoint)> revealed;
    // The sextant's two buttons, which close the miniature while it shows.
    std::function<stage::ClipPtr()> sextant;
    // Its first-visit tutorial; none in a run without tutorials.
    shell::Tutorials* tutorials = nullptr;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "OverviewContext", colours, useMaskingOn, now, revealed, sextant);
    }
};

class OverviewMap {
public:
    explicit OverviewMap(OverviewContext context);
    const OverviewContext& context() const { return ctx_; }
    ~OverviewMap();

    // The miniature opens (true) or has gone over the map page (false): the
    // zoom and glass-ring clicks wait while it shows.
    core::Signal<bool> showing;
    // A tap chose a new centre, stored: the map page is built again around it.
    core::Signal<> centreChosen;

    void makeOverviewMap();
    void killOverviewMap(bool insta = false);

    bool onOverviewMap = false;
    bool ovmBBPreClosed = false;
    int runLength = 250;
    double holdMs = 750;
    double loadingDelayMs = 500;

    const stage::ClipPtr& container() const { return container_; }
    const stage::ClipPtr& miniature() const { return miniature_; }

    static const std::vector<QString>& overviewMapLoadMsg();

private:
    struct Build;
    void makeMarks(const std::shared_ptr<Build>& build, std::size_t from);
    void makeMark(Build& build, const OverviewMarkItem& mark);
    void complete(Build& build);
    stage::ClipPtr holder(Build& build, const char* name);
    void downOverviewTiles();
    void upOverviewTiles();
    void moveToOVMCoords();
    void listenToSextant(bool on);

    OverviewContext ctx_;
    stage::ClipPtr container_, miniature_;
    std::shared_ptr<Build> build_;
    std::unique_ptr<stage::Timer> holdTimer_;
    stage::Handler up_;
    stage::Handler sextantClick_;
    double minX_ = 0, minY_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
