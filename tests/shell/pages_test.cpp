#include "platform/stage/Render.h"
#include "shell/ShellFixture.h"

#include <unistd.h>
#include <cstring>
#include <fstream>

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace shelltest {
namespace {

class PageFramework : public ShellFixture {
protected:
    PageFramework() {
        for (const PageSetUp name :
             {PageSetUp::setUpTitlePg, PageSetUp::setUpHomePg, PageSetUp::setUpCreateAccount})
            shell.pages().registerSetUp(name, [this, name] { setUps.push_back(name); });
    }
    std::vector<PageSetUp> setUps;
};

TEST_F(PageFramework, APageIsBuiltSetUpAndTheOldOneGoes) {
    auto& pages = shell.pages();
    pages.setUpPage(PageKey::titlePage);
    settle();
    pages.setUpPage(PageKey::createAcct);
    settle();
    EXPECT_EQ(pages.currentPg(), PageKey::createAcct);
    EXPECT_EQ(world.layers.pages->numChildren(), 1);
    ASSERT_NE(pages.getTheContent(), nullptr);
    EXPECT_NE(pages.getTheContent()->find("emailAgain"), nullptr);
    EXPECT_EQ(setUps, (std::vector<PageSetUp>{PageSetUp::setUpTitlePg, PageSetUp::setUpCreateAccount}));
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
    pages.registerSetUp(PageSetUp::setUpMapActual, [] {});
    QStringList heard;
    pages.changing.connect([&] { heard << "changing from " + vellane::core::pageText(pages.currentPg()); });
    pages.leftMap.connect([&] { heard << "left the map for " + vellane::core::pageText(pages.currentPg()); });
    for (const PageKey key :
         {PageKey::titlePage, PageKey::mapActual, PageKey::homePage, PageKey::createAcct}) {
        pages.setUpPage(key);
        settle();
    }
    EXPECT_EQ(heard, (QStringList{"changing from ", "changing from title page", "changing from map actual",
                                  "left the map for home page", "changing from home page"}));
}

TEST_F(PageFramework, APageLeftGivesBackTheMemoryFreedMeanwhile) {
    auto& pages = shell.pages();
    pages.setUpPage(PageKey::titlePage);
    settle();
    pages.setUpPage(PageKey::homePage);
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
    pages.setUpPage(PageKey::createAcct);
    settle();
    EXPECT_LT(residentMb(), before - 150) << "resident before the page change: " << before << " MB";
}

TEST_F(PageFramework, TitleAndHomeLeaveAnEmptyHistory) {
    auto& pages = shell.pages();
    pages.setUpPage(PageKey::titlePage);
    pages.setUpPage(PageKey::createAcct);
    EXPECT_EQ(pages.previousPg(), std::vector<PageKey>{PageKey::titlePage});
    pages.setUpPage(PageKey::createAcct);  // shown again, as the landscape switch does
    EXPECT_EQ(pages.previousPg(), (std::vector<PageKey>{PageKey::titlePage, PageKey::createAcct}));
    pages.setUpPage(PageKey::createAcct);  // not pushed twice
    EXPECT_EQ(pages.previousPg().size(), 2);
    pages.setUpPage(PageKey::homePage);
    EXPECT_TRUE(pages.previousPg().empty());
    settle();
    EXPECT_EQ(world.layers.pages->numChildren(), 1);
}

TEST_F(PageFramework, PagesFadeOnlyAfterTheFirstHomePage) {
    auto& pages = shell.pages();
    pages.hooks.rememberMeSet = [] { return false; };
    pages.setUpPage(PageKey::titlePage);
    world.driver.advance(20);
    EXPECT_EQ(world.layers.pages->numChildren(), 1);  // at once
    pages.setUpPage(PageKey::homePage);
    world.driver.advance(20);
    EXPECT_FALSE(pages.firstTitleLoad);
    pages.setUpPage(PageKey::createAcct);
    world.driver.advance(100);
    EXPECT_EQ(world.layers.pages->numChildren(), 2);  // the old page goes after the fade
    EXPECT_LT(world.layers.pages->childAt(1)->alpha(), 1);
    world.driver.advance(300);
    EXPECT_EQ(world.layers.pages->numChildren(), 1);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(PageFramework, AMissingBackgroundFallsBackToTheBlankOne) {
    shell.pages().pageDict[PageKey::createAcct].page = "NoSuchBackground_pg";
    shell.pages().setUpPage(PageKey::createAcct);
    settle();
    EXPECT_NE(world.layers.pages->childAt(0), nullptr);
}

TEST_F(PageFramework, ANewPageClosesTheDialog) {
    shell.dialog("BB", "notice");
    settle();
    shell.pages().setUpPage(PageKey::titlePage);
    settle();
    EXPECT_FALSE(shell.overlay().cancelOverlayOn());
}

TEST_F(PageFramework, WideLayoutsUseTheWidePages) {
    shell::checkWidescreenAspect(shell.pages().pageDict, true);
    EXPECT_EQ(shell.pages().pageDict[PageKey::homePage].page, "Home_ws");
    shell::checkWidescreenAspect(shell.pages().pageDict, false);
    EXPECT_EQ(shell.pages().pageDict[PageKey::homePage].page, "Home_pg");
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

class BackKey : public PageFramework {};

TEST_F(BackKey, WalksTheHistoryAndClosesADialogFirst) {
    auto& pages = shell.pages();
    pages.setUpPage(PageKey::titlePage);
    settle();
    pages.setUpPage(PageKey::createAcct);
    settle();
    shell.dialog("BB", "notice");
    settle();
    world.driver.key(stage::key::F1);
    settle();
    EXPECT_FALSE(shell.overlay().cancelOverlayOn());
    EXPECT_EQ(pages.currentPg(), PageKey::createAcct);
    world.driver.key(stage::key::Back);
    settle();
    EXPECT_EQ(pages.currentPg(), PageKey::titlePage);
    EXPECT_TRUE(pages.previousPg().empty());
    world.driver.key(stage::key::Back);  // nothing left to go back to
    settle();
    EXPECT_EQ(pages.currentPg(), PageKey::titlePage);
}

TEST_F(BackKey, DoesNothingWhilePagesChangeOrTheLockIsUp) {
    auto& pages = shell.pages();
    pages.hooks.rememberMeSet = [] { return false; };
    pages.setUpPage(PageKey::titlePage);
    pages.setUpPage(PageKey::homePage);
    settle();
    pages.setUpPage(PageKey::createAcct);
    world.driver.key(stage::key::Back);  // during the fade
    settle();
    EXPECT_EQ(pages.currentPg(), PageKey::createAcct);
    bool locked = true, leftLock = false;
    shell.back.appLocked = [&] { return locked; };
    shell.back.loggingInNow = [&] { return locked; };
    shell.back.pressedOnSignIn.connect([&] { leftLock = true; });
    world.driver.key(stage::key::Back);
    EXPECT_TRUE(leftLock);
    EXPECT_EQ(pages.currentPg(), PageKey::createAcct);
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

TEST_F(BackKey, FastPageChangesBackKeysAndDialogsLeaveNoBlockerUp) {
    auto& pages = shell.pages();
    pages.hooks.rememberMeSet = [] { return false; };
    pages.setUpPage(PageKey::titlePage);
    pages.setUpPage(PageKey::homePage);
    for (int round = 0; round < 4; ++round) {
        pages.setUpPage(PageKey::createAcct);
        world.driver.advance(30);
        shell.dialog("BB", "notice");
        world.driver.key(stage::key::Back);
        pages.setUpPage(PageKey::titlePage);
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

// The middle of the ink rows of a field's text, in the field's units.
double inkMiddle(const stage::TextField& field) {
    const QImage image = stage::drawToImage(field, 4);
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return top < 0 ? -1 : (top + bottom + 1) / 8.0;
}

// A button's word stays in the middle of its button when the plain face
// takes the place of the title face at its smaller size.
TEST_F(ShellFixture, TheReadableFaceKeepsAButtonsWordInTheMiddle) {
    auto& ctx = shell.context();
    for (const char* word : {"New Name", "PC Token", "Home"}) {
        auto clip = stage::ClipLibrary::make("Button");
        auto title = clip->field("txt");
        title->setText(word);
        const double book = inkMiddle(*title);
        ctx.readabilityMode = true;
        ctx.fixTextFields(clip);
        EXPECT_NEAR(inkMiddle(*title), book, 1.5) << word;
        ctx.readabilityMode = false;
        ctx.fixTextFields(clip);
        EXPECT_NEAR(inkMiddle(*title), book, 0.01) << word;
    }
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
            shell.pages().pageDict[PageKey::gameTitlePage].page = ground;
            shell.pages().setUpPage(PageKey::gameTitlePage);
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
