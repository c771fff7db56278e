/*
 * Draws the ground of one 100 by 100 unit square as an SVG fragment. drawFill picks a painter by
 * FillStyle; each fill but None is a base rectangle with shapes appended, and string order is
 * paint order, so later text covers earlier text. The painters share no state but the Rng handed
 * in, and every draw advances it, so adding or dropping one alters what is drawn after it.
 * isTerrain, terrainBase and terrainEdge describe a style without drawing and must be kept in step
 * with drawFill.
 */
#include "Fills.h"

#include <array>
#include <cmath>
#include <vector>

namespace vellane::catalogue {
namespace {

// w counts only together with a stroke colour. extra is pasted in before the closing mark and must
// bring its own leading space.
std::string path(const std::string& d, const std::string& fill, const std::string& stroke = "", double w = 0,
                 const std::string& extra = "") {
    std::string s = "<path d=\"" + d + "\" fill=\"" + fill + "\"";
    if (!stroke.empty())
        s += " stroke=\"" + stroke + "\" stroke-width=\"" + num(w) + "\" stroke-linejoin=\"round\"";
    return s + extra + "/>";
}

std::string base(const std::string& colour) {
    return "<rect x=\"-1\" y=\"-1\" width=\"102\" height=\"102\" fill=\"" + colour + "\"/>";
}

// Splits the square into two to five stones by straight cuts.
void guillotine(Rng& r, double x0, double y0, double x1, double y1, int depth,
                std::vector<std::array<double, 4>>& out) {
    const double w = x1 - x0, h = y1 - y0;
    // A piece is final when the depth is spent, when both sides are under 40, or by a 30% chance
    // in the last round. The side cut in that round is therefore at least 40 long, and no stone
    // gets narrower than 40 * 0.38 = 15.2.
    if (depth == 0 || (w < 40 && h < 40) || (depth < 2 && r.chance(0.3))) {
        out.push_back({x0, y0, x1, y1});
        return;
    }
    const bool vertical = w > h ? true : (h > w ? false : r.chance(0.5));
    if (vertical) {
        const double c = x0 + w * r.uniform(0.38, 0.62);
        guillotine(r, x0, y0, c, y1, depth - 1, out);
        guillotine(r, c, y0, x1, y1, depth - 1, out);
    } else {
        const double c = y0 + h * r.uniform(0.38, 0.62);
        guillotine(r, x0, y0, x1, c, depth - 1, out);
        guillotine(r, x0, c, x1, y1, depth - 1, out);
    }
}

std::string flagstones(Rng& r) {
    std::string out = base("#6f6a60");
    std::vector<std::array<double, 4>> stones;
    // From depth 3 the first two rounds always cut, because a side of 100 is still present, which
    // gives four pieces. Each may be cut once more, so a square has four to eight stones.
    guillotine(r, 0, 0, 100, 100, 3, stones);
    for (const auto& s : stones) {
        const double tone = r.uniform(-0.08, 0.08);
        const auto pts = roughRect(r, s[0] + 1.8, s[1] + 1.8, s[2] - 1.8, s[3] - 1.8, 0.6);
        out += path(polyPath(pts), shade(0xb3ad9f, tone), kInk, 1.6);
        out += "<path d=\"M" + num(s[0] + 5) + " " + num(s[1] + 4) + " H" + num(s[2] - 6) +
               "\" stroke=\"#d8d2c4\" stroke-width=\"1.3\" stroke-linecap=\"round\" opacity=\".6\"/>";
        if (r.chance(0.35)) {
            // The narrowest stone is about 15.2 wide, so s[0] + 6 stays below s[2] - 6 and the
            // range is never reversed.
            const double x = r.uniform(s[0] + 6, s[2] - 6), y = r.uniform(s[1] + 6, s[3] - 6);
            out += "<path d=\"M" + num(x) + " " + num(y) + " l" + num(r.uniform(-6, 6)) + " " +
                   num(r.uniform(3, 7)) + " l" + num(r.uniform(-5, 5)) + " " + num(r.uniform(3, 6)) +
                   "\" stroke=\"#5a554b\" stroke-width=\"1\" fill=\"none\"/>";
        }
    }
    return out;
}

// Lays count rows, each cut once into two boards. seam is the base colour that shows in the gaps.
// With five rows, each 20 high, the first runs from 0.9 to 19.1.
std::string planks(Rng& r, std::uint32_t tone, const char* seam, int count) {
    std::string out = base(seam);
    const double w = 100.0 / count;
    for (int i = 0; i < count; ++i) {
        const double y0 = i * w + 0.9, y1 = (i + 1) * w - 0.9;
        const double cut = r.uniform(25, 75);
        for (int part = 0; part < 2; ++part) {
            // Half a gap of 0.9 is left at the border of the square too, so two plank squares side
            // by side make up the full 1.8 gap.
            const double x0 = part ? cut + 0.9 : 0.9, x1 = part ? 99.1 : cut - 0.9;
            const std::string fill = shade(tone, r.uniform(-0.1, 0.1));
            out += "<rect x=\"" + num(x0) + "\" y=\"" + num(y0) + "\" width=\"" + num(x1 - x0) +
                   "\" height=\"" + num(y1 - y0) + "\" rx=\"1\" fill=\"" + fill + "\" stroke=\"" + kInk +
                   "\" stroke-width=\"1.1\"/>";
            const double gy = r.uniform(y0 + 3, y1 - 3);
            out += "<path d=\"M" + num(x0 + 3) + " " + num(gy) + " Q" + num((x0 + x1) / 2) + " " +
                   num(gy + r.uniform(-2, 2)) + " " + num(x1 - 3) + " " + num(gy) + "\" stroke=\"" +
                   shade(tone, -0.3) + "\" stroke-width=\".8\" fill=\"none\" opacity=\".8\"/>";
            out += "<circle cx=\"" + num(x0 + 3) + "\" cy=\"" + num((y0 + y1) / 2) + "\" r=\".9\" fill=\"" +
                   kInk + "\"/>";
        }
    }
    return out;
}

// Sixteen stones on a grid with centres at 12.5, 37.5, 62.5 and 87.5, each nudged by up to 2.5.
// smoothPath rounds the eight-point blobs, where polyPath would leave corners.
std::string cobbles(Rng& r) {
    std::string out = base("#6e675c");
    const int n = 4;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double cx = 12.5 + 25 * i + r.uniform(-2.5, 2.5), cy = 12.5 + 25 * j + r.uniform(-2.5, 2.5);
            const auto pts = blob(r, cx, cy, r.uniform(9.5, 10.8), 0.1, 8);
            out += path(smoothPath(pts), shade(0x9a948a, r.uniform(-0.12, 0.1)), kInk, 1.5);
            out += "<path d=\"M" + num(cx - 4) + " " + num(cy - 4) +
                   " q4 -3 8 0\" stroke=\"#c8c2b6\" stroke-width=\"1.2\" "
                   "fill=\"none\" stroke-linecap=\"round\" opacity=\".7\"/>";
        }
    return out;
}

// Three blades share a foot at (x, y + 1). They reach at most 4 units along either axis, so the
// margin of 6 that grass passes keeps them inside the square.
std::string tufts(Rng& r, int count, const std::string& dark, const std::string& light, double margin) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const double x = r.uniform(margin, 100 - margin), y = r.uniform(margin, 100 - margin);
        const std::string& c = r.chance(0.5) ? dark : light;
        out += "<path d=\"M" + num(x - 2.5) + " " + num(y - 3) + " L" + num(x) + " " + num(y + 1) + " L" +
               num(x + 0.6) + " " + num(y - 4) + " M" + num(x) + " " + num(y + 1) + " L" + num(x + 3) + " " +
               num(y - 2.5) + "\" stroke=\"" + c +
               "\" stroke-width=\"1.2\" fill=\"none\" stroke-linecap=\"round\"/>";
    }
    return out;
}

