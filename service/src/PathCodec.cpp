/*
 * Turns the escaped text of request paths and queries into UTF-8 and refuses what has no valid
 * reading. splitPath and parseQuery cut at their separators first and decode each piece with
 * decodeSegment, so an escaped separator remains text. decodeSegment resolves the escapes, joins
 * surrogate pairs and has validUtf8 check the result. One bad segment refuses the whole path,
 * while a bad pair is merely left out of the query.
 */
#include "PathCodec.h"

namespace vellane::service {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Callers pass two or four digits, so the value stays below 0x10000 and cannot overflow. They also
// check the length first, as an empty text would give 0.
std::optional<unsigned> hexNumber(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) {
        const int v = hexValue(c);
        if (v < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(v);
    }
    return value;
}

// Picks the shortest form for the code point: 0xE9 becomes C3 A9. It does not test for surrogates;
// decodeSegment sorts those out before calling.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool validUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned cp = 0;
        // The high bits of the lead byte tell how many bytes follow, and its low bits begin the
        // code point.
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            // A continuation byte without a lead, or a lead of 0xF8 and above.
            return false;
        }
        // The sequence would run past the end of the text; this also guards the reads below.
        if (i + static_cast<size_t>(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by extra. C0 80 decodes to 0
        // with one extra byte, which is under 0x80 and so overlong.
        constexpr unsigned kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::optional<std::string> decodeSegment(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    unsigned pendingHigh = 0;  // a UTF-16 high surrogate waiting for its pair
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '%') {
            // Only the escape of a low surrogate may follow a high one.
            if (pendingHigh) return std::nullopt;
            out += c;  // bytes already in UTF-8 pass unchanged
            continue;
        }
        std::optional<unsigned> unit;
        if (i + 1 < raw.size() && (raw[i + 1] == 'u' || raw[i + 1] == 'U')) {
            if (i + 6 > raw.size()) return std::nullopt;
            unit = hexNumber(raw.substr(i + 2, 4));
            // "%uXXXX" is six characters long; the loop's own step adds the sixth.
            i += 5;
        } else {
            if (i + 3 > raw.size()) return std::nullopt;
            // The two digits are a code point, not a byte: "%E9" is one character, and "%C3%A9"
            // decodes to two.
            unit = hexNumber(raw.substr(i + 1, 2));
            i += 2;
        }
        if (!unit) return std::nullopt;
        if (*unit >= 0xD800 && *unit < 0xDC00) {
            if (pendingHigh) return std::nullopt;
            pendingHigh = *unit;
            continue;
        }
        if (*unit >= 0xDC00 && *unit < 0xE000) {
            if (!pendingHigh) return std::nullopt;
            // "%uD83D%uDE00" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (*unit - 0xDC00));
            pendingHigh = 0;
            continue;
        }
        // Refuses an escaped NUL, and an ordinary unit where a low surrogate was due.
        if (pendingHigh || *unit == 0) return std::nullopt;
        appendUtf8(out, *unit);
    }
    // A high surrogate may be left over at the end. The UTF-8 check is for the raw bytes, which
    // were copied unseen.
    if (pendingHigh || !validUtf8(out)) return std::nullopt;
    return out;
}

std::optional<std::vector<std::string>> splitPath(std::string_view rawPath) {
    while (!rawPath.empty() && rawPath.front() == '/') rawPath.remove_prefix(1);
    std::vector<std::string> segments;
    size_t start = 0;
    // With <= an empty path still yields one empty segment. Empty pieces inside are kept: "/a//b"
    // gives "a", "" and "b".
    while (start <= rawPath.size()) {
        const size_t end = rawPath.find('/', start);
        const std::string_view piece =
            rawPath.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        auto decoded = decodeSegment(piece);
        if (!decoded) return std::nullopt;
        segments.push_back(std::move(*decoded));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // "tokens/" and "tokens" are the same route.
    if (segments.size() > 1 && segments.back().empty()) segments.pop_back();
    return segments;
}

std::map<std::string, std::string> parseQuery(std::string_view raw) {
    std::map<std::string, std::string> out;
    while (!raw.empty()) {
        const size_t amp = raw.find('&');
        std::string_view pair = raw.substr(0, amp);
        raw = amp == std::string_view::npos ? std::string_view() : raw.substr(amp + 1);
        // Only the first "=" splits, so "a=b=c" has the value "b=c"; a name without one gets an
        // empty value.
        const size_t eq = pair.find('=');
        std::string name(pair.substr(0, eq));
        std::string value(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        // Done before decoding, so that an escaped plus, "%2B", stays a plus.
        for (char& c : value)
            if (c == '+') c = ' ';
        auto decodedName = decodeSegment(name);
        auto decodedValue = decodeSegment(value);
        // emplace keeps the first value when a name comes twice.
        if (decodedName && decodedValue) out.emplace(std::move(*decodedName), std::move(*decodedValue));
    }
    return out;
}

}  // namespace vellane::service
