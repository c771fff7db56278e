/*
 * Drives one shell through its own calls and through simulated pointer taps, then compares the
 * state it keeps with the clips drawn in the layers. The bottom bar, the blockers, the dialog
 * overlay and the loading overlay work on the same layers, and many cases are about where they
 * meet: a message sent through the shell goes to the bar, or into the dialog if one is up. Time
 * passes only when a test advances the clock or settles, so a short advance catches a fade half
 * done. Tests for other window sizes replace the layout first, then have the shell or the overlay
 * rebuilt, and only then measure.
 */
#include "shell/ShellFixture.h"

using vellane::core::PageKey;

namespace shelltest {
namespace {

using shell::CancelOverlayOptions;

class BarsAndOverlays : public ShellFixture {};

TEST_F(BarsAndOverlays, BlockerSetsNestAndNamedSetsComeDownApart) {
    auto& b = shell.blockers();
    b.hitBlockersOn();
    b.hitBlockersOn();
    // The named set goes up between the plain calls, so that a mix-up of the two kinds would show
    // in the count or in the clips left over.
    b.makeBarBlockers(0, "keyblocker");
    b.hitBlockersOff();
    // Two on and one off leave 1: the named set is no part of this count.
    EXPECT_EQ(b.depth(), 1);
    // A press on the page still lands on a blocker, not on what lies below.
    EXPECT_EQ(world.layers.pagesBlockerHolder->numChildren(), 1);
    // Both kinds have a clip over the bottom bar, told apart by name. Taking down "keyblocker"
    // must leave the plain "blocker" standing, since one plain hold is still open.
    b.killBarBlockers("keyblocker");
    EXPECT_NE(world.layers.bottomBar->find("blocker"), nullptr);
    b.hitBlockersOff();
    b.hitBlockersOff();  // one too many changes nothing
    EXPECT_EQ(b.depth(), 0);
    EXPECT_EQ(world.layers.bottomBar->find("blocker"), nullptr);
    EXPECT_EQ(world.layers.app->find("keyblocker"), nullptr);
}

TEST_F(BarsAndOverlays, ARequestGivenUpLowersItsHold) {
    auto& b = shell.blockers();
    // The hold is kept in a variable because its owner gives it back later. In between,
    // releaseHolds lowers it from outside, as when a request is dropped before its answer arrives.
    auto hold = b.hold("request");
    EXPECT_EQ(b.depth(), 1);
    b.releaseHolds();
    EXPECT_EQ(b.depth(), 0);
    b.release(hold);  // the late answer lowers nothing twice
    EXPECT_EQ(b.depth(), 0);
}

TEST_F(BarsAndOverlays, PreviousGoesBackAndTwoInARowAlternate) {
    auto& bar = shell.bottomBar();
    bar.setUpBB("A", "message", "first");
    // The second state pushes the first onto the history, so previous has A to go back to.
    bar.setUpBB("B", "message", "second");
    bar.previous();
    settle();
    EXPECT_EQ(bar.current().title, "A");
    // The state just left becomes the newest in the history. That is why a second previous leads
    // to B again and not to something older than A.
    EXPECT_EQ(bar.history().back().title, "B");
    EXPECT_EQ(bar.titleShown(), "A");
    bar.previous();
    settle();
    EXPECT_EQ(bar.current().title, "B");
    EXPECT_EQ(barMessage(), "second");
}

// A strip that shows another kind than the one asked for: the state kept
// carries the kind shown, and a state shown without being kept changes
// nothing that is kept.
TEST_F(BarsAndOverlays, TheKindABuilderShowsIsTheKindKept) {
    auto& bar = shell.bottomBar();
    // The builder is registered under one kind and reports another through showsKind while it
    // runs. What is kept must follow the report, not the request.
    bar.addStripBuilder("asked", [&bar](const QString&) { bar.showsKind("shown"); });
    bar.setUpBB("A", "message", "first");
    bar.setUpBB("B", "asked", "");
    settle();
    EXPECT_EQ(bar.current().content, "shown");
    // Only the current state takes the reported kind. The state for A, pushed onto the history
    // before the builder ran, keeps "message".
    EXPECT_EQ(bar.history().back().content, "message");
    bar.setUpBB("C", "message", "kept");
    // The last argument, false, shows D without keeping it. The builder still calls showsKind, and
    // that report must not be written into the kept state, which belongs to C.
    bar.setUpBB("D", "asked", "", {}, false);
    settle();
    EXPECT_EQ(bar.current().content, "message");
    EXPECT_EQ(bar.current().title, "C");
}

TEST_F(BarsAndOverlays, BBKeepsTheTitleShownAndRecordsItsText) {
    auto& bar = shell.bottomBar();
    bar.setUpBB("Map Room", "message", "one");
    settle();
    // "BB" stands for no title of its own: the ribbon goes on showing "Map Room", and the new
    // state is kept under that title too.
    bar.setUpBB("BB", "message", "two", [] {});
    settle();
    EXPECT_EQ(bar.titleShown(), "Map Room");
    EXPECT_EQ(bar.current().title, "Map Room");
}

TEST_F(BarsAndOverlays, ATitleTooLongForTheRibbonIsShownWholeWithinIt) {
    auto& bar = shell.bottomBar();
    // Takes the last child of the title holder, where the newest title lies. It is called again
    // after each change, because a field fetched earlier may belong to a title that has gone.
    auto shownField = [&] {
        auto holder = bar.parchment()->parentPtr()->child("bbTitle");
        return std::static_pointer_cast<stage::Clip>(holder->childAt(holder->numChildren() - 1))
            ->field("txt");
    };
    bar.setUpBB("Map Room", "message", "one");
    settle();
    // The size of a short title is the measure for the rest: long titles must come out smaller,
    // and a later short one must return to exactly this size.
    const double fullSize = shownField()->format().size;
    // The second title also holds an ampersand, which has to appear as a plain character, since
    // the field's text is compared with the title as given.
    for (const char* raw :
         {"The Drowned Abbey and Its Crypts", "The Drowned Abbey & the Sunken Bell Tower"}) {
        const QString title = raw;
        SCOPED_TRACE(title.toStdString());
        bar.setUpBB(title, "message", "one");
        settle();
        auto field = shownField();
        EXPECT_EQ(field->text(), title);
        EXPECT_LT(field->format().size, fullSize);
        // Smaller type alone would not prove a fit, so the text is measured against its box both
        // ways; a title that wraps could fit in width and still be too tall.
        EXPECT_LE(field->textWidth(), field->boxWidth());
        EXPECT_LE(field->textHeight(), field->boxHeight());
    }
    // The shrinking must not stick to the ribbon: after two long titles a short one is back at
    // full size and on one line.
    bar.setUpBB("Map Room", "message", "one");
    settle();
    EXPECT_EQ(shownField()->format().size, fullSize);
    EXPECT_EQ(shownField()->numLines(), 1);
}

TEST_F(BarsAndOverlays, ContentsInQuickSuccessionLeaveOnlyTheNewestAndNoBlockers) {
    auto& bar = shell.bottomBar();
    bar.setUpBB("T", "message", "one");
    // There is no settle between the contents, only 40 ms, so each new one arrives soon after the
    // change before it has begun.
    world.driver.advance(40);
    bar.setUpBB("T", "message", "two");
    world.driver.advance(40);
    bar.setUpBB("T", "message", "three");
    settle();
    // One child is the paper and the other the newest message. A third would be a leftover of
    // "one" or "two".
    EXPECT_EQ(bar.parchment()->numChildren(), 2);
    EXPECT_EQ(barMessage(), "three");
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(BarsAndOverlays, MessageLinesMoveDownByTheirCount) {
    auto& bar = shell.bottomBar();
    // Lines are parted by \r. Each line beyond the first takes 6 off the y of the field: one line
    // gives 22, two give 22 - 6 = 16, three give 22 - 12 = 10.
    const std::vector<std::pair<QString, double>> cases = {
        {"One line.", 22}, {"Two\rlines.", 16}, {"Three\rshort\rlines.", 10}};
    for (const auto& [text, y] : cases) {
        bar.makeBBMessage(text);
        settle();
        // Child 0 is the paper, so child 1 is the message lying on it.
        auto last = std::dynamic_pointer_cast<stage::Clip>(bar.parchment()->childAt(1));
        EXPECT_DOUBLE_EQ(last->field("txt")->y(), y) << text.toStdString();
    }
}

TEST_F(BarsAndOverlays, TheBarsButtonRunsItsAction) {
    int taps = 0;
    // With no dialog up, a call through the shell reaches the bar itself, and the action ends up
    // on the bar's own button.
    shell.setUpBB("T", "message", "Tap me", [&] { ++taps; });
    settle();
    world.driver.tap("bbButton");
    EXPECT_EQ(taps, 1);
}

TEST_F(BarsAndOverlays, DialogMessageGoesIntoTheOverlayAndTheButtonActsThenCloses) {
    auto& bar = shell.bottomBar();
    bar.setUpBB("Home", "message", "at home");
    settle();
    // Words shown in a dialog must not enter the bar's past, or previous would later bring them
    // back in the bar. The size is noted here and compared once the dialog is up.
    const auto before = bar.history().size();
    int acted = 0;
    shell.dialog("Ignored", "Are you sure?", {.btnTxt = "Exit"}, [&] { ++acted; });
    settle();
    EXPECT_EQ(overlayMessage(), "Are you sure?");
    EXPECT_EQ(bar.history().size(), before);
    EXPECT_EQ(bar.current().message, "at home");
    world.driver.tap("coBtn");
    settle();
    EXPECT_EQ(acted, 1);
    EXPECT_FALSE(overlayShown());
}

TEST_F(BarsAndOverlays, TheButtonTappedWhileTheDialogFadesInActsOnceAndCloses) {
    for (const bool keepsOpen : {false, true}) {
        int acted = 0;
        // With addListener false, taps do not close the dialog. The two passes therefore share
        // everything but this: the button's action must run once in both, and only the first pass
        // ends with the dialog gone.
        shell.overlay().makeCancelOverlay({.addListener = !keepsOpen, .btnTxt = "Invite Them"});
        // The dialog was made without a message. Because it is up, this call fills it and gives
        // its button the action, instead of changing the bar.
        shell.setUpBB("BB", "message", "Some of the emails are new to us.", [&] { ++acted; });
        world.driver.advance(40);
        ASSERT_TRUE(overlayShown());
        world.driver.tap("coBtn");
        settle();
        EXPECT_EQ(acted, 1) << keepsOpen;
        EXPECT_EQ(overlayShown(), keepsOpen) << "a dialog that closes on taps closes on its button's";
        // Needed after the pass in which the dialog stays open, so that nothing is left over.
        // After the other pass the dialog has already gone, and the call must do no harm.
        shell.overlay().removeCancelOverlay();
        settle();
    }
}

TEST_F(BarsAndOverlays, ATapWhileTheDialogFadesInDoesWhatItWouldDoOnceShown) {
    const QPointF offTheSheet(0, -300);  // the backdrop, clear of the message above it
    // One tap and its outcome: the options make the dialog, tapped names the clip inside it, at is
    // the point handed on with the tap, and closes tells whether the dialog must be gone
    // afterwards.
    struct Case {
        const char* what;
        CancelOverlayOptions options;
        const char* tapped;
        QPointF at;
        bool closes;
    } cases[] = {
        {"a notice, on its backdrop", {.btnTxt = ""}, "bg", offTheSheet, true},
        {"a dialog with a button, on its message", {.btnTxt = "Okay"}, "msg", {}, true},
        {"a dialog that no tap closes", {.addListener = false, .btnTxt = ""}, "bg", offTheSheet, false},
        {"a share code, on the code", {.btnTxt = "", .codeTxt = "48213"}, "codeText", {}, false},
        {"a share code, on its backdrop", {.btnTxt = "", .codeTxt = "48213"}, "bg", offTheSheet, true},
    };
    for (const auto& c : cases) {
        // The same tap is tried when the fade has hardly begun and at two later moments, since the
        // outcome must not depend on how far it has come.
        for (const double ms : {1.0, 20.0, 120.0}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(int(ms)) + " ms into the fade");
            shell.overlay().makeCancelOverlay(c.options);
            world.driver.advance(ms);
            ASSERT_TRUE(overlayShown());
            world.driver.tap(shell.overlay().clip()->find(c.tapped), c.at);
            // Settling lets a closing fade run to its end; read sooner, overlayShown could still
            // report a dialog that is on its way out.
            settle();
            EXPECT_EQ(overlayShown(), !c.closes);
            shell.overlay().removeCancelOverlay();
            settle();
        }
    }
}

TEST_F(BarsAndOverlays, TheReadoutShowsALongMessageWholeAndAShortOneAtFullSize) {
    // Makes the dialog anew with the given text as the middle one of its three, and returns the
    // field that shows it, so that sizes left over from the popup before would be noticed.
    auto show = [&](const QString& big) {
        shell.overlay().makeCancelOverlay(
            {.btnTxt = "View All", .smbigtxt = std::array<QString, 3>{"mira says to YOU,", big, ""}});
        settle();
        return shell.overlay().clip()->field("bigTxt");
    };
    auto big = show("Hi");
    const double full = big->format().size;
    EXPECT_LE(big->textWidth(), big->width());
    for (const QString& text : {QStringLiteral("The Tap Room is open, lads & lasses!"),
                                QStringLiteral("Meet me behind the mill at moonrise, and bring the rope, the "
                                               "lantern and whatever is left of the bread")}) {
        big = show(text);
        EXPECT_EQ(big->text(), text);
        EXPECT_LT(big->format().size, full);
        // Either remedy will do: the type shrinks until the text fits on one line, or the field
        // wraps. A field that does neither would lose the end of the text.
        EXPECT_TRUE(big->textWidth() <= big->width() || big->wordWrap()) << "none of it runs off the line";
    }
    EXPECT_EQ(show("Hi")->format().size, full) << "the next popup starts at the full size again";

    // A roll's remark under its formula shows whole.
    shell.overlay().makeCancelOverlay(
        {.btnTxt = "View All",
         .smbigtxt = std::array<QString, 3>{"Ann rolled", "20", "on 1d20\rThat is the maximum roll!"},
         .aRoll = true});
    settle();
    auto remark = shell.overlay().clip()->field("smTxt2");
    // The \r parts the formula from the remark, which makes two lines, and the field must be at
    // least as tall as both together.
    EXPECT_EQ(remark->numLines(), 2);
    EXPECT_GE(remark->height(), remark->textHeight()) << "the remark is cut off";

    // The readout comes without a message: no empty sheet stands under it,
    // until a message of the bar goes into the dialog.
    auto sheet = shell.overlay().clip()->child("msg");
    EXPECT_FALSE(sheet->visible());
    // No settle follows: the sheet has to be visible as soon as the message goes in.
    shell.setUpBB("BB", "message", "Night falls.");
    EXPECT_TRUE(sheet->visible());
    EXPECT_EQ(overlayMessage(), "Night falls.");
    shell.overlay().makeCancelOverlay({.btnTxt = "Okay"});
    EXPECT_TRUE(sheet->visible()) << "a dialog's message has no sheet";
}

TEST_F(BarsAndOverlays, WithACodeOnlyTheBackdropCloses) {
    shell.overlay().makeCancelOverlay({.btnTxt = "", .codeTxt = "48213"});
    // Unlike the taps during the fade, both taps here come when the dialog has settled.
    settle();
    world.driver.tap(shell.overlay().clip()->find("codeText"));
    settle();
    EXPECT_TRUE(overlayShown());
    world.driver.tap(shell.overlay().clip()->child("bg"), QPointF(0, -300));
    settle();
    EXPECT_FALSE(overlayShown());
}

TEST_F(BarsAndOverlays, TheShadedBarClosesTheDialogAndNotTheBar) {
    int taps = 0;
    shell.setUpBB("T", "message", "bar", [&] { ++taps; });
    settle();
    // This dialog has no button, so a tap on the shade over the bar is what ends it.
    shell.dialog("BB", "notice", {.btnTxt = ""});
    settle();
    // The shade lies over the bar's parchment, whose button has an action of its own. The tap has
    // to stop at the shade: it closes the dialog, and the count below stays at 0.
    world.driver.tap("bbParchCO");
    settle();
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(overlayShown());
}

TEST_F(BarsAndOverlays, ADialogDuringTheFadeOutStaysUp) {
    auto& overlay = shell.overlay();
    shell.dialog("BB", "first", {.btnTxt = ""});
    settle();
    overlay.removeCancelOverlay();
    // The second call meets a removal already under way and must not disturb it.
    overlay.removeCancelOverlay();
    world.driver.advance(60);
    // The new dialog arrives 60 ms into the fade-out of the first. When that older fade comes to
    // its end, it must not take the new dialog down.
    shell.dialog("BB", "second");
    settle();
    EXPECT_TRUE(overlayShown());
    EXPECT_FALSE(overlay.removingCO());
    EXPECT_EQ(overlayMessage(), "second");
    // A removal still works afterwards, which it could not if the one broken off had left its mark
    // behind.
    overlay.removeCancelOverlay();
    settle();
    EXPECT_FALSE(overlayShown());
}

TEST_F(BarsAndOverlays, PreviousIsIgnoredWhileTheDialogIsUp) {
    auto& bar = shell.bottomBar();
    // A goes into the history first, so that previous has somewhere to go and an ignored call can
    // be told from one that finds nothing.
    bar.setUpBB("A", "message", "a");
    bar.setUpBB("B", "message", "b");
    settle();
    shell.dialog("BB", "notice");
    settle();
    bar.previous();
    EXPECT_EQ(bar.current().title, "B");
    shell.overlay().removeCancelOverlay();
    bar.previous();  // the fade-out still counts
    EXPECT_EQ(bar.current().title, "B");
}

TEST_F(BarsAndOverlays, SelfClosingDialogGoesAfterThreeSecondsUnlessItHasACode) {
    shell.overlay().makeCancelOverlay({.btnTxt = "", .selfDestruct = true});
    // The limit is tested from both sides: still up at 2900 ms, gone at 2900 + 400 = 3300 ms,
    // which leaves up to 300 ms after the third second for the fade.
    world.driver.advance(2900);
    EXPECT_TRUE(overlayShown());
    world.driver.advance(400);
    EXPECT_FALSE(overlayShown());
    // A code outweighs selfDestruct: at 4000 ms, well past the 3300 ms at which the dialog above
    // was gone, this one still stands.
    shell.overlay().makeCancelOverlay({.btnTxt = "", .codeTxt = "12345", .selfDestruct = true});
    world.driver.advance(4000);
    EXPECT_TRUE(overlayShown());
}

TEST_F(BarsAndOverlays, LoadingDoesNotCountAndItsTipsDoNotRepeatWithinACycle) {
    auto& loading = shell.loading();
    loading.loadingOn({.msg = "Connecting..."});
    // A repeated call without a message leaves the first one's text in place, and the next call
    // adds the loading bar to the same overlay.
    loading.loadingOn();
    loading.loadingOn({.loadingBarOn = true});
    EXPECT_TRUE(world.layers.loadingHolder->child("loading")->child("loadingBar")->visible());
    EXPECT_EQ(loading.currentLoadingTxt(), "Connecting...");
    std::set<QString> seen;
    // The number of tips is taken from the list itself, so the test still holds when tips are
    // added or removed.
    const auto tips = shell::LoadingOverlay::loadingMapMsg(true).size();
    for (std::size_t i = 0; i < tips; ++i) {
        world.driver.advance(8000);
        // A new tip is due every 8000 ms. The insertion fails for a text already seen, so each
        // step of the cycle must bring a fresh one.
        EXPECT_TRUE(seen.insert(loading.currentLoadingTxt()).second) << i;
    }
    world.driver.advance(8000);  // a new cycle begins instead of looping for ever
    EXPECT_TRUE(seen.count(loading.currentLoadingTxt()));
    // One call ends what three calls began, because they are not counted.
    loading.loadingOff();
    settle(100);
    EXPECT_EQ(world.layers.loadingHolder->numChildren(), 0);
    EXPECT_FALSE(world.layers.invisilock->visible());
}

TEST_F(BarsAndOverlays, LoadingWithoutAMessageShowsNoTips) {
    shell.loading().loadingOn();
    // This is longer than two turns of 8000 ms, so tips would have appeared if they ran without a
    // message.
    world.driver.advance(20000);
    EXPECT_EQ(shell.loading().currentLoadingTxt(), "");
    EXPECT_DOUBLE_EQ(world.layers.loadingHolder->childAt(0)->alpha(), 0.9);
}

TEST_F(BarsAndOverlays, InASquareWindowTheDimGroundsCoverTheWholeArea) {
    // A portrait page in a square window leaves room on its right.
    layout = core::computeLayout({.screen = {1000, 1000}});
    ASSERT_FALSE(layout.widescreenAspect);
    // Makes sure that the window gives the case meant here: an area wider than the 600 units of
    // the design page. Otherwise the check of the right edge would prove little.
    ASSERT_GT(layout.appWidth, 600u);
    const QRectF area(layout.leftAlign(), layout.topAlign(), layout.appWidth, layout.appHeight);
    // The overlay was built for the layout before this one, so it is rebuilt before the dialog is
    // shown.
    shell.overlay().rebuildForLayout();
    shell.dialog("T", "a notice", {.btnTxt = "Okay"});
    shell.loading().loadingOn();
    settle();
    for (const auto& bg :
         {shell.overlay().clip()->find("bg"),
          std::dynamic_pointer_cast<stage::Clip>(world.layers.loadingHolder->childAt(0))->find("bg")}) {
        // Bounds are taken in the app layer's coordinates, which makes clips with scales of their
        // own comparable with the layout's area.
        const QRectF covered = bg->bounds(world.layers.app.get());
        EXPECT_NEAR(covered.left(), area.left(), 0.5);
        EXPECT_NEAR(covered.right(), area.right(), 0.5) << bg->path();
        EXPECT_NEAR(covered.top(), area.top(), 0.5);
        EXPECT_NEAR(covered.bottom(), area.bottom(), 0.5);
    }
}

TEST_F(BarsAndOverlays, TheDialogsButtonIsWhollySeenAndTappedAboveTheRibbon) {
    struct Screen {
        const char* name;
        QSizeF size;
    };
    // A hit test may return a piece inside the button, so the parents are walked up until the
    // button is found or the top is reached.
    const auto within = [](const stage::DisplayObjectPtr& hit, const stage::ClipPtr& clip) {
        for (const stage::DisplayObject* o = hit.get(); o; o = o->parent())
            if (o == clip.get()) return true;
        return false;
    };
    for (const auto& screen : {Screen{"design rectangle", {600, 1000}}, Screen{"wide screen", {1920, 1080}},
                               Screen{"tall phone", {540, 1170}}}) {
        SCOPED_TRACE(screen.name);
        layout = core::computeLayout({.screen = screen.size});
        shell.layOut();
        shell.dialog("T", "a notice", {.btnTxt = "Okay"});
        settle();
        const auto* app = world.layers.app.get();
        const auto button = shell.overlay().clip()->child("coBtn");
        const QRectF face = button->child("hit")->bounds(app);
        const QRectF ribbon = shell.bottomBar().clip()->child("grab")->bounds(app);
        // The y axis points down, so a smaller bottom means that the face ends above the ribbon.
        EXPECT_LT(face.bottom(), ribbon.top());
        EXPECT_GT(face.top(), layout.topAlign());
        // The bar lies above the dialog: no part of the face's edges may fall under its strip.
        for (const double x : {0.25, 0.5, 0.75})
            for (const double y : {face.top() + 3, face.bottom() - 3}) {
                const QPointF point(face.left() + x * face.width(), y);
                // The face was measured in the app layer, but the hit test takes stage
                // coordinates.
                const auto hit = world.stage.hitTest(world.layers.app->localToGlobal(point));
                EXPECT_TRUE(hit && within(hit, button)) << (hit ? hit->path() : std::string("nothing"));
            }
        world.driver.tap("coBtn");
        settle();
        EXPECT_FALSE(overlayShown());
    }
}

// A dialog's sheet is as tall as its words and their margins, up to the room
// the art gives it; a long message keeps the whole sheet and all its lines.
TEST_F(BarsAndOverlays, TheDialogsSheetFitsItsWords) {
    QString longText;
    for (int i = 0; i < 4; ++i) longText += "A sentence of the kind that fills a line on the sheet. ";
    for (const QSizeF screen : {QSizeF(600, 1000), QSizeF(1920, 1080), QSizeF(1080, 2400)}) {
        SCOPED_TRACE(std::to_string(int(screen.width())) + "x" + std::to_string(int(screen.height())));
        layout = core::computeLayout({.screen = screen});
        shell.layOut();
        double fullSheet = 0;
        // The long text has to come first, since its sheet sets the height that the short one is
        // measured by. In the other order fullSheet would still be 0 and the comparison would
        // fail.
        for (const QString& text :
             {longText, QString("To message other players, you must be in an active game "
                                "with them.")}) {
            shell.dialog("T", text, {.btnTxt = "Okay"});
            settle();
            const auto message = shell.overlay().clip()->child("msg");
            const auto* app = world.layers.app.get();
            const QRectF sheet = message->child("paper")->bounds(app);
            const QRectF words = message->field("txt")->bounds(app);
            // The field's box can be taller than its text, so the end of the words is reckoned
            // from the text height, brought to the app's units by the scales of the message and
            // the overlay.
            const double wordsBottom = words.top() + message->field("txt")->textHeight() * message->scaleY() *
                                                         shell.overlay().clip()->scaleY();
            EXPECT_LT(wordsBottom, sheet.bottom()) << "the words run off the sheet";
            if (text == longText) {
                fullSheet = sheet.height();
            } else {
                EXPECT_LT(sheet.height(), 0.7 * fullSheet) << "two lines on a sheet made for six";
                // The margin below may be larger than the one above, but less than twice as large:
                // with 20 units above, it must stay under 40.
                EXPECT_LT(sheet.bottom() - wordsBottom, 2 * (words.top() - sheet.top()))
                    << "an empty band below the words";
            }
            world.driver.tap("coBtn");
            settle();
        }
    }
}

// The shade that a dialog lays over the bar covers the bar's parchment edge
// for edge, its torn rim included, so that no bright strip stays above it.
TEST_F(BarsAndOverlays, TheDialogsShadeLiesExactlyOverTheBarsParchment) {
    for (const QSizeF screen : {QSizeF(600, 1000), QSizeF(1920, 1080), QSizeF(1080, 2400)}) {
        SCOPED_TRACE(std::to_string(int(screen.width())) + "x" + std::to_string(int(screen.height())));
        layout = core::computeLayout({.screen = screen});
        shell.layOut();
        shell.dialog("T", "a notice", {.btnTxt = "Okay"});
        settle();
        const auto* app = world.layers.app.get();
        const QRectF paper = shell.bottomBar().parchment()->child("bg")->bounds(app);
        const auto shade = shell.bottomBar().clip()->find("bbParchCO");
        // Stops the test here if no shade is found, since the next step reads from it.
        ASSERT_NE(shade, nullptr);
        const QRectF cover = std::static_pointer_cast<stage::Clip>(shade)->child("paper")->bounds(app);
        EXPECT_NEAR(cover.left(), paper.left(), 0.5);
        EXPECT_NEAR(cover.right(), paper.right(), 0.5);
        EXPECT_NEAR(cover.top(), paper.top(), 0.5);
        EXPECT_NEAR(cover.bottom(), paper.bottom(), 0.5);
        world.driver.tap("coBtn");
        settle();
    }
}

// A page that keeps the right bar open beside it (the home page) has its
// message laid out clear of the bar's column, still centred under the
// ribbon; a page that closes the bar on a narrow screen keeps the full width.
TEST_F(BarsAndOverlays, AMessageBesideTheOpenRightBarIsNotCutByIt) {
    const QString text =
        "Welcome to the Vellane, Wolfgang Wendelin Wexford. Get started by clicking any of the icons "
        "located in the right bar.";
    // The newest message is the last child of the parchment, and it is fetched anew after each
    // change.
    const auto shownWords = [&] {
        auto parch = shell.bottomBar().parchment();
        auto last = std::static_pointer_cast<stage::Clip>(parch->childAt(parch->numChildren() - 1));
        return last->field("txt");
    };
    for (const QSizeF screen : {QSizeF(600, 1000), QSizeF(1920, 1080), QSizeF(1080, 2400)}) {
        SCOPED_TRACE(std::to_string(int(screen.width())) + "x" + std::to_string(int(screen.height())));
        layout = core::computeLayout({.screen = screen});
        shell.layOut();
        shell.setUpPage(PageKey::homePage);
        settle();
        shell.setUpBB("The Vellane", "message", text);
        settle();
        ASSERT_TRUE(shell.rightBar().rbOpenNow());
        const auto* app = world.layers.app.get();
        // The column is taken to begin 10 units inside the left edge of the bar's parchment, so
        // words may reach that far over the edge.
        const double column =
            shell.rightBar().clip()->child("parchment")->child("bg")->bounds(app).left() + 10;
        auto field = shownWords();
        ASSERT_EQ(field->text(), text);
        const QRectF box = field->bounds(app);
        // The box's width in the app divided by its width in the field's own units gives the scale
        // for the text width.
        const double scale = box.width() / field->boxWidth();
        // The words are centred in a box that may be wider than they are, so their right end is
        // the middle plus half their width: with the middle at 300 and 400 units of text at scale
        // 1, it is 500.
        EXPECT_LE(box.center().x() + field->textWidth() * scale / 2, column) << "the words run under the bar";
        EXPECT_NEAR(box.center().x(), layout.centerAlignH(), 1) << "the words stand off the ribbon's middle";
    }
    layout = core::computeLayout({.screen = QSizeF(600, 1000)});
    shell.layOut();
    shell.setUpPage(PageKey::about);
    settle();
    EXPECT_FALSE(shell.rightBar().rbOpenNow());
    // With the bar closed, the box leaves 80 units of the area's width free: an area 600 wide
    // gives 520.
    EXPECT_NEAR(shownWords()->boxWidth(), layout.appWidth - 80, 0.5);
}

}  // namespace
}  // namespace shelltest
