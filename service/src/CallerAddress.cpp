/*
 * Reduces the textual addresses of a connection and its forwarding header to one canonical caller
 * address, and that address to the key for counting attempts. Both sides of the proxy comparison
 * pass through the same canonical form, so two spellings of one address still match.
 */
#include "CallerAddress.h"

#include <arpa/inet.h>

#include <cstring>

namespace vellane::service {

namespace {

std::string trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

std::string canonicalAddress(const std::string& text) {
    char out[INET6_ADDRSTRLEN] = {0};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return {};
    // An IPv4 caller on a dual-stack socket is the same caller as on IPv4.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        // In the mapped form the IPv4 address fills the last four of the sixteen bytes.
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

std::string callerAddress(const std::string& socketPeer, const std::string& forwardedFor,
                          const std::string& trustedProxy) {
    const std::string peer = canonicalAddress(socketPeer);
    if (trustedProxy.empty() || peer.empty() || peer != canonicalAddress(trustedProxy))
        return peer.empty() ? socketPeer : peer;
    // The proxy appends the address it saw to whatever the caller sent.
    const size_t comma = forwardedFor.rfind(',');
    const std::string last =
        canonicalAddress(trimmed(comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1)));
    // An unreadable last entry falls back to the proxy's own address; earlier entries are not
    // tried, as the caller may have written them.
    return last.empty() ? peer : last;
}

std::string placeOf(const std::string& address) {
    in6_addr v6{};
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return address;
    // Clears the last eight bytes, so that all addresses of one /64 give the same key.
    std::memset(v6.s6_addr + 8, 0, 8);
    char out[INET6_ADDRSTRLEN] = {0};
    return std::string(inet_ntop(AF_INET6, &v6, out, sizeof out)) + "/64";
}

}  // namespace vellane::service
