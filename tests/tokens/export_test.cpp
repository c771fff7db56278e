/*
 * Checks how a token design becomes a PNG: first the picture itself, then the route by which its
 * file is named, agreed to, written and, on a touch device, uploaded. The fixture swaps the
 * exporter's surroundings for recorders that answer at once, so a desktop export has finished by
 * the time saveTokenPNG returns and its questions and proposals can be read straight away. Tests
 * that need an exporter fill in the hooks before building it. Only the upload test talks to a
 * service, and so has to wait for its messages.
 */
#include "TokenFixture.h"

#include "tokens/TokenExport.h"

#include "support/RealService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vellane::tokens::testing {
namespace {

using vellane::testing::RealService;
using vellane::testing::waitUntil;

class Export : public TokenFixture {
protected:
    Export() {
        hooks_.documents = docs.path();
        // Presses the button from inside the hook, so a message that follows from the action lands
        // after the question that led to it. A notice may come without an action, and calling an
        // empty std::function would throw.
        hooks_.dialog = [this](const QString& message, const QString& button, std::function<void()> action) {
            messages << message;
            buttons << button;
            if (action && pressButton) action();
        };
        // An empty pick stands for a cancelled dialog.
        hooks_.saveDialog = [this](const QString& title, const QString& proposed) -> std::optional<QString> {
            proposals << proposed;
            EXPECT_EQ(title, "Save Your Token");
            return pick;
        };
        hooks_.openFolder = [this](const QString& folder) { opened << folder; };
        // Delayed tasks run at once whatever their delay, so no event loop is needed for them.
        hooks_.later = [](int, std::function<void()> task) { task(); };
    }
    stage::ClipPtr designer(double rotation = 0) {
        auto t = make({.look = {}, .status = TokenStatus::DiceSets, .dest = holder});
        t->setRotation(rotation);
        return t;
    }

    QTemporaryDir docs;
    ExportHooks hooks_;
    QStringList messages, buttons, proposals, opened;
    bool pressButton = true;
    std::optional<QString> pick;
};

TEST_F(Export, TheImageIsTwiceTheShownTokenAndClearAroundIt) {
    auto t = designer();
    const QRectF shown = t->boundsInParent();
    const QImage image = tokenExportImage(*t);
    // Each side is rounded up before it is doubled: a shown width of 100.4 gives 101 and then 202,
    // where doubling first would give 201.
    EXPECT_EQ(image.size(), QSize(2 * std::ceil(shown.width()), 2 * std::ceil(shown.height())));
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 255);

    // A tilted token gives a larger canvas, with the token upright in its middle.
    const QImage tilted = tokenExportImage(*designer(30));
    EXPECT_GT(tilted.width(), image.width());
    // Half the growth on each axis is where the smaller picture's origin falls in the larger one.
    // Widths of 240 and 300, for example, would give a dx of 30.
    const int dx = (tilted.width() - image.width()) / 2, dy = (tilted.height() - image.height()) / 2;
    for (QPoint p : {QPoint(image.width() / 2, 30), QPoint(30, image.height() / 2), QPoint(110, 110)})
        EXPECT_EQ(tilted.pixelColor(p + QPoint(dx, dy)).alpha(), image.pixelColor(p).alpha())
            << p.x() << "," << p.y();
}

