/*
 * Turns the command line into Options, or into a text and an exit code to stop with. parseOptions
 * reads the arguments as pairs of name and value, checks ports and the proxy address as it meets
 * them, and ends at the first error through fail. What is not given keeps its default from
 * Options.
 */
#include "Options.h"

#include <charconv>

#include "CallerAddress.h"

namespace vellane::service {

namespace {

// The number must fill the whole text and lie in 1 to 65535, so "80x", "0", "70000" and an empty
// text are refused. from_chars takes no leading space or plus sign either.
std::optional<std::uint16_t> parsePort(const std::string& text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Leaves the options unset and gives exit code 2, where a request for help gives 0.
ParsedOptions fail(const std::string& message) {
    return {std::nullopt, message + "\n\n" + usage(), 2};
}

}  // namespace

// The defaults named here are plain text; a change to host or port in Options has to be repeated
// by hand.
std::string usage() {
    return "Usage: vellane-service --data DIR [--port N] [--host ADDR] [options]\n"
           "\n"
           "Keeps the accounts, maps, games and chat of a group of players in one\n"
           "database file in DIR, serves the tile and token catalogue, and carries\n"
           "the live stream of changes.\n"
           "\n"
           "  --data DIR          folder of the database, outbox and uploads (required)\n"
           "  --port N            port to listen on (default 8470)\n"
           "  --host ADDR         address to listen on (default 127.0.0.1)\n"
           "  --catalogue DIR     the built catalogue (default: ../catalogue beside the program)\n"
           "  --smtp HOST:PORT    mail server for passcode and invitation mail\n"
           "  --mail-from ADDR    sender address of that mail\n"
           "  --relay-code CODE   access code of the story tools' mail relay\n"
           "                      (also VELLANE_RELAY_CODE; without one the relay refuses)\n"
           "  --download-url URL  where players get a newer build\n"
           "  --min-version V     builds older than V are asked to update\n"
           "  --trusted-proxy ADDR\n"
           "                      address of the proxy in front; only its\n"
           "                      X-Forwarded-For header names the caller\n"
           "  --help              show this text\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Tested before a value is looked for, since help takes none and may stand last. An error
        // in an earlier argument still comes first.
        if (arg == "--help" || arg == "-h") return {std::nullopt, usage(), 0};
        // A last argument without a successor ends here whether its name is known or not, hence
        // the two causes in the message.
        if (i + 1 >= args.size()) return fail("Unknown option or missing value: " + arg);
        const std::string& value = args[++i];
        if (arg == "--data") {
            o.dataDir = value;
        } else if (arg == "--port") {
            auto port = parsePort(value);
            if (!port) return fail("Not a port: " + value);
            o.port = *port;
        } else if (arg == "--host") {
            o.host = value;
        } else if (arg == "--catalogue") {
            o.catalogueDir = value;
        } else if (arg == "--smtp") {
            // Split at the last colon: "mail:587" gives host "mail" and port 587. Without a colon
            // the whole value is the host and the port is left alone; "mail:" fails, as its port
            // is empty.
            const size_t colon = value.rfind(':');
            o.smtpHost = value.substr(0, colon);
            if (colon != std::string::npos) {
                auto port = parsePort(value.substr(colon + 1));
                if (!port) return fail("Not a port: " + value.substr(colon + 1));
                o.smtpPort = *port;
            }
            // An empty host means that no mail server is set, so ":25" would turn mail off without
            // a word.
            if (o.smtpHost.empty()) return fail("No mail server host in: " + value);
        } else if (arg == "--mail-from") {
            o.mailFrom = value;
        } else if (arg == "--relay-code") {
            o.relayCode = value;
        } else if (arg == "--download-url") {
            o.downloadUrl = value;
        } else if (arg == "--min-version") {
            o.minimumVersion = value;
        } else if (arg == "--trusted-proxy") {
            // Kept in the form canonicalAddress returns, not as typed. An empty result marks a
            // value it could not read.
            o.trustedProxy = canonicalAddress(value);
            if (o.trustedProxy.empty()) return fail("Not an IP address: " + value);
        } else {
            return fail("Unknown option: " + arg);
        }
    }
    // Tested after the loop, so --data may stand anywhere; an empty value counts as missing.
    if (o.dataDir.empty()) return fail("--data DIR is required.");
    return {o, {}, 0};
}

}  // namespace vellane::service
