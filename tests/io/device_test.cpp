/*
 * Checks the desktop side of the platform layer with real Qt objects: the window edge that a press
 * selects, the addresses that count as links, the naming and writing of files, and the size and
 * state of a window. The tests share no state of their own; the file and window tests build a
 * temporary directory or a QWindow on the spot. The window test calls testing::qtApp() before it
 * creates its QWindow, because Qt needs an application object first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QWindow>

#include "platform/device/SystemServices.h"
#include "platform/device/Window.h"
#include "platform/io/Files.h"
#include "support/ScriptedHttpServer.h"

namespace vellane::device {
namespace {

TEST(ResizeEdge, OuterThirdsNameEdgesAndCornersInOneUnit) {
    const QSizeF window(900, 1500);
    // Thirds of 900 by 1500 lie at x 300 and 600 and at y 500 and 1000. So (450, 100) is in the
    // middle column and top row and gives the top edge alone, while (50, 50) is outside the middle
    // both ways and gives a corner.
    const std::vector<std::pair<QPointF, std::optional<Qt::Edges>>> cases{
        {{450, 100}, Qt::TopEdge},
        {{450, 1400}, Qt::BottomEdge},
        {{100, 750}, Qt::LeftEdge},
        {{800, 750}, Qt::RightEdge},
        {{50, 50}, Qt::TopEdge | Qt::LeftEdge},
        {{850, 1450}, Qt::BottomEdge | Qt::RightEdge},
        {{450, 750}, std::nullopt},
    };
    for (const auto& [press, edge] : cases) {
        EXPECT_EQ(resizeEdgeAt(press, window), edge) << press.x() << "," << press.y();
    }
}

TEST(Links, OnlyWebAndMailAddressesOpen) {
    const std::vector<std::pair<QString, bool>> cases{
        {"https://example.net/terms", true},
        {"http://127.0.0.1:8470/notes", true},
        {"mailto:<INSERT%20EMAIL%20ADRESS>?subject=Check%20Out%20My%20Map!&body=Code%0D%0AX", true},
        {"", false},
        {"   ", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"steam://run/1", false},
        {"https://", false},
    };
    for (const auto& [address, opens] : cases)
        EXPECT_EQ(isOpenableLink(address), opens) << address.toStdString();
    SystemLinks links;
    EXPECT_FALSE(links.open(""));
}

TEST(Files, AFreeNameAddsANumberInBracketsWhileTaken) {
    QTemporaryDir dir;
    EXPECT_EQ(io::freeFileName(dir.path(), "Keep", ".png"), dir.filePath("Keep.png"));
    // An empty result means that the write succeeded. The write into a folder that does not exist
    // further down must therefore return something.
    ASSERT_TRUE(io::writeAtomically(dir.filePath("Keep.png"), "a").isEmpty());
    ASSERT_TRUE(io::writeAtomically(dir.filePath("Keep (1).png"), "b").isEmpty());
    EXPECT_EQ(io::freeFileName(dir.path(), "Keep", ".png"), dir.filePath("Keep (2).png"));
    EXPECT_FALSE(io::writeAtomically(dir.filePath("no/such/folder/x"), "c").isEmpty());
    // A second write to a taken name must replace the old content, not fail or append.
    ASSERT_TRUE(io::writeAtomically(dir.filePath("Keep.png"), "again").isEmpty());
    QFile file(dir.filePath("Keep.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "again");
}

TEST(Window, ReportsItsSizeAndEveryChangeOfIt) {
    testing::qtApp();
    QWindow native;
    native.resize(600, 1000);
    QtAppWindow window(native);
    std::vector<QSize> seen;
    window.onResized = [&](QSize size) { seen.push_back(size); };
    window.setSize({900, 1500});
    EXPECT_EQ(window.size(), QSize(900, 1500));
    // Stops the test here if no change was reported, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), QSize(900, 1500));
    window.move({20, 30});
    EXPECT_EQ(window.position(), QPoint(20, 30));
    EXPECT_FALSE(window.screenResolution().isEmpty());
    window.showFullScreen();
    EXPECT_TRUE(window.isFullScreen());
    window.showNormal();
    EXPECT_FALSE(window.isFullScreen());
}

}  // namespace
}  // namespace vellane::device
