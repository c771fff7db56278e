#include "Bench.h"

#include <QGuiApplication>

#include <algorithm>

#include <malloc.h>

namespace bench {
std::vector<Entry>& registry() {
    static std::vector<Entry> entries;
    return entries;
}
}  // namespace bench

namespace {
void usage() {
    std::cout << "usage: vellane-bench [NAME...]\n\nBenchmarks:\n";
    for (const auto& e : bench::registry()) std::cout << "  " << e.name << "  " << e.summary << '\n';
}
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    std::vector<std::string> wanted(argv + 1, argv + argc);
    if (std::ranges::find(wanted, "--help") != wanted.end()) {
        usage();
        return 0;
    }
    int failures = 0;
    bool ranAny = false;
    for (const auto& e : bench::registry()) {
        if (!wanted.empty() && std::ranges::find(wanted, e.name) == wanted.end()) continue;
        ranAny = true;
        failures += e.run(bench::Report(e.name)) != 0;
        // What one benchmark freed goes back to the system before the next
        // one starts, as if each ran in a process of its own.
        malloc_trim(0);
    }
    if (!ranAny) {
        usage();
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
