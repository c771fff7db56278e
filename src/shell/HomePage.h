#pragma once

#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace vellane::net {
class RestClient;
}

namespace vellane::shell {

class Shell;

struct HomeServices {
    net::RestClient& rest;
    QString versionN;
    QString versionT;
    std::function<void(const QString&)> openUrl;
    std::function<std::int64_t()> currentUser;
};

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
    void setUpAnnc(bool oAnnc = true);
    void openAnnc();
    void closeAnnc(bool reload);

    const Announcement& announcement() const { return annc_; }

    // The first-visit tutorial of the page (true when it shows), and
    // whether it is still up; the tutorials fill these.
    std::function<bool()> firstVisitTutor = [] { return false; };
    std::function<bool()> homeTutorOn = [] { return false; };

private:
    Shell& shell_;
    HomeServices services_;
    Announcement annc_;
    bool anncOpen_ = true;
    static constexpr double anncTweenTime = 1;
};

}  // namespace vellane::shell
