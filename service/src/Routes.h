#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "Http.h"
#include "Service.h"

namespace vellane::service {

// Who may call a route.
enum class Access {
    Anyone,      // no token needed; an empty or stale one is ignored
    Owner,       // the bearer token of the account whose id is the {A} segment
    QueryOwner,  // the bearer token of the account named by the query accountName
    Uploader     // as QueryOwner; the body is a file, not text
};

using Handler = Reply (*)(Service&, Request&);

// A path pattern: literal segments, "{A}" for the caller's own account id and
// "{}" for any one segment.
struct Route {
    Method method;
    std::string_view path;
    Access access;
    Handler handler;
};

std::span<const Route> routeTable();

// The route that a request's method and path name, if any.
struct Match {
    const Route* route = nullptr;
    int ownerIndex = -1;  // the {A} segment
};
Match findRoute(const Request& request);

// Checks the route's right; a refusal is the answer. Sets request.caller.
std::optional<Reply> authorize(Service& service, Request& request, const Match& match);

// Checks the body, once it is in; a refusal is the answer.
std::optional<Reply> checkBody(const Request& request, const Match& match);

// Finds the route, checks its right and body and runs it.
Reply dispatch(Service& service, Request& request);

// Which account a bearer token opens, if any, and whether it has expired.
enum class TokenState { None, Valid, Expired };
TokenState accountOfToken(Service& service, const std::string& authorization, std::int64_t& account);

}  // namespace vellane::service
