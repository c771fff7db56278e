/*
 * Builds rims and posts as strings of SVG elements, with the look of each style chosen by switches
 * over RimStyle. drawRim works in a local frame in which the segment is the x axis and positive y
 * is the inside; band and opening fill that frame, and one translate-and-rotate group then puts it
 * in place. Nothing is stored between calls: variation comes from the caller's Rng, which is
 * handed down through the helpers and advanced as they draw. drawRim stops its band short of both
 * ends and leaves the end posts to separate drawPost calls, while geometry supplies the sizes that
 * keep the two in step. Later elements paint over earlier ones, so the order of concatenation is
 * the stacking order.
 */
#include "Rims.h"

#include <array>
#include <cmath>
#include <vector>

namespace vellane::catalogue {
namespace {

struct Palette {
    // Needs at least four entries, because bricks and band pick with a fixed 4; stoneCourse goes
    // by the real size, which must not be zero.
    std::vector<std::uint32_t> tones;
    // Painted as a bed beneath the stones or bricks, so it shows wherever they leave a joint.
    std::uint32_t mortar;
};

// One course of stones between x0 and x1, from y0 to y1 (local frame).
std::string stoneCourse(Rng& r, double x0, double x1, double y0, double y1, double minLen, double maxLen,
                        const Palette& p, double jitter, double stroke) {
    // Fills the course from left to right with stones of random length. It paints no mortar
    // itself, so the caller has to lay the bed first.
    std::string out;
    double x = x0;
    while (x1 - x > 4) {
        double len = r.uniform(minLen, maxLen);
        // Stretches a stone to the end when the rest would be too short for another. With minLen
        // 13 the limit is 7.8: if 25 is left and len is 18, the remaining 7 is absorbed and the
        // stone becomes 25 long. It also trims a len that overshoots x1. As 0.6 of each minLen
        // used here is more than 4, a course that starts at all runs right up to x1.
        if (x1 - x - len < minLen * 0.6) len = x1 - x;
        const double e = std::min(x + len, x1);
        const auto tone = p.tones[r.pick(static_cast<int>(p.tones.size()))];
        // Pulling each stone in by 1 at both ends leaves a joint about 2 wide between neighbours,
        // before jitter roughens the edges.
        auto pts = roughRect(r, x + 1, y0 + r.uniform(0, 1), e - 1, y1 - r.uniform(0, 1), jitter);
        out += "<path d=\"" + polyPath(pts) + "\" fill=\"" + shade(tone, r.uniform(-0.06, 0.06)) +
               "\" stroke=\"" + kInk + "\" stroke-width=\"" + num(stroke) + "\" stroke-linejoin=\"round\"/>";
        // A highlight along the stone's upper face.
        out += "<path d=\"M" + num(x + 3) + " " + num(y0 + 2.5) + " H" + num(e - 4) + "\" stroke=\"" +
               shade(tone, 0.25) + "\" stroke-width=\"1.2\" stroke-linecap=\"round\" opacity=\".7\"/>";
        x = e;
    }
    return out;
}

// The fill goes into the attribute as it stands, so a colour, "none" or a url() reference all
// work. A stroke of 0 leaves the outline attributes out altogether.
std::string rect(double x, double y, double w, double h, const std::string& fill, double stroke = 2.4,
                 double rx = 1.5) {
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
           "\" rx=\"" + num(rx) + "\" fill=\"" + fill + "\"" +
           (stroke > 0 ? std::string(" stroke=\"") + kInk + "\" stroke-width=\"" + num(stroke) + "\"" : "") +
           "/>";
}

std::string circle(Pt c, double rad, const std::string& fill, double stroke = 2.4) {
    return "<circle cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" r=\"" + num(rad) + "\" fill=\"" + fill +
           "\"" +
           (stroke > 0 ? std::string(" stroke=\"") + kInk + "\" stroke-width=\"" + num(stroke) + "\"" : "") +
           "/>";
}

const Palette kGrey{{0x8c8880, 0x7f7b73, 0x99958c, 0x86827a}, 0x3e3a34};
const Palette kHeavy{{0x6f6b64, 0x65615a, 0x7a766e, 0x5f5b55}, 0x2e2b27};
const Palette kRough{{0x7d7064, 0x73675c, 0x877a6d, 0x6c6157}, 0x33291f};
const Palette kRed{{0x9a4e36, 0x8a4430, 0xa85a3e, 0x93513a}, 0xcdbb98};
const Palette kGreyBrick{{0x7c7a75, 0x6e6c67, 0x878580, 0x75736d}, 0xb8b2a4};
const Palette kCave{{0x7a7064, 0x6a6156, 0x857a6c, 0x71685c}, 0x2b241d};

// The values in geometry() are given in this order, half first. The two are independent: a Pillar
// has a thin band and wide posts, a Cave a band wider than its posts.
struct Geometry {
    double half;  // the band reaches this far either side of the line
    double post;  // half the size of a post
};

Geometry geometry(RimStyle s) {
    // Has no default label, so a compiler that checks switches over enums can point out a style
    // added without its sizes. Such a style would get the 5 and 5 below.
    switch (s) {
        case RimStyle::Line:
            return {1.3, 1.3};
        case RimStyle::Stone:
            return {10, 12};
        case RimStyle::Heavy:
            return {14, 15};
        case RimStyle::Rough:
            return {13, 14};
        case RimStyle::Brick:
            return {8, 10};
        case RimStyle::RedBrick:
        case RimStyle::GreyBrick:
            return {11, 12};
        case RimStyle::Plaster:
            return {6, 8};
        case RimStyle::Parapet:
            return {11, 12};
        case RimStyle::Pillar:
            return {4.5, 12};
        case RimStyle::Wood:
            return {9, 11};
        case RimStyle::Gunwale:
            return {6, 7};
        case RimStyle::Cave:
            return {16, 13};
        case RimStyle::Glass:
            return {4, 6};
        case RimStyle::Faerie:
            return {10, 7};
        case RimStyle::Carpet:
            return {5, 5};
        case RimStyle::Counter:
            return {6, 6};
        case RimStyle::PlankBorder:
            return {5, 5};
        case RimStyle::GrateFrame:
            return {5, 5};
    }
    return {5, 5};
}

std::string bricks(Rng& r, double x0, double x1, double half, const Palette& p) {
    // The whole band is painted as mortar first, with the outline on this rectangle; the bricks on
    // top then leave 0.8 of it bare on each side.
    std::string out = rect(x0, -half, x1 - x0, 2 * half, hex(p.mortar), 2.4, 1);
    // Two courses share the full width, so each is as high as half. For a half of 8 they start at
    // -8 and 0, and each brick is 6.4 high.
    const double course = 2 * half / 2;
    for (int c = 0; c < 2; ++c) {
        const double y0 = -half + c * course;
        // The second course is shifted by 7, half of a 14-long brick, so that its joints fall in
        // the middle of the bricks in the first.
        double x = x0 + (c ? 7 : 0);
        // Fills the 7 units the shift leaves free. The piece ends at 6.2, which with the next
        // brick's 0.8 makes the same 1.6 joint as elsewhere.
        if (c) out += rect(x0 + 0.8, y0 + 0.8, 6.2 - 0.8, course - 1.6, shade(p.tones[0], -0.05), 0.9, 0.6);
        while (x < x1 - 1) {
            const double e = std::min(x + 14, x1);
            const auto tone = p.tones[r.pick(4)];
            out += rect(x + 0.8, y0 + 0.8, e - x - 1.6, course - 1.6, shade(tone, r.uniform(-0.07, 0.07)),
                        0.9, 0.6);
            x = e;
        }
    }
    return out;
}

std::string woodBoard(Rng& r, double x0, double x1, double y0, double y1, std::uint32_t tone) {
    std::string out = rect(x0, y0, x1 - x0, y1 - y0, shade(tone, r.uniform(-0.06, 0.06)), 2.4, 1.2);
    const int lines = 2;
    for (int i = 0; i < lines; ++i) {
        // Two grain lines sit at a third and two thirds of the board's height, each moved by up to
        // 1. On a board from -9 to 9 that puts them near -3 and 3.
        const double y = y0 + (y1 - y0) * (i + 1) / (lines + 1) + r.uniform(-1, 1);
        const double a = x0 + r.uniform(2, 10), b = x1 - r.uniform(2, 10);
        out += "<path d=\"M" + num(a) + " " + num(y) + " Q" + num((a + b) / 2) + " " +
               num(y + r.uniform(-1.5, 1.5)) + " " + num(b) + " " + num(y) + "\" stroke=\"" +
               shade(tone, -0.35) + "\" stroke-width=\".9\" fill=\"none\" stroke-linecap=\"round\"/>";
    }
    return out;
}

std::string toadstool(Rng& r, Pt c, double rad) {
    static const std::array<std::uint32_t, 3> caps{0xb8303a, 0xc4563a, 0x9a4ab0};
    const auto cap = caps[r.pick(3)];
    std::string out = circle(c, rad, hex(cap), 1.4);
    for (int i = 0; i < 3; ++i) {
        // Spots stay inside the cap: a centre lies at most 0.6 of the radius out and a spot is
        // 0.18 of it in size, so the furthest reach is 0.78.
        const double a = r.uniform(0, 6.283), d = rad * r.uniform(0.2, 0.6);
        out += circle({c.x + d * std::cos(a), c.y + d * std::sin(a)}, rad * 0.18, "#f6ead0", 0);
    }
    return out;
}

std::string flower(Rng& r, Pt c) {
    static const std::array<const char*, 3> petals{"#f6ead0", "#e8c860", "#d890c0"};
    const char* petal = petals[r.pick(3)];
    std::string out;
    for (int i = 0; i < 5; ++i) {
        // 1.2566 is a fifth of a full turn in radians. Petal centres end up about 2.6 apart with a
        // petal diameter of 3, so the ring closes, and the centre is painted last over the inner
        // ends.
        const double a = i * 1.2566;
        out += circle({c.x + 2.2 * std::cos(a), c.y + 2.2 * std::sin(a)}, 1.5, petal, 0);
    }
    return out + circle(c, 1.1, "#c08a20", 0);
}

// The door's threshold and leaf, or the window's sill and pane, centred on x.
std::string opening(Opening o, double x, double half, std::uint32_t jamb) {
    std::string out;
    // Thin rims still need a visible opening: Line has a half of 1.3, which is raised to 4 here.
    const double h = std::max(half, 4.0);
    if (o == Opening::Door) {
        out += rect(x - 21, -h, 42, 2 * h, "#a9a293", 2.4, 1);
        // The jambs span 18 to 24 on either side of x, while drawRim cuts the band at 22. They
        // therefore hide both the cut ends and the edges of the threshold, which is 21 each way.
        out += rect(x - 24, -h - 1, 6, 2 * h + 2, hex(jamb), 2.4, 1);
        out += rect(x + 18, -h - 1, 6, 2 * h + 2, hex(jamb), 2.4, 1);
        // A plank door filling most of the wall's depth, with iron straps.
        const double t = std::max(std::min(h - 2, 8.0), 3.5);
        out += rect(x - 18, -t, 36, 2 * t, "#9a6a34", 2.4, 1);
        // Three lines, 9 apart, divide the 36-wide leaf into four planks.
        for (int i = 1; i < 4; ++i)
            out += "<path d=\"M" + num(x - 18 + 9 * i) + " " + num(-t + 1) + " V" + num(t - 1) +
                   "\" stroke=\"#5a3a1c\" stroke-width=\"1.1\"/>";
        // Straps are left off thin leaves. Plaster's half of 6 gives a t of 4 and no straps;
        // Brick's 8 gives 6 and gets them.
        if (t > 5)
            out += "<path d=\"M" + num(x - 17) + " " + num(-t * 0.5) + " H" + num(x + 17) + " M" +
                   num(x - 17) + " " + num(t * 0.5) + " H" + num(x + 17) +
                   "\" stroke=\"#3f464c\" stroke-width=\"1.8\"/>";
        // The brass fill is a reference by id, so the SVG document that receives this string has
        // to define it.
        out += circle({x + 12, 0}, 2.2, "url(#brass)", 1);
    } else if (o == Opening::Window) {
        out += rect(x - 18, -h * 0.7, 36, 1.4 * h, shade(jamb, 0.2), 2.4, 1);
        out += rect(x - 16, -2.2, 32, 4.4, "#a8d8e8", 1.6, 0.5);
        out += "<path d=\"M" + num(x) + " -2.2 V2.2 M" + num(x - 8) + " -2.2 V2.2 M" + num(x + 8) +
               " -2.2 V2.2\" stroke=\"" + kInk + "\" stroke-width=\"1\"/>";
        // Window jambs end exactly at 22, flush with the cut in the band, and cover the outer 1 of
        // the sill on each side.
        out += rect(x - 22, -h, 5, 2 * h, hex(jamb), 2.4, 1);
        out += rect(x + 17, -h, 5, 2 * h, hex(jamb), 2.4, 1);
    }
    return out;
}

std::uint32_t jambTone(RimStyle s) {
    // The stone and brick tones repeat the second entry of the matching palette as a literal, so a
    // change of palette has to be made here as well. drawPost holds further copies.
    switch (s) {
        case RimStyle::Heavy:
            return 0x65615a;
        case RimStyle::Rough:
            return 0x73675c;
        case RimStyle::Brick:
        case RimStyle::RedBrick:
            return 0x8a4430;
        case RimStyle::Wood:
        case RimStyle::Gunwale:
            return 0x5e3d1f;
        case RimStyle::Plaster:
            return 0x8a7e68;
        default:
            return 0x7f7b73;
    }
}

// The band itself between x0 and x1 of the local frame.
std::string band(RimStyle s, Rng& r, double x0, double x1) {
    const Geometry g = geometry(s);
    const double h = g.half;
    std::string out;
    switch (s) {
        case RimStyle::Line:
            // A faint shadow, on the inner side alone; this makes the direction of the segment
            // matter even for a plain line.
            out += "<rect x=\"" + num(x0) + "\" y=\"0\" width=\"" + num(x1 - x0) +
                   "\" height=\"7\" fill=\"#2b1d12\" opacity=\".12\"/>";
            out += "<path d=\"M" + num(x0) + " 0 H" + num(x1) + "\" stroke=\"" + kInk +
                   "\" stroke-width=\"2.6\"/>";
            break;
        case RimStyle::Stone:
            // The bed has no outline, since the stones laid over it bring their own.
            out += rect(x0, -h, x1 - x0, 2 * h, hex(kGrey.mortar), 0, 0);
            out += stoneCourse(r, x0, x1, -h, h, 13, 22, kGrey, 1.1, 2.2);
            break;
        case RimStyle::Heavy:
            out += rect(x0, -h, x1 - x0, 2 * h, hex(kHeavy.mortar), 0, 0);
            out += stoneCourse(r, x0, x1, -h, h, 20, 32, kHeavy, 1.0, 2.4);
            break;
        case RimStyle::Rough:
            out += rect(x0, -h, x1 - x0, 2 * h, hex(kRough.mortar), 0, 0);
            // The two courses overlap by 1 around the centre line so that no wide seam opens
            // there. Their differing length ranges and separate draws keep the joints from forming
            // a regular pattern.
            out += stoneCourse(r, x0, x1, -h, 0.5, 12, 22, kRough, 2.0, 2.0);
            out += stoneCourse(r, x0, x1, -0.5, h, 14, 24, kRough, 2.0, 2.0);
            break;
        case RimStyle::Brick:
            out += bricks(r, x0, x1, h, kRed);
            break;
        case RimStyle::RedBrick:
            out += bricks(r, x0, x1, h, kRed);
            break;
        case RimStyle::GreyBrick:
            out += bricks(r, x0, x1, h, kGreyBrick);
            break;
        case RimStyle::Plaster: {
            out += rect(x0, -h, x1 - x0, 2 * h, "#bfb196", 2.4, 1);
            // The crack keeps 10 away from both ends, so the range is in order only if the stretch
            // is at least 20 long. Beside an opening on a 100-long segment it runs from 6.4 to 28,
            // which is 21.6.
            const double cx = r.uniform(x0 + 10, x1 - 10);
            out += "<path d=\"M" + num(cx) + " " + num(-h + 1) + " l2 3 -1.5 3\" stroke=\"" + kFaint +
                   "\" stroke-width=\".9\" fill=\"none\"/>";
            break;
        }
        case RimStyle::Parapet: {
            out += rect(x0, -h, x1 - x0, 2 * h, "#5a564f", 0, 0);
            // The walkway takes the inner half and the merlons the outer one. Merlons are painted
            // later and are 1 deeper than their half, which hides the edge between them.
            out += rect(x0, 0, x1 - x0, h, "#9a958b", 2.2, 0.5);
            double x = x0;
            bool merlon = true;
            while (x < x1 - 2) {
                // Merlons of 14 alternate with gaps of 8. From 9.6 to 90.4 they start at 9.6,
                // 31.6, 53.6 and 75.6; the last ends at 89.6 and the loop stops, as less than 2 is
                // left.
                const double e = std::min(x + (merlon ? 14 : 8), x1);
                if (merlon)
                    out += rect(x + 0.5, -h, e - x - 1, h + 1, shade(kGrey.tones[r.pick(4)], -0.05), 2.2, 1);
                merlon = !merlon;
                x = e;
            }
            break;
        }
        case RimStyle::Pillar:
            out += rect(x0, -h, x1 - x0, 2 * h, "#a09a8e", 2.2, 1);
            out += "<path d=\"M" + num(x0) + " 0 H" + num(x1) + "\" stroke=\"#7a746a\" stroke-width=\"1\"/>";
            break;
        case RimStyle::Wood: {
            double x = x0;
            while (x < x1 - 2) {
                // Boards are 30 to 50 long and the last is cut at x1; a remainder of 2 or less is
                // not given a board of its own.
                const double e = std::min(x + r.uniform(30, 50), x1);
                out += woodBoard(r, x, e, -h, h, 0x7a5230);
                x = e;
            }
            break;
        }
        case RimStyle::Gunwale:
            out += rect(x0, -h, x1 - x0, 2 * h, "#5e3d1f", 2.4, 1.5);
            out += "<path d=\"M" + num(x0 + 1) + " " + num(-h + 2.5) + " H" + num(x1 - 1) +
                   "\" stroke=\"#8a6036\" stroke-width=\"2\"/>";
            break;
        case RimStyle::Cave: {
            // Boulders are spread evenly by count: a stretch of 80 gives 10, spaced 8 apart. With
            // radii from 6.5 they overlap along the line into a closed mass. A stretch shorter
            // than 7.5 gives n = 0, so both loops are skipped and the division by n is never
            // reached.
            const int n = static_cast<int>((x1 - x0) / 7.5);
            for (int i = 0; i < n; ++i) {
                const double x = x0 + (i + 0.5) * (x1 - x0) / n + r.uniform(-2, 2);
                const double y = r.uniform(-h * 0.55, h * 0.55);
                const double rad = r.uniform(6.5, 10);
                const auto tone = kCave.tones[r.pick(4)];
                out += "<path d=\"" + polyPath(blob(r, x, y, rad, 0.22, 6)) + "\" fill=\"" +
                       shade(tone, r.uniform(-.08, .08)) + "\" stroke=\"" + kInk + "\" stroke-width=\"2\"/>";
            }
            // A separate pass, so that the pebbles lie on top of all the boulders instead of being
            // buried by later ones.
            for (int i = 0; i < n; ++i) {
                const double x = r.uniform(x0 + 4, x1 - 4), y = r.uniform(-h * 0.8, h * 0.8);
                out += circle({x, y}, r.uniform(1.5, 3), hex(kCave.tones[r.pick(4)]), 1.2);
            }
            break;
        }
        case RimStyle::Glass:
            out += rect(x0, -h, x1 - x0, 2 * h, "#a8d8e8", 2, 0.8);
            out += "<path d=\"M" + num(x0) + " 0 H" + num(x1) +
                   "\" stroke=\"#f6ead0\" stroke-width=\"1.2\" opacity=\".7\"/>";
            for (double x = x0 + 12; x < x1 - 6; x += 12)
                out += "<path d=\"M" + num(x) + " " + num(-h) + " V" + num(h) +
                       "\" stroke=\"#3f464c\" stroke-width=\"1.4\"/>";
            break;
        case RimStyle::Faerie: {
            // There is no continuous band here, just plants at uneven steps. The step is drawn
            // anew each round, so the number of toadstools varies for the same length.
            for (double x = x0 + 8; x < x1 - 6; x += r.uniform(11, 16)) {
                out += toadstool(r, {x + r.uniform(-2, 2), r.uniform(-h * 0.5, h * 0.5)}, r.uniform(4.5, 7));
                if (r.chance(0.6)) out += flower(r, {x + r.uniform(4, 7), r.uniform(-h, h)});
            }
            break;
        }
        case RimStyle::Carpet:
            out += rect(x0, -1.5, x1 - x0, 7, "#c8a048", 0, 0);
            out += "<path d=\"M" + num(x0) + " -1.5 H" + num(x1) + " M" + num(x0) + " 5.5 H" + num(x1) +
                   "\" stroke=\"" + kInk + "\" stroke-width=\"1.4\"/>";
            // Lozenges 5 wide and 4 high, one every 10, centred on y = 2, which is the middle of a
            // strip reaching from -1.5 to 5.5.
            for (double x = x0 + 5; x < x1 - 2; x += 10)
                out += "<path d=\"M" + num(x) + " 2 l2.5 -2 2.5 2 -2.5 2 z\" fill=\"#8c2a1e\"/>";
            break;
        case RimStyle::Counter:
            out += rect(x0, -2, x1 - x0, 8, "#3e2612", 2.4, 1);
            out +=
                "<path d=\"M" + num(x0) + " 4 H" + num(x1) + "\" stroke=\"#7a5230\" stroke-width=\"1.2\"/>";
            break;
        case RimStyle::PlankBorder:
            out += woodBoard(r, x0, x1, -2, 6, 0x8a6036);
            break;
        case RimStyle::GrateFrame:
            out += rect(x0, -2, x1 - x0, 8, "#6a4a2c", 2.4, 1);
            break;
    }
    return out;
}

}  // namespace

double rimHalfWidth(RimStyle style) {
    // Takes the larger of the two because either can win: Pillar gives 12 from its post against
    // 4.5, Cave gives 16 from its band against 13.
    const Geometry g = geometry(style);
    return std::max(g.half, g.post);
}

std::string drawRim(RimStyle style, const Segment& s, Rng& r) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double len = std::hypot(dx, dy);
    // SVG's y axis points down, so a positive angle turns clockwise and local positive y falls to
    // the right of the way from a to b. A segment from (100,0) to (100,100) gives 90 degrees, and
    // its inside faces towards smaller x.
    const double deg = std::atan2(dy, dx) * 180 / 3.14159265358979;
    const Geometry g = geometry(style);
    std::string body;
    // Tucks the band's ends under the posts: a Stone post of 12 gives an inset of 9.6, an overlap
    // of 2.4. A post therefore has to be painted after the rim to cover the end. Line runs the
    // full length instead, as its posts are no wider than its stroke.
    const double inset = style == RimStyle::Line ? 0 : g.post * 0.8;
    if (s.opening == Opening::None) {
        body = band(style, r, inset, len - inset);
    } else {
        const double mid = len / 2;
        // The opening is always centred and takes 22 on each side of the middle, whatever the
        // length. It comes last so that its jambs cover the cut ends.
        body = band(style, r, inset, mid - 22) + band(style, r, mid + 22, len - inset) +
               opening(s.opening, mid, g.half, jambTone(style));
    }
    // Long colonnades get an extra post halfway, unless an opening already occupies that spot. The
    // position is in local coordinates because the post goes inside the rotated group.
    if (style == RimStyle::Pillar && s.opening == Opening::None && len > 90)
        body += drawPost(style, {len / 2, 0});
    return "<g transform=\"translate(" + num(s.a.x) + " " + num(s.a.y) + ") rotate(" + num(deg) + ")\">" +
           body + "</g>";
}

