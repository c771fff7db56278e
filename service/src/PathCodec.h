#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellane::service {

// Well-formed UTF-8: no stray or overlong sequences, no surrogates, nothing
// beyond U+10FFFF.
bool validUtf8(std::string_view text);

// The client escapes a path segment per code unit: "%E9" for one below 256
// (Latin-1), "%uXXXX" for the others, and keeps "+" as it is. A path is split
// on "/" first, so an escaped slash stays inside its segment. A segment that
// does not decode to valid UTF-8 is refused.
std::optional<std::string> decodeSegment(std::string_view raw);
std::optional<std::vector<std::string>> splitPath(std::string_view rawPath);

// A query string as "a=b&c=d"; here "+" stands for a space, as browsers send it.
std::map<std::string, std::string> parseQuery(std::string_view raw);

}  // namespace vellane::service