// Scatters tilted ellipses whose centres keep margin away from the border. ry is at most rx, so rx
// is the full reach, and the calls here pass a margin no smaller than rmax: patches of 8 to 14
// with margin 16 end at least 2 units inside. Break that relation and patches can run over the
// border. colours must not be empty, since pick takes a remainder by its size.
std::string specks(Rng& r, int count, const std::vector<std::string>& colours, double rmin, double rmax,
                   double margin, bool inked) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const double x = r.uniform(margin, 100 - margin), y = r.uniform(margin, 100 - margin);
        const double rx = r.uniform(rmin, rmax), ry = rx * r.uniform(0.6, 1);
        out += "<ellipse cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" rx=\"" + num(rx) + "\" ry=\"" + num(ry) +
               "\" transform=\"rotate(" + num(r.uniform(0, 180)) + " " + num(x) + " " + num(y) +
               ")\" fill=\"" + colours[r.pick(static_cast<int>(colours.size()))] + "\"" +
               (inked ? std::string(" stroke=\"") + kInk + "\" stroke-width=\".9\"" : "") + "/>";
    }
    return out;
}

std::string grass(Rng& r) {
    std::string out = base("#8aa456");
    out += specks(r, 5, {"#93ad5e", "#7f9a4c"}, 8, 14, 16, false);
    out += tufts(r, 16, "#5d7a34", "#a8c070", 6);
    for (int i = 0; i < 3; ++i) {
        const double x = r.uniform(10, 90), y = r.uniform(10, 90);
        const char* c = r.chance(0.5) ? "#f6ead0" : "#e8c860";
        out += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"1.6\" fill=\"" + c + "\"/>";
    }
    return out;
}

