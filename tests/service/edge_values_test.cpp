// What strangers and broken clients send at the edge: numbers beyond 64
// bits, bytes that are no text, reports without end, uploads without end.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "ServiceHarness.h"

using namespace servicetest;

namespace {

// The argument goes into the JSON unquoted, as bare number text, so a test can send values and
// spellings that no 64-bit variable could hold, such as 1e19.
std::string tileRow(const std::string& xx) {
    return R"([{"id":1,"mapId":3,"XX":)" + xx + R"(,"YY":0,"tileName":"stone","blob":0,"lastModified":5}])";
}

}  // namespace

TEST(EdgeValues, NumbersBeyondSixtyFourBitsAreRefusedAndNothingStored) {
    ServiceProcess service;
    const User u = signUp(service, "numbers");
    // 9223372036854775808 is 2^63, one more than the largest signed 64-bit value, and -9.3e18 lies
    // just below the smallest, about -9.223e18. 1e300 still fits a double, so a check for finite
    // numbers alone would let it through.
    for (const char* beyond : {"1e19", "1e300", "9223372036854775808", "-9.3e18"}) {
        EXPECT_EQ(service.call({"PUT", u.path("mapSwath/3"), tileRow(beyond), u.token}).status, 400)
            << beyond;
    }
    auto stored = [&] {
        return service.call({"GET", u.path("mapData/3"), {}, u.token, {{"If-Modified-Since", "0"}}})
            .json()
            .toArray();
    };
    // Element 0 of the answer holds the count and element 1 the rows. A count of 0 shows that none
    // of the four refused rows was stored, not even clamped to the range.
    EXPECT_EQ(stored().at(0).toObject().value("count").toInteger(), 0);
    // The end of the range itself is a number like any other.
    ASSERT_EQ(service.call({"PUT", u.path("mapSwath/3"), tileRow("-9223372036854775808"), u.token}).status,
              200);
    const QJsonArray rows = stored().at(1).toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).toObject().value("XX").toInteger(), std::numeric_limits<qint64>::min());
}

TEST(EdgeValues, BytesThatAreNoTextAreRefusedInPathsAndBodies) {
    ServiceProcess service;
    const std::string create = R"({"password":"1234","email":"b@example.org"})";
    // A stray continuation byte, an overlong slash, an escaped surrogate, a cut sequence.
    for (const std::string& name : {std::string("ab\x80") + "cd", std::string("a\xC0\xAF") + "b",
                                    std::string("a%uD800b"), std::string("ab\xE2\x82")}) {
        const Answer a = service.call({"POST", "/api/accounts/" + name + "/create", create, {}, {}});
        EXPECT_EQ(a.status, 400) << name;
    }
    // Letters beyond ASCII, raw or escaped, are names like any other.
    EXPECT_EQ(service.call({"POST", "/api/accounts/Zo\xC3\xAB/create", create}).status, 200);
    // %EB is the one-byte Latin-1 form of the letter sent above as the two UTF-8 bytes C3 AB. Both
    // spellings have to lead to the same account.
    EXPECT_EQ(service.get("/api/accounts/Zo%EB").first().value("Exists").toBool(), true);

    const User u = signUp(service, "texts");
    // Raw string literals do not interpret escapes, so the byte 0xFF comes from an ordinary
    // literal between two raw ones. That byte occurs nowhere in valid UTF-8.
    EXPECT_EQ(service.call({"PUT", u.path(), std::string(R"({"mapSort":"al)") + "\xFF" + R"(pha"})", u.token})
                  .status,
              400);
    // 0xC3 announces a two-byte sequence, but the parenthesis after it is no continuation byte.
    EXPECT_EQ(service.call({"POST", "/api/error", std::string("report \xC3(")}).status, 400);
}

TEST(EdgeValues, ErrorReportsAreLimitedPerAddress) {
    ServiceProcess service;
    const std::string report = R"({"error":"boom","os":"linux"})";
    int taken = 0;
    for (int i = 0; i < 50; ++i)
        taken += service.call({"POST", "/api/error", report, {}, {}, "127.0.0.7"}).status == 200;
    // Fifty reports from one address bring exactly five acceptances, so the limit has to hold for
    // as long as the loop runs.
    EXPECT_EQ(taken, 5);
    // Another player's report still gets through.
    EXPECT_EQ(service.call({"POST", "/api/error", report, {}, {}, "127.0.0.8"}).status, 200);
}

TEST(EdgeValues, UploadsStayWithinTheAccountsQuota) {
    ServiceProcess service;
    const User u = signUp(service, "uploader");
    const User other = signUp(service, "other");
    auto upload = [&](const User& who) {
        // The boundary in the header is XyZ. In the body it takes two leading dashes, and two more
        // after it on the closing line.
        const std::string body =
            "--XyZ\r\nContent-Disposition: form-data; name=\"db\"; filename=\"user.db\"\r\n\r\n" +
            std::string(24u << 20, 'd') + "\r\n--XyZ--\r\n";
        return service
            .call({"POST",
                   "/upload?accountName=" + std::to_string(who.id),
                   body,
                   who.token,
                   {{"Content-Type", "multipart/form-data; boundary=XyZ"}}})
            .status;
    };
    // Two files make 48 MiB and are taken, while a third would make 72 MiB and gets 413. The other
    // account's upload then passes, so the sum is kept per account.
    EXPECT_EQ(upload(u), 200);
    EXPECT_EQ(upload(u), 200);
    EXPECT_EQ(upload(u), 413);
    EXPECT_EQ(upload(other), 200);
    // What was refused was never stored.
    std::uintmax_t stored = 0;
    for (const auto& e : std::filesystem::directory_iterator(service.dataDir() + "/uploads"))
        stored += e.file_size();
    // Three accepted files of 24 MiB are 75,497,472 bytes. The exact match also means that the
    // multipart framing is not stored and that equal files of one account do not replace each
    // other.
    EXPECT_EQ(stored, 3 * (std::uintmax_t{24} << 20));
}
