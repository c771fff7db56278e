#pragma once

#include "platform/stage/Clip.h"

#include <memory>
#include <string>
#include <vector>

namespace vellane::core {
class ListenerRegistry;
struct Layers;
struct Layout;
}  // namespace vellane::core

namespace vellane::shell {

// Invisible rectangles over everything that takes input, raised while a
// page, a bar or the chat changes by animation. Sets nest: each raise adds
// one set and each lower removes one, so input returns only once the last
// overlapping change has ended.
class Blockers {
public:
    Blockers(core::Layers& layers, core::ListenerRegistry& registry, const core::Layout& layout)
        : layers_(layers), registry_(registry), layout_(layout) {}

    void hitBlockersOn(const char* from = "dunno");
    void hitBlockersOff(const char* from = "dunno");
    // The bar-only part of a set, under a name of its own if wanted.
    void makeBarBlockers(double alpha = 0, const std::string& name = "blocker");
    void killBarBlockers(const std::string& name = "blocker");

    // A set held while a request is out. It comes down when the caller
    // releases it, or when the request is given up (releaseHolds), so that
    // nothing blocks the offer to try again.
    using Hold = std::shared_ptr<bool>;
    Hold hold(const char* from = "dunno");
    void release(const Hold& hold);
    void releaseHolds();

    // Sets of page blockers up: a change is in progress while above 0.
    int depth() const;

    bool devMode = false;  // blockers drawn faintly, to see them

private:
    stage::ClipPtr makeBlocker(const std::string& name, double alpha) const;
    void killFirstNamed(const stage::ClipPtr& holder, const std::string& name);

    std::vector<std::weak_ptr<bool>> holds_;
    core::Layers& layers_;
    core::ListenerRegistry& registry_;
    const core::Layout& layout_;
};

}  // namespace vellane::shell
