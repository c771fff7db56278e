#pragma once

#include <QJsonArray>

#include <cstdint>
#include <string>

namespace vellane::service {

// The built catalogue: images under tilesets/, bbicons/, x1icons/ .. x4icons/
// and the three lists as JSON under lists/.
namespace catalogue {
inline constexpr const char* kTileList = "lists/tiles.json";
inline constexpr const char* kTileColours = "lists/tile-colours.json";
inline constexpr const char* kTokenIcons = "lists/token-icons.json";

// The list as an array; an absent or broken list is empty.
QJsonArray readList(const std::string& catalogueDir, const char* list);
// The tile name of a catalogue id, empty when the list does not hold it.
std::string tileName(const std::string& catalogueDir, std::int64_t id);
}  // namespace catalogue

}  // namespace vellane::service
