/*
 * Turns a stored number into its kind by way of storedKind(), so the numbers live in the enum
 * alone; an unlisted one such as 3 gives nothing.
 */
#include "storage/records/TileKind.h"

namespace vellane::storage {

std::optional<TileKind> tileKindFromInt(std::int64_t stored) {
    switch (stored) {
        case storedKind(TileKind::Object):
            return TileKind::Object;
        case storedKind(TileKind::Area):
            return TileKind::Area;
        case storedKind(TileKind::Edge):
            return TileKind::Edge;
        case storedKind(TileKind::Token):
            return TileKind::Token;
        default:
            return std::nullopt;
    }
}

}  // namespace vellane::storage