// A fixed pattern that takes no draw from r, so all carpet squares are the same. Diamonds and
// corner dots are symmetric about (50, 50), so quarter turns do not change it.
std::string carpet(Rng& r) {
    (void)r;
    std::string out = base("#8c2a1e");
    out +=
        "<path d=\"M50 18 L82 50 L50 82 L18 50 Z\" fill=\"#7a2218\" stroke=\"#c8a048\" stroke-width=\"2\"/>";
    out +=
        "<path d=\"M50 32 L68 50 L50 68 L32 50 Z\" fill=\"#a8402c\" stroke=\"#c8a048\" "
        "stroke-width=\"1.2\"/>";
    out += "<circle cx=\"50\" cy=\"50\" r=\"4\" fill=\"#c8a048\"/>";
    for (const auto& c : {Pt{8, 8}, Pt{92, 8}, Pt{92, 92}, Pt{8, 92}})
        out += "<circle cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" r=\"2.2\" fill=\"#c8a048\"/>";
    return out;
}

std::string garden(Rng& r) {
    std::string out = base("#6b4d2c");
    for (int row = 0; row < 3; ++row) {
        const double y = 18 + row * 32;
        out += "<rect x=\"6\" y=\"" + num(y - 8) +
               "\" width=\"88\" height=\"16\" rx=\"7\" fill=\"#5a3e22\" stroke=\"" + kInk +
               "\" stroke-width=\"1\"/>";
        // Steps of 10 to 15 from x = 14 give six to eight plants in a row; at the widest they
        // stand near 14, 29, 44, 59, 74 and 89.
        for (double x = 14; x < 90; x += r.uniform(10, 15)) {
            const double s = r.uniform(3, 5);
            out += "<path d=\"M" + num(x) + " " + num(y) + " l" + num(-s) + " " + num(-s * 0.8) + " M" +
                   num(x) + " " + num(y) + " l" + num(s) + " " + num(-s * 0.8) + " M" + num(x) + " " +
                   num(y) + " l0 " + num(-s) +
                   "\" stroke=\"#7daa3a\" stroke-width=\"2\" stroke-linecap=\"round\"/>";
        }
    }
    return out;
}

std::string grate() {
    std::string out = base("#1e140c");
    std::string bars;
    for (int i = 0; i < 5; ++i) {
        const double c = 10 + 20 * i;
        bars += "<rect x=\"" + num(c - 4) +
                "\" y=\"-1\" width=\"8\" height=\"102\" fill=\"#6a4a2c\" stroke=\"" + std::string(kInk) +
                "\" stroke-width=\"1.2\"/>";
    }
    out += bars;
    // The bar centres 10, 30, 50, 70 and 90 are symmetric about 50, so the same string turned
    // about (50, 50) gives the crossing bars, and the dots below fit both directions.
    out += "<g transform=\"rotate(90 50 50)\">" + bars + "</g>";
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            out += "<circle cx=\"" + num(10 + 20 * i) + "\" cy=\"" + num(10 + 20 * j) +
                   "\" r=\"1.3\" fill=\"#3e2612\"/>";
    return out;
}

std::string water(Rng& r) {
    std::string out = base("#5b97aa");
    out += specks(r, 4, {"#6aa3b5", "#5290a3"}, 10, 16, 18, false);
    for (int i = 0; i < 7; ++i) {
        // Each ripple is 12 units long, because t6 0 repeats the curve mirrored, a crest and then
        // a trough. Hence x stops at 78, while y may go to 88.
        const double x = r.uniform(12, 78), y = r.uniform(12, 88);
        out += "<path d=\"M" + num(x) + " " + num(y) +
               " q3 -3 6 0 t6 0\" stroke=\"#cfe8ee\" stroke-width=\"1.3\" "
               "fill=\"none\" stroke-linecap=\"round\" opacity=\".85\"/>";
    }
    return out;
}

