/*
 * Draws catalogue tiles as SVG markup from a tile's kind, name, shape code and variant.
 * ArtBook::draw sends areas and edges to generators that look up a style by name and feed it
 * seeded random numbers; objects come from SVG files, apart from free-standing wall pieces and
 * single trees, which are generated too. A Drawing holds a size and a body without its outer svg
 * element, so thumbnail can scale and nest bodies while svg() wraps one for a file. Variants count
 * from 1. The number and order of random draws shape the art, so an extra draw alters what is
 * drawn after it.
 */
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "Fills.h"
#include "Rims.h"

namespace vellane::catalogue {
namespace {

// Area and edge art is drawn on a square of 100 with room for rims that
// reach 12 units beyond it; the canvas is centred on the square's centre.
constexpr double kMargin = 12;
// 100 + 2 * 12 = 124, so the centre lies at 62. The thumbnail's rotation writes that 62 out as
// text and has to follow any change here.
constexpr double kCanvas = 100 + 2 * kMargin;

// FillStyle::None marks a tile that is rims alone: areaArt then skips the fill and draws just the
// walls around the square.
struct AreaLook {
    FillStyle fill;
    RimStyle rim;
};

// The table is built on the first call and then shared. An unknown name throws instead of giving a
// blank tile, so a new area tile needs its row here before it can be drawn.
AreaLook areaLook(const std::string& name) {
    static const std::map<std::string, AreaLook> looks{
        {"stone-wall", {FillStyle::None, RimStyle::Stone}},
        {"stone-wall-heavy", {FillStyle::None, RimStyle::Heavy}},
        {"r-stone-wall-heavy", {FillStyle::None, RimStyle::Rough}},
        {"woodwall", {FillStyle::None, RimStyle::Wood}},
        {"faeriering", {FillStyle::None, RimStyle::Faerie}},
        {"cracked-square", {FillStyle::Flagstones, RimStyle::Line}},
        {"ship-decking", {FillStyle::DeckPlanks, RimStyle::Gunwale}},
        {"woodfloor", {FillStyle::Planks, RimStyle::Line}},
        {"cobbledstoneslarge", {FillStyle::Cobbles, RimStyle::Line}},
        {"grass", {FillStyle::Grass, RimStyle::Line}},
        {"kingscarpet", {FillStyle::Carpet, RimStyle::Carpet}},
        {"bar", {FillStyle::CounterTop, RimStyle::Counter}},
        {"garden-plot", {FillStyle::Garden, RimStyle::PlankBorder}},
        {"ship-grate", {FillStyle::Grate, RimStyle::GrateFrame}},
        {"dirtarea", {FillStyle::Dirt, RimStyle::Line}},
        {"dirtareadark", {FillStyle::DarkDirt, RimStyle::Line}},
        {"dirtpath", {FillStyle::Path, RimStyle::Line}},
        {"carttrail", {FillStyle::CartTrail, RimStyle::Line}},
        {"parchpartdark", {FillStyle::DarkParchment, RimStyle::Line}},
        {"water", {FillStyle::Water, RimStyle::Line}},
        {"trees", {FillStyle::Forest, RimStyle::Line}},
        {"autumnal-trees", {FillStyle::AutumnForest, RimStyle::Line}},
        {"iceflow", {FillStyle::Ice, RimStyle::Line}},
        {"lava", {FillStyle::Lava, RimStyle::Line}},
        {"chasm", {FillStyle::Chasm, RimStyle::Line}},
    };
    const auto it = looks.find(name);
    if (it == looks.end()) throw SourceError("no drawing is defined for the area tile \"" + name + "\"");
    return it->second;
}

// Serves both edge tiles and the free-standing pieces that wallPiece draws. A name listed in
// generatedObject but absent here ends in the SourceError below.
RimStyle edgeLook(const std::string& name) {
    static const std::map<std::string, RimStyle> looks{
        {"wall", RimStyle::Plaster},
        {"stone-wall-edge", RimStyle::Stone},
        {"parapet", RimStyle::Parapet},
        {"brickedge", RimStyle::Brick},
        {"pillarwall", RimStyle::Pillar},
        {"woodwall-edge", RimStyle::Wood},
        {"ship-decking-edge", RimStyle::Gunwale},
        {"cave-in", RimStyle::Cave},
        // Wall pieces that stand on their own share their edge's look.
        {"wall-indiv", RimStyle::Plaster},
        {"stone-wall-edge-indiv", RimStyle::Stone},
        {"parapet-indiv", RimStyle::Parapet},
        {"brickedgeindiv", RimStyle::Brick},
        {"pillarwall-indiv", RimStyle::Pillar},
        {"woodwall-indiv", RimStyle::Wood},
        {"ship-decking-edge-indiv", RimStyle::Gunwale},
        {"cave-in-indiv", RimStyle::Cave},
        {"glasswall-indiv", RimStyle::Glass},
        {"graybrickwallind", RimStyle::GreyBrick},
        {"redbrickwallind", RimStyle::RedBrick},
    };
    const auto it = looks.find(name);
    if (it == looks.end()) throw SourceError("no drawing is defined for the edge \"" + name + "\"");
    return it->second;
}

// The salt gives parts of one tile separate random streams: 0 for an area's fill, 1 for its rims,
// 2 for edges, 3 for wall pieces and 4 for trees. The sum is unsigned and may wrap, which does no
// harm to a seed. Renaming a tile changes its seed and so its random details.
std::uint64_t seedOf(const std::string& name, int variant, int salt = 0) {
    return fnv1a(name) * 131ull + static_cast<std::uint64_t>(variant) * 7919ull +
           static_cast<std::uint64_t>(salt);
}

// Corners run clockwise from the top left, with y growing downwards. Side s goes from corner s to
// corner (s + 1) % 4, so sides 0 to 3 are north, east, south and west, the order of the digits in
// a shape code. kOut[s] points out of the square across side s.
const Pt kCorner[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const Pt kOut[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// The ragged outline of terrain: each rimmed side wanders a little about its
// line and comes back to it at the corners; convex corners are rounded.
struct TerrainShape {
    std::string fill;     // closed outline of the whole shape
    std::string outline;  // the rimmed parts only
};

// Works in two passes: first the points of the four sides, then the paths that join them. The
// second pass needs both neighbours of a corner, so the sides must be complete before it starts.
// Random numbers are drawn for rimmed sides only.
TerrainShape terrainShape(Rng& r, const bool open[4]) {
    constexpr double kRound = 16;
    std::vector<std::vector<Pt>> sides(4);
    for (int s = 0; s < 4; ++s) {
        const Pt a = kCorner[s], b = kCorner[(s + 1) % 4];
        if (open[s]) {
            // An open side is a straight line one unit outside the square, so the fill runs
            // slightly past the border. An open south side goes from (100,101) to (0,101).
            sides[s] = {{a.x + kOut[s].x, a.y + kOut[s].y}, {b.x + kOut[s].x, b.y + kOut[s].y}};
            continue;
        }
        // An end is cut short only where the adjoining side is rimmed as well. For "0011" the
        // north side has an open west neighbour and a rimmed east one, so t runs from 0 to 0.84
        // and the last 16 units are left to the corner curve.
        const bool roundStart = !open[(s + 3) % 4], roundEnd = !open[(s + 1) % 4];
        const double t0 = roundStart ? kRound / 100 : 0, t1 = roundEnd ? 1 - kRound / 100 : 1;
        const double p1 = r.uniform(0, 6.283), p2 = r.uniform(0, 6.283);
        const double k1 = 2 + r.pick(2), k2 = 5 + r.pick(3);
        for (int i = 0; i <= 16; ++i) {
            const double t = t0 + (t1 - t0) * i / 16;
            // The two sine weights add up to 1, so the line strays at most 3.2 units. The last
            // factor is practically zero at t = 0 and t = 1, which brings an uncut end back to the
            // corner itself.
            const double d = 3.2 *
                             (0.65 * std::sin(6.283 * k1 * t + p1) + 0.35 * std::sin(6.283 * k2 * t + p2)) *
                             std::sin(3.14159 * t);
            sides[s].push_back(
                {a.x + (b.x - a.x) * t + kOut[s].x * d, a.y + (b.y - a.y) * t + kOut[s].y * d});
        }
    }
    TerrainShape shape;
    for (int s = 0; s < 4; ++s) {
        const bool corner = !open[s] && !open[(s + 3) % 4];  // convex corner before this side
        std::string piece;
        if (corner) {
            // The corner is the control point of a quadratic curve, not a point on it. The curve
            // starts at the real last point of the previous side and ends at the real first point
            // of this one, so it joins both without a gap even though they have wandered.
            const Pt from = sides[(s + 3) % 4].back(), c = kCorner[s], to = sides[s].front();
            piece = "M" + num(from.x) + " " + num(from.y) + " Q" + num(c.x) + " " + num(c.y) + " " +
                    num(to.x) + " " + num(to.y);
        } else {
            piece = "M" + num(sides[s].front().x) + " " + num(sides[s].front().y);
        }
        std::string rest;
        // Starts at 1 because the first point is already the end of the move or curve before it.
        for (std::size_t i = 1; i < sides[s].size(); ++i)
            rest += " L" + num(sides[s][i].x) + " " + num(sides[s][i].y);
        // The outline gets a fresh move for each rimmed side, so open sides leave gaps in it. The
        // fill below must stay one unbroken path, hence its separate assembly.
        if (!open[s]) shape.outline += piece + rest + " ";
        if (s == 0) {
            // Only side 0 may begin the fill with a move. With a rounded first corner it starts at
            // the end of side 3, where the last side arrives again, so the closing Z has no
            // distance left to cover.
            shape.fill = (corner ? "M" + num(sides[3].back().x) + " " + num(sides[3].back().y) + " Q" +
                                       num(kCorner[0].x) + " " + num(kCorner[0].y) + " " +
                                       num(sides[0].front().x) + " " + num(sides[0].front().y)
                                 : "M" + num(sides[0].front().x) + " " + num(sides[0].front().y)) +
                         rest;
        } else {
            shape.fill += corner ? " Q" + num(kCorner[s].x) + " " + num(kCorner[s].y) + " " +
                                       num(sides[s].front().x) + " " + num(sides[s].front().y)
                                 : " L" + num(sides[s].front().x) + " " + num(sides[s].front().y);
            shape.fill += rest;
        }
    }
    shape.fill += " Z";
    return shape;
}

// The code is four digits, '1' for an open side and anything else for a rimmed one, followed by an
// optional suffix: "d", "door" or "window". A code shorter than four characters makes substr
// throw.
Drawing areaArt(const TileSpec& tile, const std::string& code, int variant) {
    const AreaLook look = areaLook(tile.name);
    const std::string digits = code.substr(0, 4), suffix = code.substr(4);
    bool open[4];
    for (int s = 0; s < 4; ++s) open[s] = digits[static_cast<std::size_t>(s)] == '1';

    std::vector<Segment> rims;
    std::vector<Pt> inside{kCorner[0], kCorner[1], kCorner[2], kCorner[3]};
    if (suffix == "d" && digits == "0011") {
        rims.push_back({kCorner[0], kCorner[2]});
        rims.push_back({kCorner[2], kCorner[3]});  // kept open below: south and west join
        rims.pop_back();
        inside = {kCorner[0], kCorner[2], kCorner[3]};
    } else if (suffix == "d" && digits == "0001") {
        // With only the west side open, the "d" form is a wedge whose two walls meet halfway down
        // the east side.
        const Pt tip{100, 50};
        rims.push_back({kCorner[0], tip});
        rims.push_back({tip, kCorner[3]});
        inside = {kCorner[0], tip, kCorner[3]};
    } else {
        for (int s = 0; s < 4; ++s)
            if (!open[s]) rims.push_back({kCorner[s], kCorner[(s + 1) % 4]});
    }
    // Only a rim with both ends at y = 0, the north wall, takes the opening. If the north side is
    // open, nothing matches and the suffix has no effect on the rims.
    if (suffix == "door" || suffix == "window")
        for (auto& seg : rims)
            if (seg.a.y == 0 && seg.b.y == 0)
                seg.opening = suffix == "door" ? Opening::Door : Opening::Window;

    // Fill and rims use separate generators, so a fill that draws more numbers leaves the rims as
    // they were.
    Rng fillRng(seedOf(tile.name, variant));
    Rng rimRng(seedOf(tile.name, variant, 1));
    std::string body;
    const bool diagonal = suffix == "d";
    const std::string clipId = "in";
    if (isTerrain(look.fill)) {
        const TerrainShape shape = terrainShape(rimRng, open);
        body += "<clipPath id=\"" + clipId + "\"><path d=\"" + shape.fill + "\"/></clipPath>";
        // The edge band is stroked inside the clipped group, so only its inner half shows: 3.5 of
        // 7 units, or 11 of 22 for a chasm. The ink line comes after the group is closed and keeps
        // its full width.
        body += "<g clip-path=\"url(#" + clipId + ")\">" + drawFill(look.fill, fillRng, open);
        if (const std::string edge = terrainEdge(look.fill); !edge.empty())
            body += "<path d=\"" + shape.outline + "\" fill=\"none\" stroke=\"" + edge +
                    "\" stroke-width=\"" + (look.fill == FillStyle::Chasm ? "22" : "7") +
                    "\" opacity=\".8\"/>";
        body += "</g>";
        body += "<path d=\"" + shape.outline + "\" fill=\"none\" stroke=\"" + kInk +
                "\" stroke-width=\"2.4\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
    } else {
        if (look.fill != FillStyle::None) {
            if (diagonal) {
                body += "<clipPath id=\"" + clipId + "\"><path d=\"" + polyPath(inside) + "\"/></clipPath>";
                body +=
                    "<g clip-path=\"url(#" + clipId + ")\">" + drawFill(look.fill, fillRng, open) + "</g>";
            } else {
                body += drawFill(look.fill, fillRng, open);
            }
        }
        // Neighbouring rims share a corner, and its post is wanted once. For "0011" the two rims
        // have four ends but three distinct corners, so three posts result. Exact comparison of
        // doubles works because the points are copies of the same constants. Posts come after the
        // rims to cover the joints.
        std::vector<Pt> posts;
        for (const auto& seg : rims) {
            body += drawRim(look.rim, seg, rimRng);
            for (const Pt& p : {seg.a, seg.b})
                if (std::none_of(posts.begin(), posts.end(),
                                 [&](const Pt& q) { return q.x == p.x && q.y == p.y; }))
                    posts.push_back(p);
        }
        for (const Pt& p : posts) body += drawPost(look.rim, p);
    }
    // Moves the square's origin to (12,12), so art from -12 to 112 fills the canvas from 0 to 124.
    // The 12s repeat kMargin as text and must change with it.
    return {kCanvas, kCanvas, "<g transform=\"translate(12 12)\">" + body + "</g>"};
}

// The wall is laid along the top of the square whatever the digits say; the code matters only when
// it is exactly "0111door" or "0111window".
Drawing edgeArt(const TileSpec& tile, const std::string& code, int variant) {
    const RimStyle style = edgeLook(tile.name);
    Segment seg{{0, 0}, {100, 0}};
    if (code == "0111door") seg.opening = Opening::Door;
    if (code == "0111window") seg.opening = Opening::Window;
    Rng r(seedOf(tile.name, variant, 2));
    const std::string body = drawRim(style, seg, r) + drawPost(style, seg.a) + drawPost(style, seg.b);
    return {kCanvas, kCanvas, "<g transform=\"translate(12 12)\">" + body + "</g>"};
}

// Fits the canvas to the wall instead of using the common square. With a rim half-width of 6.5,
// half is 8: the canvas is 116 by 16 and the wall runs from (8,8) to (108,8).
Drawing wallPiece(const TileSpec& tile, int variant) {
    const RimStyle style = edgeLook(tile.name);
    const double half = rimHalfWidth(style) + 1.5;
    Rng r(seedOf(tile.name, variant, 3));
    const Segment seg{{half, half}, {half + 100, half}};
    return {100 + 2 * half, 2 * half,
            drawRim(style, seg, r) + drawPost(style, seg.a) + drawPost(style, seg.b)};
}

Drawing tree(const TileSpec& tile, int variant) {
    const bool autumn = tile.name.starts_with("autumnal");
    Rng r(seedOf(tile.name, variant, 4));
    const std::vector<std::uint32_t> tones = autumn
                                                 ? std::vector<std::uint32_t>{0xc0652a, 0xd08a30, 0xb04a28}
                                                 : std::vector<std::uint32_t>{0x4f7d36, 0x5a8a3c, 0x456f30};
    // Variant 1 takes the first tone, and variant 4 comes round to the first again. The radius on
    // the next line keeps growing with the variant, so the 120-unit canvas limits how many
    // variants fit.
    const auto tone = tones[static_cast<std::size_t>(variant - 1) % tones.size()];
    const double c = 60, rad = 44 + variant * 2;
    std::string body = "<path d=\"" + crownPath(r, c, c, rad - 4, 13) + "\" fill=\"" + shade(tone, -0.12) +
                       "\" stroke=\"" + kInk + "\" stroke-width=\"2.4\"/>";
    // Inner tiers of leaves, lighter towards the top left where the light falls.
    body += "<path d=\"" + crownPath(r, c - 3, c - 3, rad * 0.62, 10) + "\" fill=\"" + hex(tone) +
            "\" stroke=\"" + shade(tone, -0.45) + "\" stroke-width=\"1.4\"/>";
    body +=
        "<path d=\"" + crownPath(r, c - 8, c - 8, rad * 0.3, 7) + "\" fill=\"" + shade(tone, 0.25) + "\"/>";
    // Six small leaf strokes at 0.55 to 0.8 of the radius. For variant 1 that is 25.3 to 36.8
    // units from the centre, within the outer crown's nominal 42.
    for (int i = 0; i < 6; ++i) {
        const double a = r.uniform(0, 6.283), d = rad * r.uniform(0.55, 0.8);
        const double x = c + d * std::cos(a), y = c + d * std::sin(a);
        body += "<path d=\"M" + num(x - 4) + " " + num(y) + " q4 -4 8 0\" stroke=\"" + shade(tone, -0.45) +
                "\" stroke-width=\"1.2\" fill=\"none\"/>";
    }
    return {120, 120, body};
}

// Several drawings in one thumbnail need clip names of their own.
std::string renameClip(std::string body, const std::string& id) {
    for (const std::string from : {"id=\"in\"", "url(#in)"}) {
        const std::string to = from[0] == 'i' ? "id=\"" + id + "\"" : "url(#" + id + ")";
        // Searches from the start after each replacement, so the new text must not contain the
        // old. An id such as "in2" is fine because the pattern includes the closing quote or
        // bracket; the id "in" itself would loop for ever.
        for (std::size_t at; (at = body.find(from)) != std::string::npos;) body.replace(at, from.size(), to);
    }
    return body;
}

// These names have no SVG file; object() hands them to wallPiece. The list must agree with the
// free-standing names in edgeLook: a name found only there would be looked for as a file.
bool generatedObject(const std::string& name) {
    static const std::vector<std::string> names{
        "wall-indiv",       "stone-wall-edge-indiv", "parapet-indiv",           "brickedgeindiv",
        "pillarwall-indiv", "woodwall-indiv",        "ship-decking-edge-indiv", "cave-in-indiv",
        "glasswall-indiv",  "graybrickwallind",      "redbrickwallind"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string attribute(const std::string& tag, const std::string& name) {
    // The leading white space keeps "width" from matching inside "stroke-width". A missing
    // attribute gives an empty string, which object() turns into a size of 0 and rejects.
    const std::regex re("\\s" + name + "=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(tag, m, re) ? m[1].str() : std::string();
}

}  // namespace

std::string Drawing::svg() const {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" + num(height) +
           "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\">" + body + "</svg>\n";
}

// An object drawing is an SVG file whose colours may name variant tones
// (@1, @2, ...), given by comment lines "<!-- @1 #aaa #bbb #ccc -->", one
// tone a variant; a line with data-only="2 3" is kept only in those variants.
Drawing ArtBook::object(const TileSpec& tile, int variant) const {
    if (generatedObject(tile.name)) return wallPiece(tile, variant);
    if (tile.name == "trees-indiv" || tile.name == "autumnal-trees-indiv") return tree(tile, variant);
    const std::string path = objectsDir_ + "/" + tile.name + ".svg";
    const std::string text = readFile(path);
    std::map<std::string, std::vector<std::string>> tones;
    std::string kept;
    std::istringstream lines(text);
    const std::regex toneLine(R"(<!--\s*(@\d+)\s+([^>]*?)\s*-->)");
    const std::regex only(R"re(\sdata-only="([^"]*)")re");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, toneLine)) {
            std::istringstream vs(m[2].str());
            for (std::string v; vs >> v;) tones[m[1].str()].push_back(v);
            // Tone lines are consumed here and do not reach the output. Further lines for the same
            // key add to its list.
            continue;
        }
        if (std::regex_search(line, m, only)) {
            std::istringstream vs(m[1].str());
            bool keep = false;
            // The whole line stands or falls together, so an element with data-only has to fit on
            // one line. With "2 3", variant 1 drops it, while variants 2 and 3 keep it without the
            // attribute.
            for (int v; vs >> v;) keep |= v == variant;
            if (!keep) continue;
            line = std::regex_replace(line, only, "");
        }
        kept += line + "\n";
    }
    // Mirroring alone does not count as a difference: a tile that declares several variants must
    // have tone lines or data-only in its file.
    if (tile.variants > 1 && tones.empty() && text.find("data-only") == std::string::npos)
        throw SourceError(path + ": " + std::to_string(tile.variants) + " variants but nothing varies");
    for (const auto& [key, values] : tones) {
        // Checked against the declared number of variants, not the one being drawn, so a short
        // list fails on the first variant. It also keeps the index below in range: variant 2 of
        // "#aaa #bbb #ccc" reads entry 1, "#bbb".
        if (static_cast<int>(values.size()) < tile.variants)
            throw SourceError(path + ": " + key + " has fewer tones than the tile has variants");
        const std::string& value = values[static_cast<std::size_t>(variant - 1)];
        for (std::size_t at; (at = kept.find(key)) != std::string::npos;) kept.replace(at, key.size(), value);
    }
    const auto open = kept.find("<svg");
    // A failed search for the opening tag carries through here as npos, so one test below covers
    // all three results. The tag ends at the first '>', which therefore must not occur inside an
    // attribute value.
    const auto openEnd = kept.find('>', open);
    const auto close = kept.rfind("</svg>");
    if (open == std::string::npos || openEnd == std::string::npos || close == std::string::npos)
        throw SourceError(path + ": not an SVG drawing");
    const std::string tag = kept.substr(open, openEnd - open + 1);
    const double w = std::atof(attribute(tag, "width").c_str()),
                 h = std::atof(attribute(tag, "height").c_str());
    const std::string viewBox = attribute(tag, "viewBox");
    if (w <= 0 || h <= 0 || viewBox.empty()) throw SourceError(path + ": needs width, height and viewBox");
    std::string inner = kept.substr(openEnd + 1, close - openEnd - 1);
    // Even variants are mirrored east to west, which keeps an object's back
    // where the rooms expect it and makes neighbours of one kind differ.
    if (variant % 2 == 0) {
        // Mirroring maps x to 2 * minX + boxW - x, which keeps the picture inside its box. For
        // "-10 0 40 20" the offset is 20, so the left edge at -10 lands on the right edge at 30.
        // The four numbers must be separated by spaces, since a comma would stop the reading.
        std::istringstream box(viewBox);
        double minX = 0, minY = 0, boxW = 0, boxH = 0;
        box >> minX >> minY >> boxW >> boxH;
        inner = "<g transform=\"translate(" + num(2 * minX + boxW) + " 0) scale(-1 1)\">" + inner + "</g>";
    }
    // The body is a nested svg element with the file's own viewBox, so its contents keep their
    // coordinates while callers need only the width and height.
    return {w, h,
            "<svg width=\"" + num(w) + "\" height=\"" + num(h) + "\" viewBox=\"" + viewBox + "\">" + inner +
                "</svg>"};
}

// The shape code has no bearing on objects. The empty drawing at the end is reached only by a kind
// outside the three cases.
Drawing ArtBook::draw(const TileSpec& tile, const std::string& code, int variant) const {
    switch (tile.kind) {
        case Kind::Area:
            return areaArt(tile, code, variant);
        case Kind::Edge:
            return edgeArt(tile, code, variant);
        case Kind::Object:
            return object(tile, variant);
    }
    return {};
}

Drawing ArtBook::thumbnail(const TileSpec& tile) const {
    constexpr double kSide = 85;
    std::string body;
    if (tile.kind == Kind::Area) {
        // A small room of four squares, every corner of it a "0011" turned.
        const double scale = kSide / (200 + 2 * kMargin);
        const struct {
            double x, y;
            // "0011" is closed to the north and east, a top right corner. Quarter turns clockwise
            // carry it to the bottom right at 90, the bottom left at 180 and the top left at 270.
            int turn;
        } squares[4] = {{0, 0, 270}, {100, 0, 0}, {100, 100, 90}, {0, 100, 180}};
        body += "<g transform=\"scale(" + num(scale) + ")\">";
        int variant = 1;
        for (const auto& sq : squares) {
            const Drawing d = areaArt(tile, "0011", variant);
            // Steps through the variants and back to 1, so tile.variants must be at least 1. The
            // clip id uses the number already advanced: with two variants the ids run in2, in1,
            // in2, in1. Squares with equal ids show the same variant, so their clips have the same
            // shape.
            variant = variant % tile.variants + 1;
            body += "<g transform=\"translate(" + num(sq.x) + " " + num(sq.y) + ") rotate(" + num(sq.turn) +
                    " 62 62)\">" + renameClip(d.body, "in" + std::to_string(variant)) + "</g>";
        }
        body += "</g>";
    } else if (tile.kind == Kind::Edge) {
        const Drawing d = edgeArt(tile, "0111", 1);
        const double scale = kSide / kCanvas;
        // The shift is applied before the scale: the wall line at 12 moves to 62, and 62 * 85 /
        // 124 = 42.5 is the middle of the thumbnail.
        body = "<g transform=\"scale(" + num(scale) + ") translate(0 50)\">" + d.body + "</g>";
    } else {
        const Drawing d = object(tile, 1);
        // The limit of 79 leaves at least 3 units on every side, and small objects grow by no more
        // than 1.5. A 40 by 40 object becomes 60 wide and sits at 12.5; one of 158 by 79 is halved
        // and sits at (3, 22.75).
        const double scale = std::min({79 / d.width, 79 / d.height, 1.5});
        const double x = (kSide - d.width * scale) / 2, y = (kSide - d.height * scale) / 2;
        body = "<g transform=\"translate(" + num(x) + " " + num(y) + ") scale(" + num(scale) + ")\">" +
               d.body + "</g>";
    }
    return {kSide, kSide, body};
}

}  // namespace vellane::catalogue
