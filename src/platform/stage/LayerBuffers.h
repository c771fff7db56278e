#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace vellane::stage {

// Pixels for the layers that a frame composes (a group fading as one, a
// masked picture), kept from one frame to the next: a fresh window-sized
// picture every frame costs more in faulting its memory in than in
// painting it. What a frame did not use is let go at its end.
class LayerBuffers {
public:
    // A cleared picture of `size`, on pixels of its own until it is given back.
    class Lease {
    public:
        Lease(LayerBuffers& owner, std::size_t slot, QImage view)
            : owner_(&owner), slot_(slot), view_(std::move(view)) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        QImage& image() { return view_; }

    private:
        LayerBuffers* owner_;
        std::size_t slot_;
        QImage view_;
    };

    Lease take(QSize size);
    // The end of a frame: buffers it did not use are freed.
    void endFrame();
    std::size_t bytes() const;

private:
    struct Slot {
        QImage pixels;
        bool inUse = false;
        bool usedThisFrame = false;
    };
    std::vector<Slot> slots_;
};

}  // namespace vellane::stage
