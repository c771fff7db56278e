#pragma once

// Where the map pages show the open map or game: the map point at the centre
// of the view, the zoom (1, 2 or 4: a stage unit shows that many map units),
// and whether a zoom step is rebuilding the page. Every opening sets it from
// the stored row of the map or game before its page is built; the map page
// moves it as the view is dragged, zoomed, jumped or recentred. Only the
// operations below change it. The page reads it as it builds, and nobody
// acts on a change as it happens, so it announces none.

#include <cstdint>

namespace vellane::core {

struct ViewCentre {
    std::int64_t x = 0, y = 0;
    bool operator==(const ViewCentre&) const = default;
};

class ViewPlace {
public:
    const ViewCentre& centre() const { return centre_; }
    int zoom() const { return zoom_; }
    // A zoom step is rebuilding the page: the brush stays in hand and the
    // bottom bar is not rebuilt.
    bool zooming() const { return zooming_; }

    // An opening, from the stored row of the map or game about to be shown.
    void openAt(ViewCentre centre, int zoom) {
        centre_ = centre;
        zoom_ = zoom;
    }
    // An opening whose centre the map page reads from the stored row as it
    // sets up.
    void openAtZoom(int zoom) { zoom_ = zoom; }
    // The view's centre moved: dragged and stored, jumped to, read again
    // from the row, or the map erased.
    void moveTo(ViewCentre centre) { centre_ = centre; }
    // A zoom step rebuilds the page at this level and centre; it counts as
    // zooming only when the level changes.
    void stepTo(int zoom, ViewCentre centre, bool levelChanges) {
        zoom_ = zoom;
        centre_ = centre;
        zooming_ = levelChanges;
    }
    // The map was recentred on its origin: its page is rebuilt as a zoom
    // step is, so the tool stays in hand.
    void recentre() {
        centre_ = {};
        zooming_ = true;
    }
    // The page is shown with its bottom bar: a zoom step has ended.
    void stepShown() { zooming_ = false; }

private:
    ViewCentre centre_;
    int zoom_ = 1;
    bool zooming_ = false;
};

}  // namespace vellane::core
