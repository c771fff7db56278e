#pragma once

#include <cstdint>
#include <optional>

namespace vellane::storage {

// The kind of a tile row (column `blob`, and a catalogue entry's `type`):
// tokens share the tables. The enumerators are the stored numbers.
enum class TileKind : int { Object = 0, Area = 1, Edge = 2, Token = 999 };

// The kind a stored number names; none for a number that names no kind.
std::optional<TileKind> tileKindFromInt(std::int64_t stored);
constexpr int storedKind(TileKind kind) {
    return static_cast<int>(kind);
}

}  // namespace vellane::storage
