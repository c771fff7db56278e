#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vellane::service {

enum class Method { Get, Post, Put, Delete };

// Statuses the client reads; it re-sends 403, 502 and 503 for ever and calls
// nothing on 202, so those are never answered.
namespace status {
constexpr int ok = 200;
constexpr int created = 201;
constexpr int partial = 206;
constexpr int outdated = 208;
constexpr int bad = 400;
constexpr int unauthorized = 401;
constexpr int missing = 404;
constexpr int gone = 410;
constexpr int tooLarge = 413;
constexpr int tooMany = 429;
constexpr int expired = 498;
constexpr int failed = 500;
}  // namespace status

struct Request {
    Method method = Method::Get;
    std::vector<std::string> segments;  // decoded, split before decoding
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
    std::string peer;         // the caller's address, for throttling
    std::int64_t caller = 0;  // the signed-in account, once the route's access was checked

    const std::string& segment(size_t i) const;
    std::string header(const std::string& lowerName) const;
    // "If-Modified-Since" as decimal milliseconds; present even when empty,
    // and anything but digits reads as 0 (everything).
    bool hasIfModifiedSince() const;
    std::int64_t ifModifiedSince() const;
};

// A word for the stream of one account, sent once the change is committed.
struct Word {
    std::int64_t account;
    std::string text;
};

struct Reply {
    int status = status::ok;
    std::string body;
    std::string contentType = "application/json";
    std::vector<Word> words;
    // Slow work runs apart and answers from there: passcode hashing on the
    // hashing threads, mail on the mail threads. Its answer may hand on again.
    enum class Lane { Hashing, Mail };
    std::function<Reply()> deferred;
    Lane lane = Lane::Hashing;
    // Set for the stream: the connection stays open and carries words.
    bool stream = false;
    std::int64_t streamAccount = 0;

    static Reply json(const QJsonValue& value, int code = status::ok);
    static Reply error(int code, const std::string& message);
    static Reply empty(int code = status::ok) { return json(QJsonArray{}, code); }
};

// Bounded parsing of a JSON body: nesting deeper than the limit is refused.
bool parseBody(const std::string& body, QJsonValue& out, int maxDepth = 16);

}  // namespace vellane::service