TEST_F(Export, ALargeTokenShownShrunkIsExportedWholeAtTwiceItsOwnSize) {
    for (const char* size : {"X2", "X3", "X4"}) {
        SCOPED_TRACE(size);
        auto t = make({.look = {.tSize = size}, .status = TokenStatus::DiceSets, .dest = holder});
        setTokenWidth(*t, 120);  // as the designer shows it
        // X3 is built 300 wide, so its picture must be at least 600 each way; working from the
        // shown width of 120 would give only about 240.
        const int own = 100 * tokenInfo(*t).builtSize;
        const QImage image = tokenExportImage(*t);
        EXPECT_GE(image.width(), 2 * own);
        EXPECT_GE(image.height(), 2 * own);
        const int w = image.width(), h = image.height();
        for (QPoint corner : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
            EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << "clear outside the token";
        EXPECT_EQ(image.pixelColor(w / 2, h / 2).alpha(), 255);
        // A picture cut off at the token's side would be opaque here, halfway down the outermost
        // column.
        EXPECT_LT(image.pixelColor(0, h / 2).alpha(), 255) << "its left edge lies inside the picture";
        EXPECT_LT(image.pixelColor(w - 1, h / 2).alpha(), 255) << "and so does its right edge";
    }
}

TEST_F(Export, OnDesktopTheDialogProposesAFreeNameInTheTokensFolder) {
    hooks_.desktop = true;
    TokenExporter exporter(hooks_);
    // QFile does not create missing folders, so the folder must exist before the taken names are
    // put in it.
    QDir().mkpath(exporter.folder());
    for (QString taken : {"Tom.png", "Tom (1).png"}) {
        QFile f(exporter.folder() + "/" + taken);
        f.open(QIODevice::WriteOnly);
    }
    // The pick lies outside the proposed folder, which shows that the file goes where the user
    // chose while the folder opened afterwards is still the exporter's own.
    pick = docs.path() + "/elsewhere.png";
    exporter.saveTokenPNG(designer(), "Tom");
    EXPECT_EQ(messages.value(0), "Do you want to download the token, Tom?");
    EXPECT_EQ(buttons.value(0), "Save Token");
    EXPECT_EQ(proposals, QStringList{exporter.folder() + "/Tom (2).png"});
    // An image that cannot be read back has width 0, so this also proves that the file holds a
    // real picture.
    EXPECT_TRUE(QImage(*pick).width() > 0);
    EXPECT_EQ(opened, QStringList{exporter.folder()});

    // Cancelled, nothing is written; tapping beside the dialog does nothing at all.
    pick.reset();
    exporter.saveTokenPNG(designer(), "Ann");
    EXPECT_FALSE(QFile::exists(exporter.folder() + "/Ann.png"));
    pressButton = false;
    exporter.saveTokenPNG(designer(), "Bo");
    // Tom and Ann each reached the save dialog; Bo did not, because the button in the first dialog
    // was not pressed.
    EXPECT_EQ(proposals.size(), 2);
}

TEST(TokenFileNames, StayInsideTheirFolder) {
    struct Case {
        const char* name;
        const char* stem;
    };
    // Slashes, backslashes and colons become underscores and leading dots go, so
    // "../../etc/passwd" ends as "_.._etc_passwd". A name with nothing left falls back to "Token".
    for (Case c : {Case{"Player Character Name", "Player Character Name"},
                   {"../../etc/passwd", "_.._etc_passwd"},
                   {"a/b\\c:d", "a_b_c_d"},
                   {"..", "Token"},
                   {"", "Token"},
                   {"Tom's & Jerry", "Tom's & Jerry"}})
        EXPECT_EQ(tokenFileStem(c.name), c.stem) << c.name;
}

TEST_F(Export, OnATouchDeviceARefusedPermissionWritesNothing) {
    hooks_.desktop = false;
    hooks_.askPermission = [](std::function<void(bool)> answer) { answer(false); };
    TokenExporter exporter(hooks_);
    exporter.saveTokenPNG(designer(), "Tom");
    EXPECT_EQ(messages, QStringList{"We cannot download your token without your permission."});
    // Even the folder is made only after permission has been given.
    EXPECT_FALSE(QDir(exporter.folder()).exists());
}

TEST_F(Export, OnATouchDeviceTheFileIsUploadedAndThenRemoved) {
    RealService service;
    ASSERT_TRUE(RealService::program()) << "vellane-service is not beside the test programs";
    ASSERT_TRUE(service.ready());
    io::HttpClient http;
    hooks_.desktop = false;
    hooks_.askPermission = [](std::function<void(bool)> answer) { answer(true); };
    hooks_.http = &http;
    hooks_.baseURL = [&] { return service.base(); };
    hooks_.currentUser = [] { return std::int64_t{3}; };
    hooks_.authToken = [] { return QString("not-a-token"); };
    TokenExporter exporter(hooks_);
    exporter.saveTokenPNG(designer(), "Tom");
    // The first message is the question and the second the outcome, which arrives only when the
    // upload has ended.
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 2; }));
    // Without a valid sign-in the service refuses it; the answer still ends the upload.
    EXPECT_EQ(
        messages[1],
        "Tom has been successfully downloaded. You will receive an email with the path to the file shortly.");
    EXPECT_FALSE(QFile::exists(exporter.folder() + "/Tom.png"));

    // When the service cannot be reached, the file stays.
    hooks_.baseURL = [] { return QByteArray("http://127.0.0.1:9/"); };
    TokenExporter offline(hooks_);
    offline.saveTokenPNG(designer(), "Ann");
    // Messages add up over both exporters: Ann's question is at index 2 and her outcome at index
    // 3.
    ASSERT_TRUE(waitUntil([&] { return messages.size() == 4; }));
    EXPECT_EQ(messages[3], "Ann has failed to download.");
    EXPECT_TRUE(QFile::exists(exporter.folder() + "/Ann.png"));
}

}  // namespace
}  // namespace vellane::tokens::testing
