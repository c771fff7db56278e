/*
 * Checks in process, with no service running, how a request path is split and unescaped and how a
 * JSON body is parsed, with the input that each of them refuses.
 */
#include <gtest/gtest.h>

#include "Http.h"
#include "PathCodec.h"

using namespace vellane::service;

TEST(PathCodec, DecodesTheClientsEscapes) {
    struct Case {
        const char* raw;
        const char* decoded;
    };
    const Case cases[] = {
        {"Ren%E9e",
         "Ren\xC3\xA9"
         "e"},                             // Latin-1 escape
        {"%u0141ukasz", "\xC5\x81ukasz"},  // a code unit above 255
        {"a+b", "a+b"},                    // "+" is literal in a path
        {"mary%20ann", "mary ann"},
        {"x%2Fy", "x/y"},                      // an escaped slash stays in its segment
        {"%uD83D%uDE00", "\xF0\x9F\x98\x80"},  // a surrogate pair
    };
    for (const auto& c : cases) {
        auto got = decodeSegment(c.raw);
        ASSERT_TRUE(got) << c.raw;
        EXPECT_EQ(*got, c.decoded) << c.raw;
    }
    // In turn: a digit that is not hexadecimal, two escapes cut short, a NUL character, and each
    // half of a surrogate pair without the other.
    for (const char* bad : {"%G1", "%4", "%u12", "%00", "%uD83D", "%uDE00x"})
        EXPECT_FALSE(decodeSegment(bad)) << bad;
}

TEST(PathCodec, SplitsBeforeDecoding) {
    auto segments = splitPath("/api/accounts/x%2Fy/forgot");
    ASSERT_TRUE(segments);
    EXPECT_EQ(*segments, (std::vector<std::string>{"api", "accounts", "x/y", "forgot"}));
    // The slash at the end adds no empty segment.
    EXPECT_EQ(*splitPath("/api/accounts/7/tokens/"),
              (std::vector<std::string>{"api", "accounts", "7", "tokens"}));
}

TEST(Bodies, RefuseDeepNestingAndTakeAnyValue) {
    QJsonValue out;
    // Forty arrays inside one another are well-formed JSON, so only their depth can be the reason
    // for refusing them.
    EXPECT_FALSE(parseBody(std::string(40, '[') + std::string(40, ']'), out));
    EXPECT_TRUE(parseBody(R"({"a":"[[[[[[[[[[[[[[[[[[[[[[[["})", out));  // brackets inside text do not count
    EXPECT_TRUE(parseBody("null", out));
    EXPECT_TRUE(out.isNull());
    EXPECT_TRUE(parseBody("5", out));
    EXPECT_EQ(out.toInt(), 5);
    EXPECT_FALSE(parseBody("{\"a\":", out));
}
