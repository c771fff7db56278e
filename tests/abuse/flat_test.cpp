// A long evening of moving about: page after page and map after map through
// the real pages. Once warm, neither the process's memory nor the listener
// registry may grow with the number of visits.

#include "core/events/ListenerRegistry.h"
#include "support/LaunchedApp.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>

// The quarantine of freed blocks would read as growth; leaks are the leak checker's.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}

namespace {

using vellane::testing::WholeApp;
namespace stage = vellane::stage;

double residentMb() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

class Evening : public vellane::testing::LaunchedApp {
protected:
    void SetUp() override {
        LaunchedApp::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(app->createAccount("Wanderer", "wanderer@example.org", "2684"));
    }

    void take(const char* icon) {
        ASSERT_TRUE(app->take(icon)) << icon << " on " << app->page().toStdString();
        ++pageChanges;
    }
    void openMap(int n) {
        ASSERT_TRUE(app->openMap(n)) << "map " << n << " from " << app->page().toStdString();
        app->run(400);
        ++mapOpenings;
    }
    // One round: a page of each kind, then the two maps in turn.
    void round() {
        static const char* const icons[] = {"RB_pc",     "RB_storyTools", "RB_diceSets", "RB_gameRoom",
                                            "RB_config", "RB_about",      "RB_foe",      "RB_tilesets"};
        for (const char* icon : icons) take(icon);
        openMap(0);
        openMap(1);
    }
    std::size_t listeners() { return app->app().registry().entryCount(); }

    int pageChanges = 0, mapOpenings = 0;
};

TEST_F(Evening, AThousandPageChangesAndMapOpeningsLeaveMemoryAndListenersFlat) {
    ASSERT_TRUE(app->makeMap("Keep"));
    ASSERT_TRUE(app->makeMap("Moor"));
    for (int i = 0; i < 8; ++i) round();  // warm: every page built once, caches filled
    const double warmMb = residentMb();
    const std::size_t warmListeners = listeners();
    const auto warmNames = app->app().registry().reportOnEventManager().activeFunctions;
    const int warmVisits = pageChanges + mapOpenings;

    while (pageChanges + mapOpenings - warmVisits < 1000 && !HasFatalFailure()) round();
    const double lateMb = residentMb();
    std::cout << pageChanges + mapOpenings - warmVisits << " visits (" << mapOpenings
              << " map openings): " << warmMb << " MB then " << lateMb << " MB; " << warmListeners << " then "
              << listeners() << " listeners" << std::endl;
    EXPECT_EQ(listeners(), warmListeners);
    for (const auto& [name, count] : app->app().registry().reportOnEventManager().activeFunctions) {
        const auto before = warmNames.find(name);
        const int was = before == warmNames.end() ? 0 : before->second;
        EXPECT_LE(count, was) << "listeners named " << name << " grew from " << was;
    }
    EXPECT_LT(lateMb - warmMb, 30) << "resident memory grew with the visits";
}

}  // namespace
