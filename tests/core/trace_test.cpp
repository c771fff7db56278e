/*
 * Checks time stamps, trace filtering and the in-app console against a clock that moves only when
 * a test advances it. The trace draws its stamps from that clock, so a stamp that was not taken
 * can be told from the clock's previous time. The console is driven through a real clip and a log,
 * with a hook that switches it on and off.
 */
#include "core/diagnostics/Trace.h"
#include "core/diagnostics/InAppConsole.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/TextField.h"
#include "platform/stage/testing/Application.h"

#include <gtest/gtest.h>

using vellane::core::HumanClock;
using vellane::core::Trace;

namespace {

// The clock's callback holds this object's address and reads its current time at each call, so the
// struct must stay where it was made.
struct ScriptedClock {
    QDateTime at = QDateTime(QDate(2026, 12, 29), QTime(2, 5, 7, 4));
    HumanClock clock{[this] { return at; }};
    void advance(int ms) { at = at.addMSecs(ms); }
};

}  // namespace

TEST(HumanNow, StampsInLocalTimeAndMarksAPauseWithACarriageReturn) {
    ScriptedClock c;
    EXPECT_EQ(c.clock.getHumanNow(), "\r2026-12-29 02:05:07.4") << "the first call follows a long pause";
    c.advance(1000);
    EXPECT_EQ(c.clock.getHumanNow(), "2026-12-29 02:05:08.4") << "exactly the threshold is no pause";
    c.advance(1001);
    // The milliseconds are not padded: 4 ms plus 1001 ms gives second 09 and .5, which means 5 ms,
    // and 95 ms more gives .100.
    EXPECT_EQ(c.clock.getHumanNow(), "\r2026-12-29 02:05:09.5");
    c.advance(95);
    EXPECT_EQ(c.clock.getHumanNow(), "2026-12-29 02:05:09.100");
}

TEST(HumanNow, TheDeviceClockIsMillisecondsSinceTheEpoch) {
    const double before = double(QDateTime::currentMSecsSinceEpoch());
    const double now = vellane::core::getNow();
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 1000);
}

TEST(QrTrace, OnlyImportantMessagesPassAndOnlyWhileTracing) {
    ScriptedClock c;
    Trace trace(c.clock);
    const struct {
        int importance;
        bool passes;
    } cases[] = {{0, false}, {85, false}, {100, false}, {101, true}, {Trace::always, true}};
    // The limit itself is filtered: 100 is held back and 101 passes.
    for (const auto& k : cases) EXPECT_EQ(trace.qrTrace("m", k.importance), k.passes) << k.importance;

    const qint64 before = c.clock.prevHumanNow();
    // Moving the clock first makes a stamp taken by mistake visible, as the previous time would
    // then differ.
    c.advance(5000);
    trace.qrTracing = false;
    EXPECT_FALSE(trace.qrTrace("m", Trace::always));
    EXPECT_EQ(c.clock.prevHumanNow(), before) << "a filtered message takes no time stamp";
}

TEST(InAppConsole, ShowsOnlyForAccountsThatHaveItAndKeepsThe35NewestLines) {
    vellane::stage::testing::ensureApplication();
    auto clip = vellane::stage::ClipLibrary::make("AppStage")->child("inAppAlert");
    vellane::core::ConsoleLog log;
    bool on = false;
    vellane::core::InAppConsole console(log, clip, {.displayIA = [&] { return on; }});
    console.iaAlert("hidden");
    EXPECT_FALSE(clip->visible());
    EXPECT_EQ(log.entryCount(), 0) << "nothing is logged while the console is off";

    on = true;
    // Moved away on purpose, so that the 0 below shows the console putting itself back at the top.
    clip->setY(300);
    console.iaAlert("page map actual", true);
    EXPECT_TRUE(clip->visible());
    EXPECT_DOUBLE_EQ(clip->alpha(), 0.5);
    EXPECT_EQ(clip->y(), 0);
    for (int i = 1; i <= 40; ++i) console.iaAlert(QString::number(i));
    const QString shown = clip->field("txt")->text();
    // Breaks stand between lines, so 34 of them make 35 lines: 6 to 40 remain of the 41 messages.
    // The log still counts all 41.
    EXPECT_EQ(shown.count('\r') + 1, 35);
    EXPECT_TRUE(shown.endsWith("\r40"));
    EXPECT_EQ(log.entryCount(), 41);
    EXPECT_FALSE(clip->mouseEnabled());
}
