#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellane::service {

struct Options {
    std::string dataDir;
    std::string host = "127.0.0.1";
    std::uint16_t port = 8470;
    std::string catalogueDir;  // empty: next to the program
    std::string smtpHost;      // empty: no mail server
    std::uint16_t smtpPort = 25;
    std::string mailFrom = "vellane@localhost";
    std::string relayCode;       // access code of the story tools' relay; empty refuses all
    std::string downloadUrl;     // where a newer build can be had
    std::string minimumVersion;  // builds below it are told they are outdated
    std::string trustedProxy;    // the proxy whose X-Forwarded-For names the caller
};

struct ParsedOptions {
    std::optional<Options> options;  // none: print the text and stop
    std::string text;
    int exitCode = 0;
};

ParsedOptions parseOptions(const std::vector<std::string>& args);
std::string usage();

}  // namespace vellane::service
