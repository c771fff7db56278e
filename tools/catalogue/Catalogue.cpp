/*
 * Turns the hand-kept tile and icon lists into checked records, with the file and hashing helpers
 * that go with them. Both readers follow one path: trim a line, skip blanks and # lines, cut the
 * rest into fields or words, and store the values after their checks. The checks throw SourceError
 * with path and line number, and as the list is returned only after the last line, a throw leaves
 * the caller no partial list.
 */
#include "Catalogue.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace vellane::catalogue {
namespace {

// Also strips \r, so lines ending in CRLF give the same fields as plain ones.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Keeps empty fields between separators but yields none after a trailing one: "a||b" gives three
// parts, "a|b|" gives two. A field cannot contain the separator, as there is no escape.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) out.push_back(trim(part));
    return out;
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// stoi stops at the first character it cannot use, so used is compared with the length: "4x" reads
// 4 with used 1 of 2 and is refused. Empty or out-of-range text makes stoi throw, and ends in the
// same SourceError. A minus sign is accepted, so limits are up to the caller.
int number(const std::string& s, const std::string& where) {
    try {
        std::size_t used = 0;
        const int v = std::stoi(s, &used);
        if (used == s.size()) return v;
    } catch (const std::exception&) {
    }
    throw SourceError(where + ": \"" + s + "\" is not a whole number");
}

Kind kindOf(const std::string& s, const std::string& where) {
    if (s == "object") return Kind::Object;
    if (s == "area") return Kind::Area;
    if (s == "edge") return Kind::Edge;
    throw SourceError(where + ": unknown kind \"" + s + "\"");
}

}  // namespace

std::vector<TileSpec> readTiles(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw SourceError(path + ": cannot be read");
    std::vector<TileSpec> tiles;
    std::set<std::string> seen;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(lineNo);
        const auto f = split(line, '|');
        if (f.size() != 11)
            throw SourceError(where + ": expected 11 fields, found " + std::to_string(f.size()));
        TileSpec t;
        t.name = f[0];
        if (!seen.insert(t.name).second) throw SourceError(where + ": \"" + t.name + "\" is listed twice");
        t.kind = kindOf(f[1], where);
        t.variants = number(f[2], where);
        if (t.variants < 1 || t.variants > 4) throw SourceError(where + ": variants must be 1 to 4");
        for (const auto& a : words(f[3])) {
            if (a == "door")
                t.door = true;
            else if (a == "window")
                t.window = true;
            else if (a == "diagonal")
                t.diagonal = true;
            else if (a == "path")
                t.path = true;
            else if (a != "-")
                throw SourceError(where + ": unknown ability \"" + a + "\"");
        }
        t.filters = words(f[4]);
        t.turns = number(f[5], where);
        if (t.turns != 1 && t.turns != 2 && t.turns != 4 && t.turns != 8)
            throw SourceError(where + ": turns must be 1, 2, 4 or 8");
        t.randomTurn = number(f[6], where);
        t.rank = number(f[7], where);
        const auto ov = words(f[8]);
        // The mark is one field of four words. The colour is # plus six more characters, and the #
        // is dropped before the hex parse: "#ff8000" becomes 0xff8000.
        if (ov.size() != 4 || ov[0].size() != 7 || ov[0][0] != '#')
            throw SourceError(where + ": overview mark must be \"#rrggbb alpha shape size\"");
        t.colour = static_cast<std::uint32_t>(std::stoul(ov[0].substr(1), nullptr, 16));
        t.alpha = std::stod(ov[1]);
        t.shape = number(ov[2], where);
        t.size = std::stod(ov[3]);
        t.displayName = f[9];
        t.description = f[10];
        if (t.displayName.empty() || t.description.empty())
            throw SourceError(where + ": a tile needs a display name and a description");
        // Counts the tiles kept so far, so blank and # lines use up no place, and inserting a tile
        // renumbers those after it.
        t.order = static_cast<int>(tiles.size()) + 1;
        tiles.push_back(std::move(t));
    }
    return tiles;
}

std::vector<IconSpec> readIcons(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw SourceError(path + ": cannot be read");
    std::vector<IconSpec> icons;
    std::set<std::string> seen;
    // Holds the flags of the latest header and is copied for every icon below it. Icons before any
    // header get no flags.
    IconSpec group;
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(lineNo);
        if (line.front() == '[') {
            if (line.back() != ']') throw SourceError(where + ": unclosed group header");
            group = {};
            const auto w = words(line.substr(1, line.size() - 2));
            // Starts at 1 because the first word is the group's own name, which is not stored:
            // "[beasts npc foe]" sets npc and foe.
            for (std::size_t i = 1; i < w.size(); ++i) {
                if (w[i] == "pc")
                    group.pc = true;
                else if (w[i] == "npc")
                    group.npc = true;
                else if (w[i] == "foe")
                    group.foe = true;
                else
                    throw SourceError(where + ": unknown token kind \"" + w[i] + "\"");
            }
            continue;
        }
        for (const auto& name : words(line)) {
            if (!seen.insert(name).second)
                throw SourceError(where + ": icon \"" + name + "\" is listed twice");
            IconSpec icon = group;
            icon.name = name;
            icon.order = static_cast<int>(icons.size()) + 1;
            icons.push_back(icon);
        }
    }
    return icons;
}

// The kind sets the base list and the abilities append to it, so base codes come first. An Area
// with door alone has 6 + 2 = 8 codes, with diagonal, door and window 12. Object and Edge ignore
// diagonal, and path adds no code.
std::vector<std::string> artCodes(const TileSpec& t) {
    switch (t.kind) {
        case Kind::Object: {
            std::vector<std::string> c{"x"};
            if (t.door) c.emplace_back("xdoor");
            if (t.window) c.emplace_back("xwindow");
            return c;
        }
        case Kind::Edge: {
            std::vector<std::string> c{"0111"};
            if (t.door) c.emplace_back("0111door");
            if (t.window) c.emplace_back("0111window");
            return c;
        }
        case Kind::Area: {
            std::vector<std::string> c{"0000", "0001", "0011", "0101", "0111", "1111"};
            if (t.diagonal) c.insert(c.end(), {"0001d", "0011d"});
            if (t.door) c.insert(c.end(), {"0111door", "0101door"});
            if (t.window) c.insert(c.end(), {"0111window", "0101window"});
            return c;
        }
    }
    return {};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(path + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares in binary, so a different line ending counts as a change. The reading stream closes
// with its block, before the same path is truncated for writing.
void writeIfChanged(const std::string& path, const std::string& content) {
    namespace fs = std::filesystem;
    if (fs::exists(path)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        if (s.str() == content) return;
    }
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw SourceError(path + ": cannot be written");
}

// Passing one result as h to the next call continues the hash: fnv1a("b", fnv1a("a")) equals
// fnv1a("ab"). The unsigned char keeps bytes above 127 from being sign-extended.
std::uint32_t fnv1a(const std::string& text, std::uint32_t h) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

}  // namespace vellane::catalogue
