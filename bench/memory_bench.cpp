// The application's resident memory as a user's evening leaves it: signed
// in, every page of the right bar visited, then the map of some 100,000 rows
// opened from the map room, at 1920 × 1080, against the real service. Each
// figure is read once the page has settled; `home_mb` and `pages_mb` are
// those of the second evening.

#include "AppOnService.h"
#include "Bench.h"

using vellane::core::PageKey;

using namespace vellane;
using namespace bench::app;
using vellane::testing::WholeApp;

namespace {

// The pages that the right bar leads to off a map, in a user's order.
const char* const kPages[] = {"RB_config", "RB_about", "RB_storyTools", "RB_gameRoom", "RB_pc",
                              "RB_npc",    "RB_foe",   "RB_diceSets",   "RB_map"};

int evening() {
    auto app = launched();
    if (!app) return std::cerr << "memory: no title page\n", 1;
    // Every step of the clock paints a frame, as the window would: what
    // the painter keeps counts.
    QImage frame(app->stage().size(), QImage::Format_ARGB32_Premultiplied);
    app->eachStep = [&] {
        QPainter painter(&frame);
        app->stage().paint(painter);
    };
    if (!app->signIn(kName, kCode)) return std::cerr << "memory: no sign-in\n", 1;
    say("home_mb", bench::rssMb());
    for (const char* icon : kPages) {
        if (!app->take(icon)) return std::cerr << "memory: " << icon << " did not lead anywhere\n", 1;
        app->run(1000);
        while (app->dismissTutor() || app->closeDialog()) {
        }
    }
    say("pages_mb", bench::rssMb());
    if (!app->openMapRoom() || !app->tapWhenShown([&] { return sheafButton(*app, kLargeMap); }) ||
        !app->onPage(PageKey::mapActual))
        return std::cerr << "memory: the map did not open\n", 1;
    app->run(2000);
    say("rss_mb", bench::rssMb());
    say("sprites_mb", static_cast<double>(app->stage().spriteCacheBytes()) / (1 << 20));
    app->eachStep = nullptr;
    return 0;
}

int run(const bench::Report& report) {
    if (qEnvironmentVariableIsSet(kStepVariable))
        std::exit(qEnvironmentVariable(kStepVariable) == "seed" ? seedAccount() : evening());
    Served served;
    if (!served.ready()) return std::cerr << "memory: vellane-service did not start\n", 1;
    if (!served.step("memory", "seed")) return 1;
    // The first evening downloads the rows and the pictures; the second
    // finds them on the device, as most evenings do.
    const auto first = served.step("memory", "evening");
    const auto second = first ? served.step("memory", "evening") : std::nullopt;
    if (!second) return 1;
    report.put("home_mb", figureOf(*second, "home_mb").value_or(-1));
    report.put("pages_mb", figureOf(*second, "pages_mb").value_or(-1));
    const double firstMb = figureOf(*first, "rss_mb").value_or(-1);
    const double againMb = figureOf(*second, "rss_mb").value_or(-1);
    report.put("rss_mb", std::max(firstMb, againMb));  // the worse of the two evenings
    report.put("first_rss_mb", firstMb);
    report.put("again_rss_mb", againMb);
    report.put("sprites_mb", figureOf(*second, "sprites_mb").value_or(-1));
    return 0;
}

const bench::Register reg("memory",
                          "resident memory after every page and the map of 100,000 rows, 1920 x 1080", run);

}  // namespace
