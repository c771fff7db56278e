#pragma once

// The map options page: names a new map and creates it, or changes an
// existing map's name, background, category and description; deletes and
// duplicates maps; its Export sub-page saves, shares and submits the map.
// Done saves and goes back, Enter saves and opens the map.

#include "core/hooks/Signal.h"
#include "platform/stage/Clip.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellane::maps {

class MapRoom;
class MapSharing;

class MapOptionsPage {
public:
    explicit MapOptionsPage(MapRoom& room);
    ~MapOptionsPage();

    // The page table's set-up ("map room 2").
    void setUp();
    // The page is being set up: no brush stays in hand.
    core::Signal<> settingUp;

    // One sub-page of the carousel.
    struct SubPage {
        QString page;  // library class
        QString id;    // header text
        void (MapOptionsPage::*setUp)(const stage::ClipPtr& subPage);
    };
    const std::vector<SubPage>& subPages() const { return mR2Options_; }
    int subPageIndex() const { return mR2Ind_; }

    // Done (false) or Enter (true): saves the map's fields and leaves.
    void hitDoneEnter(bool enter);

private:
    stage::ClipPtr content() const;
    void wire(const stage::ClipPtr& target, std::function<void()> action, const char* name);
    bool isNewMap() const;
    void loadFromRow();
    void addSP(bool sPageChange = true);
    void changeSPage(int step);
    void hover(const stage::ClipPtr& page, const char* area, const char* mark);
    void parseIcons();
    void moveOnToMap(bool enter);
    void hitDeleteMap();
    void hitDupMap();
    void duplicateTheMap();

    void setUpBaseMap(const stage::ClipPtr& subPage);
    void setUpMapBackground(const stage::ClipPtr& subPage);
    void setUpMapCategories(const stage::ClipPtr& subPage);
    void setUpMapDesc(const stage::ClipPtr& subPage);
    void setUpDownloadUploadMap(const stage::ClipPtr& subPage);
    void parseBtns(const stage::ClipPtr& subPage);
    void resetParchPartBtns(const stage::ClipPtr& subPage);

    MapRoom& room_;
    std::unique_ptr<MapSharing> sharing_;
    std::vector<SubPage> mR2Options_;
    int mR2Ind_ = 0;
    int cat_ = 0;
    // The view fields read at set-up, which a copy takes.
    std::int64_t panX_ = 0, panY_ = 0;
    int lastZoom_ = 1;
    // The row of a new map whose create the service has not confirmed: a
    // retry completes it again instead of adding another.
    std::optional<std::int64_t> pendingCreate_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
