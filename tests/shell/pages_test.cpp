#include "shell/ShellFixture.h"

#include <unistd.h>
#include <cstring>
#include <fstream>

namespace shelltest {
namespace {

class PageFramework : public ShellFixture {
protected:
    PageFramework() {
        for (const char* name : {"setUpTitlePg", "setUpHomePg", "setUpCreateAccount"})
            shell.pages().registerSetUp(name, [this, name] { setUps.push_back(name); });
    }
    std::vector<QString> setUps;
};

TEST_F(PageFramework, APageIsBuiltSetUpAndTheOldOneGoes) {
    auto& pages = shell.pages();
    pages.setUpPage("title page");
    settle();
    pages.setUpPage("create acct");
    settle();
    EXPECT_EQ(pages.currentPg(), "create acct");
    EXPECT_EQ(world.layers.pages->numChildren(), 1);
    ASSERT_NE(pages.getTheContent(), nullptr);
    EXPECT_NE(pages.getTheContent()->find("emailAgain"), nullptr);
    EXPECT_EQ(setUps, (std::vector<QString>{"setUpTitlePg", "setUpCreateAccount"}));
    EXPECT_EQ(shell.bottomBar().current().title, "Create An Account");
    EXPECT_EQ(shell.blockers().depth(), 0);
    EXPECT_TRUE(pages.goBack());
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The parts that stop something at a page change hear of it while the old
// page still stands; leaving the map is told once, on the way off it.
TEST_F(PageFramework, EveryChangeIsToldBeforeItAndLeavingTheMapOnce) {
    auto& pages = shell.pages();
    pages.registerSetUp("setUpMapActual", [] {});
    QStringList heard;
    pages.changing.connect([&] { heard << "changing from " + pages.currentPg(); });
    pages.leftMap.connect([&] { heard << "left the map for " + pages.currentPg(); });
    for (const char* key : {"title page", "map actual", "home page", "create acct"}) {
        pages.setUpPage(key);
        settle();
    }
    EXPECT_EQ(heard, (QStringList{"changing from ", "changing from title page", "changing from map actual",
                                  "left the map for home page", "changing from home page"}));
}

TEST_F(PageFramework, APageLeftGivesBackTheMemoryFreedMeanwhile) {
    auto& pages = shell.pages();
    pages.setUpPage("title page");
    settle();
    pages.setUpPage("home page");
    settle();
    // Many small blocks, as a large answer or a page of pictures leaves
    // them, under one still held, so that the heap cannot simply shrink.
    std::unique_ptr<char[]> held;
    {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 200'000; ++i) {
            blocks.emplace_back(new char[1000]);
            std::memset(blocks.back().get(), 1, 1000);
        }
        held = std::make_unique<char[]>(1000);
    }
    const double before = residentMb();
    pages.setUpPage("create acct");
    settle();
    EXPECT_LT(residentMb(), before - 150) << "resident before the page change: " << before << " MB";
}

TEST_F(PageFramework, TitleAndHomeLeaveAnEmptyHistory) {
    auto& pages = shell.pages();
    pages.setUpPage("title page");
    pages.setUpPage("create acct");
    EXPECT_EQ(pages.previousPg(), QStringList{"title page"});
    pages.setUpPage("create acct");  // shown again, as the landscape switch does
    EXPECT_EQ(pages.previousPg(), (QStringList{"title page", "create acct"}));
    pages.setUpPage("create acct");  // not pushed twice
    EXPECT_EQ(pages.previousPg().size(), 2);
    pages.setUpPage("home page");
    EXPECT_TRUE(pages.previousPg().isEmpty());
    settle();
    EXPECT_EQ(world.layers.pages->numChildren(), 1);
}

TEST_F(PageFramework, PagesFadeOnlyAfterTheFirstHomePage) {
    auto& pages = shell.pages();
    pages.hooks.rememberMeSet = [] { return false; };
    pages.setUpPage("title page");
    world.driver.advance(20);
    EXPECT_EQ(world.layers.pages->numChildren(), 1);  // at once
    pages.setUpPage("home page");
    world.driver.advance(20);
    EXPECT_FALSE(pages.firstTitleLoad);
    pages.setUpPage("create acct");
    world.driver.advance(100);
    EXPECT_EQ(world.layers.pages->numChildren(), 2);  // the old page goes after the fade
    EXPECT_LT(world.layers.pages->childAt(1)->alpha(), 1);
    world.driver.advance(300);
    EXPECT_EQ(world.layers.pages->numChildren(), 1);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(PageFramework, AMissingBackgroundFallsBackToTheBlankOne) {
    shell.pages().pageDict["create acct"].page = "NoSuchBackground_pg";
    shell.pages().setUpPage("create acct");
    settle();
    EXPECT_NE(world.layers.pages->childAt(0), nullptr);
}

TEST_F(PageFramework, ANewPageClosesTheDialog) {
    shell.dialog("BB", "notice");
    settle();
    shell.pages().setUpPage("title page");
    settle();
    EXPECT_FALSE(shell.overlay().cancelOverlayOn());
}

TEST_F(PageFramework, WideLayoutsUseTheWidePages) {
    shell::checkWidescreenAspect(shell.pages().pageDict, true);
    EXPECT_EQ(shell.pages().pageDict["home page"].page, "Home_ws");
    shell::checkWidescreenAspect(shell.pages().pageDict, false);
    EXPECT_EQ(shell.pages().pageDict["home page"].page, "Home_pg");
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

class BackKey : public PageFramework {};

TEST_F(BackKey, WalksTheHistoryAndClosesADialogFirst) {
    auto& pages = shell.pages();
    pages.setUpPage("title page");
    settle();
    pages.setUpPage("create acct");
    settle();
    shell.dialog("BB", "notice");
    settle();
    world.driver.key(stage::key::F1);
    settle();
    EXPECT_FALSE(shell.overlay().cancelOverlayOn());
    EXPECT_EQ(pages.currentPg(), "create acct");
    world.driver.key(stage::key::Back);
    settle();
    EXPECT_EQ(pages.currentPg(), "title page");
    EXPECT_TRUE(pages.previousPg().isEmpty());
    world.driver.key(stage::key::Back);  // nothing left to go back to
    settle();
    EXPECT_EQ(pages.currentPg(), "title page");
}

TEST_F(BackKey, DoesNothingWhilePagesChangeOrTheLockIsUp) {
    auto& pages = shell.pages();
    pages.hooks.rememberMeSet = [] { return false; };
    pages.setUpPage("title page");
    pages.setUpPage("home page");
    settle();
    pages.setUpPage("create acct");
    world.driver.key(stage::key::Back);  // during the fade
    settle();
    EXPECT_EQ(pages.currentPg(), "create acct");
    bool locked = true, leftLock = false;
    shell.back.appLocked = [&] { return locked; };
    shell.back.loggingInNow = [&] { return locked; };
    shell.back.leaveSignInLock = [&] { leftLock = true; };
    world.driver.key(stage::key::Back);
    EXPECT_TRUE(leftLock);
    EXPECT_EQ(pages.currentPg(), "create acct");
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

TEST_F(BackKey, FastPageChangesBackKeysAndDialogsLeaveNoBlockerUp) {
    auto& pages = shell.pages();
    pages.hooks.rememberMeSet = [] { return false; };
    pages.setUpPage("title page");
    pages.setUpPage("home page");
    for (int round = 0; round < 4; ++round) {
        pages.setUpPage("create acct");
        world.driver.advance(30);
        shell.dialog("BB", "notice");
        world.driver.key(stage::key::Back);
        pages.setUpPage("title page");
        world.driver.advance(10);
        shell.bottomBar().setUpBB("T", "message", "m");
        world.driver.key(stage::key::F1);
    }
    settle(2000);
    EXPECT_EQ(shell.blockers().depth(), 0);
    EXPECT_EQ(world.layers.pages->numChildren(), 1);
    EXPECT_EQ(shell.bottomBar().parchment()->numChildren(), 2);
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

// The plain face stands in for every face; the narrow title face gives way
// to it at a smaller size, which comes back exactly when the mode is left,
// however often the fields are formatted.
TEST_F(ShellFixture, TheReadableFaceTakesTitlesSmallerAndGivesTheirSizeBack) {
    auto& ctx = shell.context();
    auto clip = stage::ClipLibrary::make("Button");
    auto title = clip->field("txt");
    const auto titleFormat = title->format();
    auto body = stage::TextField::make("body");
    auto bodyFormat = body->format();
    bodyFormat.font = stage::ClipLibrary::fontFamily(stage::FontRole::Body);
    body->setFormat(bodyFormat);
    clip->addChild(body);
    ASSERT_EQ(titleFormat.font, stage::ClipLibrary::fontFamily(stage::FontRole::Title));

    ctx.readabilityMode = true;
    for (int pass = 0; pass < 2; ++pass) ctx.fixTextFields(clip);
    const QString readable = stage::ClipLibrary::fontFamily(stage::FontRole::Readable);
    EXPECT_EQ(title->format().font, readable);
    EXPECT_LT(title->format().size, titleFormat.size);
    EXPECT_GT(title->format().size, titleFormat.size * 0.7);
    EXPECT_EQ(body->format().font, readable);
    EXPECT_DOUBLE_EQ(body->format().size, bodyFormat.size);

    ctx.readabilityMode = false;
    for (int pass = 0; pass < 2; ++pass) ctx.fixTextFields(clip);
    EXPECT_EQ(title->format(), titleFormat);
    EXPECT_EQ(body->format(), bodyFormat);
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

class PageGround : public PageFramework {
protected:
    // Lays the shell out for a window of this size, as a resize does.
    void layOutFor(QSizeF window) {
        layout = core::computeLayout({.screen = window});
        world.layers.pages->setY(layout.pagesY);
    }
    // The area the window shows, in the pages layer's coordinates.
    QRectF area() const {
        return QRectF(layout.leftAlign(), layout.topAlign() - layout.pagesY, layout.appWidth,
                      layout.appHeight);
    }
    QRectF groundOfTopPage() const {
        auto& pages = *world.layers.pages;
        const auto page = std::dynamic_pointer_cast<stage::Clip>(pages.childAt(pages.numChildren() - 1));
        return page->childAt(0)->bounds(world.layers.pages.get());
    }
};

TEST_F(PageGround, EveryGroundCoversTheWholeAreaAtEveryWindowShape) {
    // Portrait and wide grounds in portrait, square, phone and desktop
    // windows. A category's ground that is not shipped ("WS_generic") falls
    // back to the blank one, whose chips reach beyond its wood.
    const std::vector<QSizeF> windows = {{600, 1000}, {540, 1170},  {1000, 1000},
                                         {1280, 720}, {1920, 1080}, {2560, 1080}};
    const QStringList grounds = {"Home_pg",  "Home_ws",    "GameRoom_pg", "GameRoom_ws",
                                 "Blank_ws", "PG_generic", "WS_generic"};
    for (const QSizeF window : windows) {
        layOutFor(window);
        for (const QString& ground : grounds) {
            shell.pages().pageDict["game title page"].page = ground;
            shell.pages().setUpPage("game title page");
            settle();
            const QRectF covered = groundOfTopPage();
            EXPECT_TRUE(covered.adjusted(-0.5, -0.5, 0.5, 0.5).contains(area()))
                << window.width() << "x" << window.height() << " " << ground.toStdString() << ": ground "
                << covered.x() << "," << covered.y() << " " << covered.width() << "x" << covered.height();
        }
    }
}

}  // namespace
}  // namespace shelltest