std::string forest(Rng& r, bool autumn) {
    const std::vector<std::uint32_t> crowns =
        autumn ? std::vector<std::uint32_t>{0xc0652a, 0xd08a30, 0xa8402a, 0xc8a040}
               : std::vector<std::uint32_t>{0x4f7d36, 0x5a8a3c, 0x456f30, 0x628f42};
    std::string out = base(autumn ? "#6b3e1c" : "#2f5424");
    struct Crown {
        double x, y, rad;
    };
    std::vector<Crown> placed;
    // Places up to seven crowns by trial. The limit of 200 tries ends the loop when no more fit,
    // so fewer than seven may come out.
    for (int tries = 0; tries < 200 && placed.size() < 7; ++tries) {
        const double rad = r.uniform(17, 25);
        const double x = r.uniform(rad + 2, 98 - rad), y = r.uniform(rad + 2, 98 - rad);
        bool clash = false;
        // Crowns may overlap, but only so far: two of radius 20 must be at least (20 + 20) * 0.62
        // = 24.8 apart.
        for (const auto& c : placed) clash |= std::hypot(c.x - x, c.y - y) < (c.rad + rad) * 0.62;
        if (!clash) placed.push_back({x, y, rad});
    }
    for (const auto& c : placed) {
        const auto tone = crowns[r.pick(static_cast<int>(crowns.size()))];
        // Drawn 3 units smaller than the placed radius, since the lobes bulge out beyond the
        // circle that crownPath is given.
        out += path(crownPath(r, c.x, c.y, c.rad - 3, 9), hex(tone), kInk, 2.2);
        out += path(crownPath(r, c.x - c.rad * 0.12, c.y - c.rad * 0.12, c.rad * 0.5, 6), shade(tone, 0.2));
    }
    return out;
}

std::string ice(Rng& r) {
    std::string out = base("#cfe6ec");
    out += specks(r, 4, {"#dff0f4", "#bcdde6"}, 10, 18, 18, false);
    for (int i = 0; i < 4; ++i) {
        double x = r.uniform(15, 85), y = r.uniform(15, 85);
        std::string d = "M" + num(x) + " " + num(y);
        for (int k = 0; k < 3; ++k) {
            // Each step starts from the last point, and the clamp keeps a wandering crack 8 units
            // inside the border.
            x = std::clamp(x + r.uniform(-12, 12), 8.0, 92.0);
            y = std::clamp(y + r.uniform(-12, 12), 8.0, 92.0);
            d += " L" + num(x) + " " + num(y);
        }
        out += "<path d=\"" + d + "\" stroke=\"#8fb8c6\" stroke-width=\"1.1\" fill=\"none\"/>";
        out += "<path d=\"" + d +
               "\" stroke=\"#f6fbfc\" stroke-width=\".6\" fill=\"none\" transform=\"translate(.8 .8)\"/>";
    }
    return out;
}

std::string lava(Rng& r) {
    std::string out = base("#e8641e");
    out += specks(r, 3, {"#f8a030", "#f08028"}, 8, 14, 14, false);
    // Plates of black crust on a loose grid, parted by glowing cracks; the
    // border of the square stays molten so that squares meet.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // About one plate in five is left out, which shows more of the molten base. The test
            // comes first, so a skipped plate takes no further draws from r.
            if (r.chance(0.2)) continue;
            const double x = 18 + 32 * i + r.uniform(-3, 3), y = 18 + 32 * j + r.uniform(-3, 3);
            const double rad = r.uniform(14, 16.5);
            out += path(polyPath(blob(r, x, y, rad, 0.22, 7)), "#3a2620", "#f8b040", 1.6);
            out += path(polyPath(blob(r, x - 2, y - 2, rad * 0.5, 0.3, 6)), "#4e3428");
        }
    return out;
}

std::string chasm(Rng& r) {
    std::string out = base("#1a1410");
    out += specks(r, 6, {"#2a211a", "#241c16"}, 6, 14, 14, false);
    for (int i = 0; i < 3; ++i) {
        const double x = r.uniform(20, 80), y = r.uniform(20, 80);
        out += "<path d=\"M" + num(x) + " " + num(y) +
               " l4 6 -3 6\" stroke=\"#3a2e24\" stroke-width=\"1\" fill=\"none\"/>";
    }
    return out;
}

