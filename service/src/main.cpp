/*
 * Starts the service process and keeps it up until it is told to stop. Options are completed from
 * defaults and the environment, process-wide settings follow, and only then are the service and
 * its server built. The main thread then sleeps until SIGINT or SIGTERM and stops the server.
 */
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "Options.h"
#include "Server.h"
#include "Service.h"

using namespace vellane::service;

namespace {

// The /proc link names the running binary itself, however it was called; argv0 serves only when
// that link cannot be read.
std::string programDir(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0);
    return self.parent_path().string();
}

void raiseFileLimit() {
    // Every open stream is a socket.
    rlimit limit{};
    // A soft limit of 1024 under a hard limit of 4096 becomes 4096; under one of 1048576 it
    // becomes 16384.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 16384);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.text;
        return parsed.exitCode;
    }
    Options options = *parsed.options;
    if (options.catalogueDir.empty()) options.catalogueDir = programDir(argv[0]) + "/../catalogue";
    if (options.relayCode.empty())
        if (const char* code = std::getenv("VELLANE_RELAY_CODE")) options.relayCode = code;
    if (sodium_init() < 0) {
        std::cerr << "cannot start the random source\n";
        return 1;
    }
    raiseFileLimit();
    umask(077);  // the database holds passcode hashes; uploads and mail are private too

    // Threads inherit this mask, so the two signals wait for sigwait below instead of ending the
    // process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before any thread starts
    // Writing to a closed connection then fails with an error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        Service service(options);
        Server server(service);
        std::string error;
        if (!server.start(error)) {
            std::cerr << error << '\n';
            return 1;
        }
        std::cout << "vellane-service listening on " << options.host << ':' << server.port() << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "vellane-service: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
