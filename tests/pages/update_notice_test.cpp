// A build that the service calls outdated: the title page says so and
// offers the download, and nobody is signed in by what was remembered.

#include "support/RealService.h"
#include "support/WholeApp.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using vellane::testing::WholeApp;

// Catches https links that the application opens, so no browser starts and the test can read the
// addresses. Qt calls the slot by its name "open", which needs Q_OBJECT and the moc include at the
// end of the file.
class Opened : public QObject {
    Q_OBJECT
public:
    Opened() { QDesktopServices::setUrlHandler("https", this, "open"); }
    // Unregistered here so that Qt does not keep a handler that points to a destroyed object.
    ~Opened() override { QDesktopServices::unsetUrlHandler("https"); }
    QStringList urls;
public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

TEST(OutdatedBuild, TheTitlePageOffersTheDownloadAndSignsNobodyIn) {
    vellane::testing::RealService service(
        {"--min-version", "999", "--download-url", "https://example.org/get"});
    ASSERT_TRUE(service.ready());
    QTemporaryDir home;
    vellane::testing::pointSettingsAt(home.path(), service.base());
    {
        // This run leaves a remembered user in home and ends with the block, before the second run
        // starts on the same folder.
        WholeApp first(home.path());
        ASSERT_TRUE(first.launch());
        ASSERT_TRUE(first.createAccount("Orrin", "orrin@example.org", "1357"));
    }
    Opened opened;
    WholeApp app(home.path());
    ASSERT_TRUE(app.launch());
    ASSERT_TRUE(app.until([&] { return app.shows("updateNotice"); }, 20'000))
        << "no update notice over the title page";
    // A sign-in that has not happened proves little at once, so it is given three seconds to
    // appear.
    app.run(3000);
    EXPECT_EQ(app.page(), "title page");
    EXPECT_FALSE(app.lockOpen()) << "the remembered user was signed in to an outdated build";
    app.driver().tap("updateNotice");
    EXPECT_EQ(opened.urls, QStringList{"https://example.org/get"});
}

}  // namespace

#include "update_notice_test.moc"
