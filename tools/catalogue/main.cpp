// Writes the catalogue's drawings and lists:
//
//   catalogue-gen SOURCES MATERIALS ICONS_JSON SVG_DIR LISTS_DIR
//
// SOURCES is the folder with tiles.txt, token-icons.txt and objects/;
// ICONS_JSON the icon package's icons.json. Every tile art and thumbnail
// goes to SVG_DIR/tilesets/, every icon to SVG_DIR/icons/, each written only
// when it changed; the three lists the service serves go to LISTS_DIR.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <string>

#include "Art.h"
#include "Catalogue.h"

namespace vc = vellane::catalogue;

namespace {

// Ids follow the name, so that a favourite keeps its tile and an icon its
// row whatever the order of the lists.
int idOf(const std::string& name) {
    // The mask clears the top bit, so an id is never negative: a hash of 0x80000005 gives 5.
    return static_cast<int>(vc::fnv1a(name) & 0x7fffffff);
}
int versionOf(std::uint32_t hash) {
    // Runs from 1 to 2000000000, which fits a 32-bit int: a hash of 0 gives 1, and 4294967295
    // gives 294967296.
    return static_cast<int>(hash % 2000000000u) + 1;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

void writeJson(const std::string& path, const QJsonArray& list) {
    vc::writeIfChanged(path, QJsonDocument(list).toJson(QJsonDocument::Indented).toStdString());
}

QJsonObject tileEntry(const vc::TileSpec& t, int version) {
    std::string set;
    // Joins the filters with commas: "a" and "b" become "a, b", and a tile without filters gets an
    // empty set.
    for (const auto& f : t.filters) set += (set.empty() ? "" : ", ") + f;
    return {{"id", idOf(t.name)},
            {"name", q(t.name)},
            {"version", version},
            {"type", static_cast<int>(t.kind)},
            {"rNumber", t.variants},
            {"set", q(set)},
            {"rotatable", t.turns},
            {"displayOrder", t.order},
            {"hasDoor", t.door ? 1 : 0},
            {"displayName", q(t.displayName)},
            {"descrip", q(t.description)},
            {"randomRotate", t.randomTurn},
            {"blobZ", t.rank},
            {"diagonal", t.diagonal ? 1 : 0},
            {"path", t.path ? 1 : 0},
            {"hasWindow", t.window ? 1 : 0}};
}

// Takes the same id and version as the tile's entry in tiles.json, so the two lists can be matched
// row by row.
QJsonObject colourEntry(const vc::TileSpec& t, int version) {
    return {{"id", idOf(t.name)}, {"name", q(t.name)},
            {"version", version}, {"color", static_cast<qint64>(t.colour)},
            {"alpha", t.alpha},   {"shape", t.shape},
            {"size", t.size},     {"tileArt", QJsonValue::Null},
            {"deleted", false}};
}

// Draws and lists each tile in one pass. `materials` is the text of the materials file, not its
// path; here it only feeds the version.
void writeTiles(const std::string& sources, const std::string& materials, const std::string& svgDir,
                const std::string& listsDir) {
    const auto tiles = vc::readTiles(sources + "/tiles.txt");
    const vc::ArtBook book(sources + "/objects");
    QJsonArray entries, colours;
    for (const auto& tile : tiles) {
        // The materials text seeds the hash of each tile, so an edit there changes versions even
        // where the drawings come out the same.
        std::uint32_t hash = vc::fnv1a(materials);
        for (const auto& code : vc::artCodes(tile))
            for (int v = 1; v <= tile.variants; ++v) {
                // Variants count from 1: two art codes and three variants give six drawings, named
                // from name_code_1.svg to name_code_3.svg for each code.
                const std::string svg = book.draw(tile, code, v).svg();
                // Each drawing continues the hash of those before it, so one version stands for
                // all of a tile's art. The order of codes and variants counts too.
                hash = vc::fnv1a(svg, hash);
                vc::writeIfChanged(
                    svgDir + "/tilesets/" + tile.name + "_" + code + "_" + std::to_string(v) + ".svg", svg);
            }
        const std::string thumb = book.thumbnail(tile).svg();
        // The thumbnail must be in the hash before versionOf() is called below, or a change to it
        // alone would leave the version as it was.
        hash = vc::fnv1a(thumb, hash);
        vc::writeIfChanged(svgDir + "/tilesets/" + tile.name + ".svg", thumb);
        entries.append(tileEntry(tile, versionOf(hash)));
        colours.append(colourEntry(tile, versionOf(hash)));
    }
    writeJson(listsDir + "/tiles.json", entries);
    writeJson(listsDir + "/tile-colours.json", colours);
}

// An icon drawn here, on the package's square of 512: its content, or ""
// when there is none of that name.
std::string ownIcon(const std::string& path) {
    // No file of that name is no error: the empty result sends writeIcons() to the package.
    if (!QFile::exists(q(path))) return {};
    const std::string text = vc::readFile(path);
    // Finds the end of the opening tag. Without "<svg" the inner search gives npos, and a search
    // from npos gives npos again, so the one test below covers both cases.
    const auto open = text.find('>', text.find("<svg"));
    const auto close = text.rfind("</svg>");
    if (open == std::string::npos || close == std::string::npos)
        throw vc::SourceError(path + ": not an SVG drawing");
    // In "<svg a><g/></svg>" open is 6 and close is 11, so the four characters from 7 on, "<g/>",
    // are returned.
    return text.substr(open + 1, close - open - 1);
}

// Icons are drawn black on clear: only their alpha counts, the token tints them.
void writeIcons(const std::string& sources, const std::string& iconsJson, const std::string& svgDir,
                const std::string& listsDir) {
    const auto icons = vc::readIcons(sources + "/token-icons.txt");
    QFile file(q(iconsJson));
    if (!file.open(QIODevice::ReadOnly)) throw vc::SourceError(iconsJson + ": cannot be read");
    // Text that is not valid JSON gives an empty object here; the fault then shows as a missing
    // icon at the first one without its own drawing.
    const QJsonObject package = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject glyphs = package.value("icons").toObject();
    // This side makes the viewBox of own and package icons alike, so both must be drawn on the
    // same square.
    const int side = package.value("width").toInt(512);
    QJsonArray entries;
    for (const auto& icon : icons) {
        std::string body = ownIcon(sources + "/icons/" + icon.name + ".svg");
        // A drawing in the sources' icons folder wins over the package's icon of the same name.
        if (body.empty()) {
            const QJsonValue glyph = glyphs.value(q(icon.name));
            if (!glyph.isObject())
                throw vc::SourceError("the icon package has no icon \"" + icon.name + "\"");
            body = glyph.toObject().value("body").toString().toStdString();
        }
        // Ends because the replacement does not contain the word searched for; 12 is the length of
        // "currentColor".
        for (std::size_t at; (at = body.find("currentColor")) != std::string::npos;)
            body.replace(at, 12, "#000");
        const std::string svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"72\" height=\"72\" viewBox=\"0 0 " +
            std::to_string(side) + " " + std::to_string(side) + "\">" + body + "</svg>\n";
        vc::writeIfChanged(svgDir + "/icons/" + icon.name + ".svg", svg);
        // The version comes from the finished text, so a change to the frame around the body
        // counts as well.
        entries.append(QJsonObject{{"id", idOf(icon.name)},
                                   {"name", q(icon.name)},
                                   {"displayOrder", icon.order},
                                   {"version", versionOf(vc::fnv1a(svg))},
                                   {"pc", icon.pc ? 1 : 0},
                                   {"npc", icon.npc ? 1 : 0},
                                   {"foe", icon.foe ? 1 : 0}});
    }
    writeJson(listsDir + "/token-icons.json", entries);
}

}  // namespace

int main(int argc, char** argv) {
    // Six counts the program's own name and the five arguments. Wrong usage exits with 2, a failed
    // run with 1.
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s SOURCES MATERIALS ICONS_JSON SVG_DIR LISTS_DIR\n", argv[0]);
        return 2;
    }
    try {
        const std::string sources = argv[1], materials = vc::readFile(argv[2]);
        // Tiles go first, so a fault found in the icons leaves the tile drawings and their two
        // lists already written.
        writeTiles(sources, materials, argv[4], argv[5]);
        writeIcons(sources, argv[3], argv[4], argv[5]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
