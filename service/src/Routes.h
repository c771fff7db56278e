#pragma once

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

// Finds the route, checks its right and runs it.
Reply dispatch(Service& service, Request& request);

// Which account a bearer token opens, if any, and whether it has expired.
enum class TokenState { None, Valid, Expired };
TokenState accountOfToken(Service& service, const std::string& authorization, std::int64_t& account);

}  // namespace vellane::service
