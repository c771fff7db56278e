// Small drawing kit for the generated art: a seeded random source (the same
// drawing every build) and number formatting for SVG.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vellane::catalogue {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * (double(next() >> 11) / double(1ull << 53));
    }
    int pick(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(double p) { return uniform(0, 1) < p; }

private:
    std::uint64_t state_;
};

inline std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::abs(v) < 0.005 ? 0.0 : v);
    std::string s(buf);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

inline std::string hex(std::uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xffffffu);
    return buf;
}

// Lightens (amount > 0) or darkens (amount < 0) a colour by a fraction.
inline std::string shade(std::uint32_t rgb, double amount) {
    auto ch = [&](int shift) {
        double c = (rgb >> shift) & 0xff;
        c = amount >= 0 ? c + (255 - c) * amount : c * (1 + amount);
        return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0, 255.0)));
    };
    return hex((ch(16) << 16) | (ch(8) << 8) | ch(0));
}

struct Pt {
    double x = 0, y = 0;
};

inline std::string polyPath(const std::vector<Pt>& pts, bool close = true) {
    std::string d;
    for (std::size_t i = 0; i < pts.size(); ++i) d += (i ? " L" : "M") + num(pts[i].x) + " " + num(pts[i].y);
    if (close) d += " Z";
    return d;
}

// A rough stone outline: a rectangle with its corners nudged and cut.
inline std::vector<Pt> roughRect(Rng& r, double x0, double y0, double x1, double y1, double jitter) {
    const double c = std::min(x1 - x0, y1 - y0) * 0.18;
    auto j = [&] { return r.uniform(-jitter, jitter); };
    return {{x0 + c + j(), y0 + j()}, {x1 - c + j(), y0 + j()}, {x1 + j(), y0 + c + j()},
            {x1 + j(), y1 - c + j()}, {x1 - c + j(), y1 + j()}, {x0 + c + j(), y1 + j()},
            {x0 + j(), y1 - c + j()}, {x0 + j(), y0 + c + j()}};
}

// A lumpy round outline (rocks, cobbles, tree crowns).
inline std::vector<Pt> blob(Rng& r, double cx, double cy, double rad, double lump, int points = 9) {
    std::vector<Pt> pts;
    const double phase = r.uniform(0, 6.283);
    for (int i = 0; i < points; ++i) {
        const double a = phase + i * 6.2831853 / points;
        const double rr = rad * (1 + r.uniform(-lump, lump));
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return pts;
}

// A closed smooth curve through the points (Catmull-Rom as cubic Béziers).
inline std::string smoothPath(const std::vector<Pt>& p) {
    const std::size_t n = p.size();
    std::string d = "M" + num(p[0].x) + " " + num(p[0].y);
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& p0 = p[(i + n - 1) % n];
        const Pt& p1 = p[i];
        const Pt& p2 = p[(i + 1) % n];
        const Pt& p3 = p[(i + 2) % n];
        d += " C" + num(p1.x + (p2.x - p0.x) / 6) + " " + num(p1.y + (p2.y - p0.y) / 6) + " " +
             num(p2.x - (p3.x - p1.x) / 6) + " " + num(p2.y - (p3.y - p1.y) / 6) + " " + num(p2.x) + " " +
             num(p2.y);
    }
    return d + " Z";
}

// A tree crown seen from above: a ring of leafy lobes, each an arc that
// bulges out between two points of a circle.
inline std::string crownPath(Rng& r, double cx, double cy, double rad, int lobes) {
    std::vector<Pt> pts;
    const double phase = r.uniform(0, 6.283);
    for (int i = 0; i < lobes; ++i) {
        const double a = phase + i * 6.2831853 / lobes;
        const double rr = rad * (1 + r.uniform(-0.07, 0.05));
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    std::string d = "M" + num(pts[0].x) + " " + num(pts[0].y);
    for (int i = 1; i <= lobes; ++i) {
        const Pt& a = pts[static_cast<std::size_t>(i - 1)];
        const Pt& b = pts[static_cast<std::size_t>(i % lobes)];
        const double arc = std::hypot(b.x - a.x, b.y - a.y) * r.uniform(0.55, 0.7);
        d += " A" + num(arc) + " " + num(arc) + " 0 0 1 " + num(b.x) + " " + num(b.y);
    }
    return d + " Z";
}

constexpr const char* kInk = "#2b1d12";
constexpr const char* kFaint = "#7a6444";

}  // namespace vellane::catalogue
