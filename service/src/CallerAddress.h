#pragma once

#include <string>

namespace vellane::service {

// The text form of an IPv4 or IPv6 address, or empty when it is none.
std::string canonicalAddress(const std::string& text);

// Who made a request. Behind a proxy every connection comes from the proxy, so
// when (and only when) the connection comes from `trustedProxy` the address
// that it put last into X-Forwarded-For is taken; anyone else's header is
// ignored, since a caller can write whatever it likes there.
std::string callerAddress(const std::string& socketPeer, const std::string& forwardedFor,
                          const std::string& trustedProxy);

// The key under which attempts of one caller are counted: the address itself,
// and for IPv6 its /64 network, which one household or machine holds whole.
std::string placeOf(const std::string& address);

}  // namespace vellane::service