// Two wheel ruts from every open side towards each other open side.
std::string ruts(const bool open[4]) {
    // Sides are numbered clockwise: 0 top, 1 right, 2 bottom, 3 left, as y grows downward in SVG.
    // open uses the same order, so (a + 1) % 4 is the next side and (a + 2) % 4 the opposite one.
    const std::array<Pt, 4> mid{Pt{50, 0}, Pt{100, 50}, Pt{50, 100}, Pt{0, 50}};
    const std::array<Pt, 4> along{Pt{1, 0}, Pt{0, 1}, Pt{-1, 0}, Pt{0, -1}};  // along each side, clockwise
    std::string d;
    int count = 0;
    for (int s = 0; s < 4; ++s) count += open[s];
    auto rutPair = [&](int a, int b) {
        for (double off : {-17.0, 17.0}) {
            const Pt pa{mid[a].x + along[a].x * off, mid[a].y + along[a].y * off};
            // Minus here, because clockwise runs in opposite directions on facing sides. From top
            // to bottom with off = -17 both ends are at x = 33; with a plus the far end would be
            // at 67 and the ruts would cross.
            const Pt pb{mid[b].x - along[b].x * off, mid[b].y - along[b].y * off};
            // The control point lies nine tenths of the way from the middle of the chord to the
            // centre. For top to right with off = -17, the ends (33, 0) and (100, 67) have their
            // middle at (66.5, 33.5), which gives c = (51.65, 48.35).
            const Pt c{(pa.x + pb.x) / 2 + (50 - (pa.x + pb.x) / 2) * 0.9,
                       (pa.y + pb.y) / 2 + (50 - (pa.y + pb.y) / 2) * 0.9};
            d += "M" + num(pa.x) + " " + num(pa.y) + " Q" + num(c.x) + " " + num(c.y) + " " + num(pb.x) +
                 " " + num(pb.y) + " ";
        }
    };
    // Straight through where two opposite sides are open, a bend where only
    // two neighbouring sides are; a T bends its stem into the through road.
    const bool straightNS = open[0] && open[2], straightEW = open[1] && open[3];
    if (straightNS) rutPair(0, 2);
    if (straightEW) rutPair(1, 3);
    // Two open sides that are not opposite are neighbours, so exactly one a matches. The wrap to
    // side 0 catches the bend between left and top.
    if (count == 2 && !straightNS && !straightEW)
        for (int a = 0; a < 4; ++a)
            if (open[a] && open[(a + 1) % 4]) rutPair(a, (a + 1) % 4);
    // Only the stem has a closed side opposite it, so one bend joins the through road drawn above.
    // With the top closed, a is 2 and the bend runs from bottom to left. min and max change the
    // order of the ends but not the two ruts.
    if (count == 3)
        for (int a = 0; a < 4; ++a)
            if (!open[(a + 2) % 4] && open[a]) rutPair(std::min(a, (a + 1) % 4), std::max(a, (a + 1) % 4));
    // A dead end: two straight ruts run 35 units inward, 70% of the way to the centre. With four
    // open sides the two through roads above are all that is drawn.
    if (count == 1)
        for (int a = 0; a < 4; ++a)
            if (open[a])
                for (double off : {-17.0, 17.0}) {
                    const Pt pa{mid[a].x + along[a].x * off, mid[a].y + along[a].y * off};
                    const Pt pe{pa.x + (50 - mid[a].x) * 0.7, pa.y + (50 - mid[a].y) * 0.7};
                    d += "M" + num(pa.x) + " " + num(pa.y) + " L" + num(pe.x) + " " + num(pe.y) + " ";
                }
    if (d.empty()) return {};
    return "<path d=\"" + d + "\" stroke=\"#7a5e3a\" stroke-width=\"5\" fill=\"none\" opacity=\".75\"/>" +
           "<path d=\"" + d + "\" stroke=\"#5e4628\" stroke-width=\"1.6\" fill=\"none\" opacity=\".8\"/>";
}

}  // namespace

// Ends in a default, so a new FillStyle counts as not terrain until it is listed here.
bool isTerrain(FillStyle f) {
    switch (f) {
        case FillStyle::Dirt:
        case FillStyle::DarkDirt:
        case FillStyle::Path:
        case FillStyle::CartTrail:
        case FillStyle::DarkParchment:
        case FillStyle::Water:
        case FillStyle::Forest:
        case FillStyle::AutumnForest:
        case FillStyle::Ice:
        case FillStyle::Lava:
        case FillStyle::Chasm:
        case FillStyle::Grass:
            return true;
        default:
            return false;
    }
}

