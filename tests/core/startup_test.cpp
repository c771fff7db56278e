// The application starting for real: against the real service, in a
// storage folder of its own, until the intro hands over.

#include "app/Startup.h"
#include "StartupHome.h"
#include "account/IdleLock.h"
#include "core/Intro.h"
#include "core/Layers.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "maps/room/MapRoom.h"
#include "net/ImageLoader.h"
#include "platform/stage/Stage.h"
#include "platform/stage/UncaughtErrors.h"
#include "storage/AppDatabase.h"
#include "storage/Database.h"
#include "tokens/designer/TokenDesigner.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vellane::Startup;
namespace stage = vellane::stage;
namespace storage = vellane::storage;

namespace {

// A fixture whose tests each start the application in the storage folder that home names.
class FirstStart : public StartupHome {
protected:
    // Reads a row count through the application's own database. The brackets in the column text
    // name the result n, the key it is read by. A query that returns no row gives -1, so it passes
    // neither the test for more than 100 rows nor the wait for exactly 0.
    std::int64_t count(Startup& app, const char* table) {
        const auto rows = app.services().database.callDB(storage::Db::App, table, "count(*) [n]");
        return rows.empty() ? -1 : rows.front()["n"].toInt();
    }
};

}  // namespace

TEST_F(FirstStart, DownloadsTheCatalogueUnderTheIntroAndSlidesItAway) {
    stage::Stage stage({600, 1000});
    Startup app(stage);
    app.launchApp();
    auto mask = app.intro().clip()->child("logoAnim")->child("logoMask");
    EXPECT_TRUE(app.intro().clip()->child("logoAnim")->child("firstTimeMsg")->visible())
        << "a first run says that it downloads";
    // The mask resting at x 450 is the end of the closing slide. This has to come before the
    // counts, as the tables are still filling while the intro plays.
    ASSERT_TRUE(vellane::testing::waitUntil([&] { return mask->x() == 450; }, std::chrono::seconds(20)))
        << "the closing slide never ended";
    EXPECT_GT(count(app, "tileList"), 100);
    EXPECT_GT(count(app, "tokenIconList"), 400);
    EXPECT_TRUE(QFile::exists(home.path() + "/vellane/cnfg/vlne.db"));
}

TEST_F(FirstStart, WiresEveryHookThatItMust) {
    stage::Stage stage({600, 1000});
    Startup app(stage);
    app.launchApp();
    // Joining the names makes a failure print which hooks were left unset, where a bare count
    // would not.
    EXPECT_EQ(app.unsetHooks().join(", ").toStdString(), "");
}

TEST_F(FirstStart, AStoredErrorReportGoesOutAndTheStartGoesOn) {
    {
        // An earlier run that could not send its report.
        QDir().mkpath(home.path() + "/vellane/cnfg");
        // This connection lives only to the end of the block, so it is closed before Startup opens
        // the same file. The folder has to be made first, as the database file is created inside
        // it.
        storage::Database db;
        storage::startUpAppDatabase(db, home.path() + "/vellane/cnfg/vlne.db");
        storage::storeErrorReport(db, {.errorString = "boom", .stackTrace = "at the table"});
    }
    stage::Stage stage({600, 1000});
    Startup app(stage);
    app.launchApp();
    // Waits for the stored row to disappear. An unreadable table counts as -1 and so keeps the
    // wait going.
    ASSERT_TRUE(vellane::testing::waitUntil([&] { return count(app, "uncaughtErrors") == 0; },
                                            std::chrono::seconds(10)))
        << "the stored report was never confirmed";
    auto mask = app.intro().clip()->child("logoAnim")->child("logoMask");
    EXPECT_TRUE(vellane::testing::waitUntil([&] { return mask->x() == 450; }, std::chrono::seconds(20)));
}

TEST_F(FirstStart, BringsTheIconPickersFirstTwoPagesAndItsLastIntoMemory) {
    stage::Stage stage({600, 1000});
    Startup app(stage);
    app.launchApp();
    auto mask = app.intro().clip()->child("logoAnim")->child("logoMask");
    ASSERT_TRUE(vellane::testing::waitUntil([&] { return mask->x() == 450; }, std::chrono::seconds(20)));
    // Rows with displayOrder 0 are left out, so the number of rows can stand for the last order.
    // That holds as long as the orders run from 1 without gaps.
    const auto rows = app.services().database.callDB(storage::Db::App, "tokenIconList", "name, displayOrder",
                                                     {"WHERE displayOrder != 0 ORDER BY displayOrder", {}});
    const int page = vellane::tokens::TokenDesigner::iconPickerPageSize();
    const int last = static_cast<int>(rows.size());
    ASSERT_GT(page, 0);
    // With exactly three pages, the first two and the last would cover every icon, and the loop
    // could never check that an icon is absent.
    ASSERT_GT(last, 3 * page) << "the catalogue holds more icons than three pages";
    const auto& memory = app.services().images->loadedImgs;
    for (const auto& row : rows) {
        const int order = static_cast<int>(row["displayOrder"].toInt());
        // With pages of 20 and 100 icons, orders 1 to 40 and 81 to 100 are expected in memory, and
        // 41 to 80 are not.
        const bool shownFirst = order <= 2 * page || order > last - page;
        // Compared both ways, so loading too much fails as well as loading too little. The image
        // keys are lower case, hence the conversion of the name.
        EXPECT_EQ(memory.contains(("bbicons/" + row["name"].toText()).toLower()), shownFirst) << order;
    }
    EXPECT_TRUE(memory.contains("x1icons/question-mark.png"));
}

TEST_F(FirstStart, AnApplicationThatEndsTakesItsUncaughtErrorHookAlong) {
    // One instance serves the whole process and outlives each Startup, so a listener left behind
    // would still be there for the next one.
    auto& hook = stage::UncaughtErrors::instance();
    {
        stage::Stage stage({600, 1000});
        Startup app(stage);
        app.launchApp();
        ASSERT_EQ(hook.listenerCount(stage::EventType::UncaughtError), 1u);
    }
    EXPECT_FALSE(hook.hasEventListener(stage::EventType::UncaughtError))
        << "the hook would call the reporter of an application that is gone";
    stage::Stage stage({600, 1000});
    Startup second(stage);
    second.launchApp();
    // One listener, not two: the second application has registered its own and nothing remains of
    // the first.
    EXPECT_EQ(hook.listenerCount(stage::EventType::UncaughtError), 1u);
}

TEST_F(FirstStart, TheAutoLockWaitsWhileAMapsRowsSync) {
    stage::Stage stage({600, 1000});
    Startup app(stage);
    app.launchApp();
    ASSERT_TRUE(app.idleLock() && app.play().mapRoom);
    const auto& opening = app.play().mapRoom->opening();
    // Without listeners the notifications below would change nothing, and the failure would look
    // like a fault of the lock.
    ASSERT_TRUE(opening.syncStarted.listenerCount() > 0 && opening.syncEnded.listenerCount() > 0);
    // Ending a sync first puts the lock into a known running state, whatever the launch left. The
    // pause and the restart are then measured from there.
    opening.syncEnded.notify();
    EXPECT_TRUE(app.idleLock()->running());
    opening.syncStarted.notify();
    EXPECT_FALSE(app.idleLock()->running());
    opening.syncEnded.notify();
    EXPECT_TRUE(app.idleLock()->running());
}
