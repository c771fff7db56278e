#pragma once

#include "core/hooks/RequiredHooks.h"
#include "platform/stage/Clip.h"

#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellane::net {
class RestClient;
}
namespace vellane::storage {
class Database;
}
namespace vellane::core {
class OpenPlay;
}

namespace vellane::shell {

class Tutorials;

class Shell;

struct HomeServices {
    net::RestClient& rest;
    QString versionN;
    QString versionT;
    std::function<void(const QString&)> openUrl;
    std::function<std::int64_t()> currentUser;
    // Filled once the parts around the maps are built.
    storage::Database* database = nullptr;  // logins, maps and games of the user
    std::function<std::int64_t()> now;
    QString deviceOS;
    QString contactMail;
    // Forgotten at the home page (the map and game icons lead to their rooms).
    core::OpenPlay* open = nullptr;
    // The page's first-visit tutorial; none shows none.
    Tutorials* tutorials = nullptr;
};

// A map the service offers ready-made; the first entry is the blank map.
struct PrebuiltMap {
    QString mapName;
    QString mapDescription;
    int backgroundColor = 0;
    QString image;
    std::int64_t mapID = -1;
};

// Visits counted on this device, and whether the rate link was followed.
struct LoginCount {
    int loginCnt = 1;
    bool hasntRated = true;
};
// The count of this visit: the stored one plus one, or a first one that is
// 6 for a user who already has more than one map or any game.
LoginCount countVisit(std::optional<std::pair<int, int>> stored, int maps, int games);
// Whether the rate button may be offered on this visit.
bool rateUsDue(int loginCnt, int maps, int games);

// The service's announcement as the home page's panel shows it.
struct Announcement {
    QString head = "The Vellane";
    QString subTitle = "Your adventure begins here.";
    QString bodyCopy =
        "With the icons to the right, you can build vast maps, create character tokens, and host games for "
        "your "
        "group. The journey is best enjoyed with friends. Be sure to share the experience with yours.";
    QString moreURL;
    bool lockApp = false;
    bool older = false;
    bool sticky = false;
    bool urgent = false;
    bool seen = false;
    std::int64_t id = 0;

    QString label() const { return sticky ? "VELLANE TIP" : "ANNOUNCEMENT"; }
    // The first element of an answer; an empty list changes nothing.
    static bool read(const std::vector<QJsonValue>& answer, Announcement& into);
};

// The home page: the greeting (the page table's message), the version on
// the corner and the announcement panel that slides in from the left.
class HomePage {
public:
    HomePage(Shell& shell, HomeServices services);

    void setUpHomePg();
    void setAnnc(const std::vector<QJsonValue>& answer, bool loadAnnc = false);
    void setUpAnnc(bool oAnnc = true, bool loginUp = true);
    void openAnnc();
    void closeAnnc(bool reload);
    void clickRateUs();

    HomeServices& services() { return services_; }
    const Announcement& announcement() const { return annc_; }
    const std::vector<PrebuiltMap>& prebuiltData() const { return prebuilt_; }
    int loginCnt() const { return visits_.loginCnt; }
    const QString& feedbackURL() const { return feedbackURL_; }
    bool anncOpen() const { return anncOpen_; }
    // Sign-out: the next visit opens the panel again.
    void signOut() { anncOpen_ = true; }

    // Whether the page's first-visit tutorial is still up; the tutorials fill it.
    std::function<bool()> homeTutorOn;

    // What the mark in a wide area's middle stands clear of, in page units
    // and in stage units.
    static constexpr double kPanelWidth = 413;  // the panel's sheet, from the area's left edge
    static constexpr double kRightBarWidth = 110;

    void listUnset(core::UnsetHooks& unset) const {
        unset.need("HomePage", "homeTutorOn, open, tutorials", homeTutorOn, services_.open,
                   services_.tutorials);
    }

private:
    void countLogin(int maps, int games);
    void rateUsThenOpen(int maps, int games);
    void styleAnnc(const stage::ClipPtr& panel);
    void lockWithAnnouncement();
    void clickAnncMore();
    void goNextAnnc();
    int countRows(const char* table) const;
    void placeCrest(const stage::ClipPtr& page);
    void markWaits();
    stage::ClipPtr content() const;

    Shell& shell_;
    HomeServices services_;
    Announcement annc_;
    bool anncOpen_ = true;
    LoginCount visits_;
    QString feedbackURL_;
    std::vector<PrebuiltMap> prebuilt_;
    stage::ClipPtr invisibleLock_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    static constexpr double anncTweenTime = 1;
    static constexpr double kRateRestY = 590;  // the rate button's y when out
};

}  // namespace vellane::shell