// Each colour repeats the base that drawFill lays for the same style, so a change has to be made
// in both places. The styles listed are exactly those isTerrain accepts; "none" is SVG's word for
// no paint.
std::string terrainBase(FillStyle f) {
    switch (f) {
        case FillStyle::Dirt:
            return "#a4825a";
        case FillStyle::DarkDirt:
            return "#5f4630";
        case FillStyle::Path:
            return "#b89566";
        case FillStyle::CartTrail:
            return "#a68a5e";
        case FillStyle::DarkParchment:
            return "#cdb27c";
        case FillStyle::Water:
            return "#5b97aa";
        case FillStyle::Forest:
            return "#2f5424";
        case FillStyle::AutumnForest:
            return "#6b3e1c";
        case FillStyle::Ice:
            return "#cfe6ec";
        case FillStyle::Lava:
            return "#e8641e";
        case FillStyle::Chasm:
            return "#1a1410";
        case FillStyle::Grass:
            return "#8aa456";
        default:
            return "none";
    }
}

// Only five terrains have an edge colour. Others, Grass and Dirt among them, take the default
// branch although isTerrain accepts them.
std::string terrainEdge(FillStyle f) {
    switch (f) {
        case FillStyle::Water:
            return "#9ccad6";
        case FillStyle::Chasm:
            return "#7a6e60";
        case FillStyle::Lava:
            return "#3a2620";
        case FillStyle::Ice:
            return "#f4fafb";
        case FillStyle::DarkParchment:
            return "#b89a62";
        default:
            return "";
    }
}

// open is read for CartTrail alone and must then hold four values in the side order ruts uses. The
// switch has no default, so a compiler that checks enum switches can point out a style without a
// branch.
std::string drawFill(FillStyle f, Rng& r, const bool open[4]) {
    switch (f) {
        case FillStyle::None:
            return {};
        case FillStyle::Flagstones:
            return flagstones(r);
        case FillStyle::Planks:
            return planks(r, 0xa87a48, "#4a2f18", 5);
        case FillStyle::DeckPlanks:
            return planks(r, 0x8e6335, "#1e140c", 6);
        case FillStyle::CounterTop:
            return planks(r, 0x6e4624, "#2a1a0c", 4);
        case FillStyle::Cobbles:
            return cobbles(r);
        case FillStyle::Grass:
            return grass(r);
        case FillStyle::Carpet:
            return carpet(r);
        case FillStyle::Garden:
            return garden(r);
        case FillStyle::Grate:
            return grate();
        case FillStyle::Dirt:
            return base("#a4825a") + specks(r, 4, {"#ad8b62", "#9a784f"}, 9, 15, 16, false) +
                   specks(r, 9, {"#8a7a66", "#b0a08a", "#7a6a56"}, 1.2, 2.6, 6, true);
        case FillStyle::DarkDirt:
            return base("#5f4630") + specks(r, 4, {"#684d35", "#57402c"}, 9, 15, 16, false) +
                   specks(r, 10, {"#4a3624", "#7a6450"}, 1, 2.2, 6, false);
        case FillStyle::Path:
            return base("#b89566") + specks(r, 4, {"#c09e70", "#ae8b5c"}, 8, 14, 16, false) +
                   specks(r, 7, {"#8a7a66", "#c8b89a"}, 1, 2.2, 6, true);
        case FillStyle::CartTrail:
            // The ruts go last so that they lie over the pebbles.
            return base("#a68a5e") + specks(r, 6, {"#8a7a66", "#c0ac8a"}, 1, 2, 6, true) + ruts(open);
        case FillStyle::DarkParchment:
            return base("#cdb27c") + specks(r, 5, {"#c6aa72", "#d4ba86"}, 10, 18, 18, false);
        case FillStyle::Water:
            return water(r);
        case FillStyle::Forest:
            return forest(r, false);
        case FillStyle::AutumnForest:
            return forest(r, true);
        case FillStyle::Ice:
            return ice(r);
        case FillStyle::Lava:
            return lava(r);
        case FillStyle::Chasm:
            return chasm(r);
    }
    return {};
}

}  // namespace vellane::catalogue
