/*
 * Turns a page key into its text by using the enum's value as an index into a fixed table; an
 * absent key gives an empty text.
 */
#include "core/pages/PageKey.h"

#include <array>

namespace vellane::core {

namespace {
// The order must follow PageKey exactly: mapRoom2 has the value 11 and so reads the entry at index
// 11, "map room 2".
constexpr std::array<const char*, 31> kTexts = {
    "title page",
    "home page",
    "create acct",
    "forgot login",
    "config",
    "about",
    "patch notes page",
    "pc token page",
    "npc token page",
    "foe token page",
    "map room",
    "map room 2",
    "get shared map",
    "map actual",
    "game actual",
    "tilesets page",
    "map tools",
    "tile filtering",
    "roommaker",
    "diceSetsBB",
    "game room",
    "game options page",
    "game title page",
    "dicesets",
    "chat",
    "storytools",
    "st-name",
    "st-town",
    "st-hook",
    "st-stats",
    "story tools email",
};
// Ties the last key to the table's size, 30 + 1 = 31; two texts in swapped places would still
// pass.
static_assert(static_cast<std::size_t>(PageKey::storyToolsEmail) + 1 == kTexts.size());
}  // namespace

QString pageText(PageKey key) {
    return QString::fromLatin1(kTexts[static_cast<std::size_t>(key)]);
}

QString pageText(std::optional<PageKey> key) {
    return key ? pageText(*key) : QString();
}

}  // namespace vellane::core
