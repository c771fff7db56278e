#pragma once

#include "core/hooks/RequiredHooks.h"

#include <QString>
#include <functional>
#include <map>

namespace vellane::stage {
class Event;
}

namespace vellane::shell {

class Shell;

struct AboutServices {
    QString versionN;
    QString versionT;
    // The link buttons' addresses by field name: "fb_URL", "insta_URL", ...
    std::map<QString, QString> links;
    QString termsUrl;
    QString contactMail;
    std::function<void(const QString& url)> openUrl;
    std::function<int()> year;

    // The start-up wires both.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "AboutServices", openUrl, year);
    }
};

// The rights line carries the current year where its text has the first "2020".
QString rightsLine(QString text, int year);

// The About page: version, rights, the maker's pages, terms, contact, and
// credits that can be dragged; and the in-application patch-notes page.
class AboutPage {
public:
    AboutPage(Shell& shell, AboutServices services);
    ~AboutPage();

    void setUpAbout();
    void setUpPatchNotesPage();
    void clickSocial(const QString& buttonName);
    const AboutServices& services() const { return services_; }

    double betaListTop = 0;
    double betaListBottom = 0;

private:
    void dragBetaTesterListOn();
    void dragBeta();
    void dragBetaTesterListOff();

    Shell& shell_;
    AboutServices services_;
    QString rightsText_;  // the line as written, before its year
    double dOffsetBetaTesters_ = 0;
    bool betaListPastTop_ = false;
    bool betaListPastBottom_ = false;
};

}  // namespace vellane::shell
