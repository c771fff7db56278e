// Feeds arbitrary requests through the same path splitting, decoding, route
// table and handlers as the server, against a real database.
//
// Input: one byte of method, the path up to "\n", one header line up to "\n"
// ("T" stands for a valid bearer token, "I<text>" for If-Modified-Since),
// then the body.
#include <sodium.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Credentials.h"
#include "PathCodec.h"
#include "Routes.h"
#include "Service.h"

using namespace vellane::service;

namespace {

struct Fixture {
    std::unique_ptr<Service> service;
    std::string token;
    Fixture() {
        if (sodium_init() < 0) std::abort();
        char pattern[] = "/tmp/vellane-fuzz-XXXXXX";
        Options o;
        o.dataDir = ::mkdtemp(pattern);
        o.relayCode = "code";
        service = std::make_unique<Service>(o);
        token = newToken();
        Database::Transaction tx(service->db);
        tx.exec(
            "INSERT INTO accounts(id, name, email, pass_hash, created) VALUES(1, 'fuzz', 'f@x.org', 'x', 0)");
        tx.exec("INSERT INTO auth_tokens(hash, account, issued, expires) VALUES(?, 1, 0, ?)",
                tokenDigest(token), std::int64_t{1} << 60);
        tx.exec("INSERT INTO games(id, owner, map, settings, lastModified) VALUES(1, 1, 1, '{}', 0)");
        tx.commit();
    }
};

std::string takeLine(std::string& rest) {
    const size_t nl = rest.find('\n');
    std::string line = rest.substr(0, nl);
    rest = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size < 2) return 0;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    Request r;
    r.method = static_cast<Method>(data[0] % 4);
    const std::string target = takeLine(rest);
    const size_t q = target.find('?');
    auto segments = splitPath(std::string_view(target).substr(0, q));
    if (!segments) return 0;
    r.segments = std::move(*segments);
    if (q != std::string::npos) r.query = parseQuery(std::string_view(target).substr(q + 1));
    const std::string header = takeLine(rest);
    if (header == "T") r.headers["authorization"] = "Bearer " + fixture.token;
    if (header.starts_with("I")) r.headers["if-modified-since"] = header.substr(1);
    r.headers["content-type"] = "multipart/form-data; boundary=b";
    r.body = rest;
    r.peer = "fuzz";
    try {
        // Slow work (password hashing) is left out: its input was checked already.
        (void)dispatch(*fixture.service, r);
    } catch (const DbError&) {
        // A statement the database refuses is reported as a failure, not a crash.
    }
    return 0;
}