std::string drawPost(RimStyle style, Pt at) {
    // Takes no Rng, so two rims that share a corner produce the same post and can be painted over
    // each other without a visible difference.
    const Geometry g = geometry(style);
    const double p = g.post;
    auto square = [&](const char* fill, const char* top) {
        return rect(at.x - p, at.y - p, 2 * p, 2 * p, fill, 2.4, 2.5) +
               rect(at.x - p * 0.55, at.y - p * 0.55, p * 1.1, p * 1.1, top, 0, 1.5);
    };
    auto octagon = [&](const char* fill) {
        std::vector<Pt> pts;
        for (int i = 0; i < 8; ++i) {
            // Starts an eighth of pi off the axis and steps by a quarter of pi, which turns flat
            // sides towards the axes and leaves the shape unchanged by quarter turns. Corners lie
            // at p, the flats at about 0.92 of it: 12 for a Cave post of 13.
            const double a = 0.3927 + i * 0.7854;
            pts.push_back({at.x + p * std::cos(a), at.y + p * std::sin(a)});
        }
        return "<path d=\"" + polyPath(pts) + "\" fill=\"" + fill + "\" stroke=\"" + kInk +
               "\" stroke-width=\"2.4\" stroke-linejoin=\"round\"/>";
    };
    switch (style) {
        case RimStyle::Line:
            // A square of 2.6, the thickness of the line itself, so it fills the notch where two
            // lines meet at a corner.
            return rect(at.x - p, at.y - p, 2 * p, 2 * p, kInk, 0, 0);
        case RimStyle::Stone:
            return square("#7d7a73", "#8e8a82");
        case RimStyle::Heavy:
            return square("#5f5b55", "#6f6b64");
        case RimStyle::Rough:
            return octagon("#6c6157") + circle(at, p * 0.45, "#7d7064", 0);
        case RimStyle::Brick:
        case RimStyle::RedBrick:
            return square("#8a4430", "#9a4e36");
        case RimStyle::GreyBrick:
            return square("#6e6c67", "#7c7a75");
        case RimStyle::Plaster:
            return square("#8a7e68", "#9a8e76");
        case RimStyle::Parapet:
            return square("#77726a", "#8c877e");
        case RimStyle::Pillar:
            return circle(at, p, "#b0aa9e") + circle(at, p * 0.62, "none", 1.2) +
                   circle(at, p * 0.25, "#8c867c", 0);
        case RimStyle::Wood:
            return circle(at, p, "#8a6036") + circle(at, p * 0.62, "none", 1) +
                   circle(at, p * 0.28, "none", 1);
        case RimStyle::Gunwale:
            return circle(at, p, "#5e3d1f") + circle(at, 2.2, "url(#brass)", 1);
        case RimStyle::Cave:
            return octagon("#71685c") + circle(at, p * 0.4, "#857a6c", 0);
        case RimStyle::Glass:
            return square("#3f464c", "#5a6268");
        case RimStyle::Faerie: {
            std::string out = circle(at, p, "#b8303a", 1.4);
            for (int i = 0; i < 4; ++i) {
                // The spots start at 45 degrees and are 90 apart, so this post too looks the same
                // after a quarter turn.
                const double a = 0.7854 + i * 1.5708;
                out +=
                    circle({at.x + p * 0.5 * std::cos(a), at.y + p * 0.5 * std::sin(a)}, 1.1, "#f6ead0", 0);
            }
            return out + circle(at, 1.3, "#f6ead0", 0);
        }
        case RimStyle::Carpet:
            return rect(at.x - p, at.y - p, 2 * p, 2 * p, "#c8a048", 1.4, 0.5);
        case RimStyle::Counter:
            return rect(at.x - p, at.y - p, 2 * p, 2 * p, "#3e2612", 2.4, 1);
        case RimStyle::PlankBorder:
            return rect(at.x - p, at.y - p, 2 * p, 2 * p, "#6a4a2c", 2.4, 1);
        case RimStyle::GrateFrame:
            return rect(at.x - p, at.y - p, 2 * p, 2 * p, "#5a3d22", 2.4, 1);
    }
    return {};
}

}  // namespace vellane::catalogue
