#include <gtest/gtest.h>

#include "CallerAddress.h"

using namespace vellane::service;

TEST(CallerAddress, OnlyTheTrustedProxyNamesTheCallerAndOnlyByWhatItAppended) {
    struct Case {
        const char* socket;
        const char* forwarded;
        const char* proxy;
        const char* caller;
    };
    for (const Case& c : {
             Case{"127.0.0.1", "203.0.113.7", "", "127.0.0.1"},             // no proxy trusted
             Case{"127.0.0.9", "203.0.113.7", "127.0.0.1", "127.0.0.9"},    // not the proxy
             Case{"127.0.0.1", "203.0.113.7", "127.0.0.1", "203.0.113.7"},  // the proxy
             Case{"127.0.0.1", "10.0.0.1, 203.0.113.7", "127.0.0.1",
                  "203.0.113.7"},                                                  // what it saw comes last
             Case{"127.0.0.1", " 2001:DB8::1 ", "127.0.0.1", "2001:db8::1"},       // written one way
             Case{"127.0.0.1", "not an address", "127.0.0.1", "127.0.0.1"},        // a broken header
             Case{"127.0.0.1", "", "127.0.0.1", "127.0.0.1"},                      // none
             Case{"::ffff:127.0.0.1", "203.0.113.7", "127.0.0.1", "203.0.113.7"},  // a dual-stack socket
         })
        EXPECT_EQ(callerAddress(c.socket, c.forwarded, c.proxy), c.caller) << c.socket << " " << c.forwarded;
}

TEST(CallerAddress, AnIpv6CallerIsCountedByItsNetwork) {
    // One household holds a whole /64: its addresses are one place.
    EXPECT_EQ(placeOf("2001:db8:1:2:aaaa::1"), placeOf("2001:db8:1:2:bbbb::9"));
    EXPECT_NE(placeOf("2001:db8:1:2::1"), placeOf("2001:db8:1:3::1"));
    EXPECT_EQ(placeOf("203.0.113.7"), "203.0.113.7");
}
