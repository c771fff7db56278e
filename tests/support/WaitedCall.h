#pragma once

// One request through the client, waited for: its reply, or a failure as a
// reply that carries the failure's status and body. `until` runs the event
// loop until its condition holds.

#include "net/RestClient.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace vellane::testing {

using Until = std::function<bool(const std::function<bool()>&)>;

inline net::RestReply waitedCall(
    net::RestClient& rest, net::RestCall request,
    const Until& until = [](const std::function<bool()>& c) { return waitUntil(c); }) {
    std::optional<net::RestReply> reply;
    request.success = [&](const net::RestReply& r) { reply = r; };
    request.fail = [&](const net::RestFailure& f) { reply = net::RestReply{f.status, f.body}; };
    const QString page = request.page.text();
    rest.restAPI(std::move(request));
    EXPECT_TRUE(until([&] { return reply.has_value(); })) << "no answer to " << page.toStdString();
    return reply.value_or(net::RestReply{});
}

}  // namespace vellane::testing
