/*
 * Reads what a request carries and builds the JSON that a reply sends. Missing segments and
 * headers read as empty strings, so a handler can ask for them without checking first. Errors go
 * through Reply::json like other answers, and parseBody works the other way, turning a body into a
 * value or refusing it.
 */
#include "Http.h"

#include <QJsonParseError>

#include "PathCodec.h"

namespace vellane::service {

const std::string& Request::segment(size_t i) const {
    // Static, because the returned reference must outlive the call.
    static const std::string none;
    return i < segments.size() ? segments[i] : none;
}

std::string Request::header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

bool Request::hasIfModifiedSince() const {
    return headers.count("if-modified-since") > 0;
}

// So "1700.9" reads as 1700, while "12x", "-5" and a number too large for 64 bits read as 0.
std::int64_t Request::ifModifiedSince() const {
    const std::string value = header("if-modified-since");
    std::int64_t n = 0;
    for (char c : value) {
        if (c == '.') break;  // a fraction of a millisecond is dropped
        if (c < '0' || c > '9') return 0;
        // Checked before multiplying, as signed overflow is undefined; the 9 leaves room for the
        // largest digit.
        if (n > (INT64_MAX - 9) / 10) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A bare value is wrapped in an array: 5 goes out as [5] and null as [null].
Reply Reply::json(const QJsonValue& value, int code) {
    Reply r;
    r.status = code;
    if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString();
    else if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
    else
        r.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
    return r;
}

Reply Reply::error(int code, const std::string& message) {
    return json(QJsonObject{{"error", QString::fromStdString(message)}}, code);
}

bool parseBody(const std::string& body, QJsonValue& out, int maxDepth) {
    // Nesting is counted before parsing, outside strings, so that a deep body
    // costs nothing.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    if (!validUtf8(body)) return false;
    const QByteArray bytes = QByteArray::fromStdString(body);
    // An empty body succeeds as null, so callers must expect a null value.
    if (bytes.trimmed().isEmpty() || bytes.trimmed() == "null") {
        out = QJsonValue();
        return true;
    }
    QJsonParseError error;
    // Qt parses only objects and arrays at the top; wrap to take any value.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes + "]", &error);
    // The size check refuses a body such as 1,2, which the wrapping would otherwise turn into a
    // valid array of two.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) return false;
    out = doc.array().at(0);
    return true;
}

}  // namespace vellane::service
