// The catalogue's sources as records: the tile list, the icon list and the
// object drawings, read from the hand-kept files of assets/catalogue.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellane::catalogue {

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Kind { Object = 0, Area = 1, Edge = 2 };

struct TileSpec {
    std::string name;
    Kind kind = Kind::Object;
    int variants = 1;
    bool door = false, window = false, diagonal = false, path = false;
    std::vector<std::string> filters;
    int turns = 1;
    int randomTurn = 0;
    int rank = 0;
    std::uint32_t colour = 0;
    double alpha = 1;
    int shape = 1;
    double size = 1;
    std::string displayName, description;
    int order = 0;  // palette place, from 1
};

struct IconSpec {
    std::string name;
    int order = 0;
    bool pc = false, npc = false, foe = false;
};

// Reads tiles.txt; throws SourceError naming the line on a malformed entry.
std::vector<TileSpec> readTiles(const std::string& path);
// Reads token-icons.txt: "[group pc npc foe]" headers, then icon names.
std::vector<IconSpec> readIcons(const std::string& path);

// The art codes that a tile of this kind and these abilities has, lower case.
std::vector<std::string> artCodes(const TileSpec& tile);

std::string readFile(const std::string& path);
// Writes only when the content differs, so that renders of unchanged
// drawings are not started again.
void writeIfChanged(const std::string& path, const std::string& content);

std::uint32_t fnv1a(const std::string& text, std::uint32_t seed = 2166136261u);

}  // namespace vellane::catalogue
