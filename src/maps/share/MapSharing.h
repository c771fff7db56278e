#pragma once

// The Export sub-page of the map options page: the whole map saved as an
// image in three ways, a share code to mail to other users, and a mail that
// submits the map to the maker's archive.

#include "platform/stage/Clip.h"

#include <QString>

#include <functional>
#include <memory>

namespace vellane::maps {

class MapRoom;

class MapSharing {
public:
    explicit MapSharing(MapRoom& room) : room_(room) {}
    ~MapSharing() { *alive_ = false; }

    // Wires the five buttons of the sub-page.
    void setUp(const stage::ClipPtr& subPage);

    void clickDownload(bool noGrid, bool transparent);
    void clickShareMap();
    void clickSubmitMap();

private:
    // Asks the service for the map's share code; nothing follows a failure.
    void withShareCode(std::function<void(const QString& code)> then);

    MapRoom& room_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::maps
