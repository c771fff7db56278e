// Writes the application's three sounds as WAV files into the folder given
// on the command line. They are synthesised, so the repository holds no
// recording: gears turning, runes waking and a page turning.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 2 * std::numbers::pi;

using Samples = std::vector<double>;

// A fixed noise source, so that every build writes the same bytes.
class Noise {
public:
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2 - 1;
    }

private:
    std::uint64_t state_ = 0x5eed5eedULL;
};

Samples silence(double seconds) {
    return Samples(static_cast<std::size_t>(seconds * kRate), 0.0);
}

// Adds a decaying sine starting at `at` seconds.
void ring(Samples& out, double at, double hz, double amplitude, double decay, double attack = 0.002) {
    const auto start = static_cast<std::size_t>(at * kRate);
    const auto length = static_cast<std::size_t>(decay * 7 * kRate);
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double envelope = std::min(1.0, t / attack) * std::exp(-t / decay);
        out[start + i] += amplitude * envelope * std::sin(kTau * hz * t);
    }
}

void normalise(Samples& out, double peak) {
    double highest = 0;
    for (double s : out) highest = std::max(highest, std::abs(s));
    if (highest > 0) {
        for (double& s : out) s *= peak / highest;
    }
    // Short fades at both ends keep the speaker from clicking.
    const std::size_t fade = kRate / 200;
    for (std::size_t i = 0; i < fade && i < out.size(); ++i) {
        const double g = static_cast<double>(i) / fade;
        out[i] *= g;
        out[out.size() - 1 - i] *= g;
    }
}

// A ratchet: clicks of a metal tooth, every fourth one the thud of the
// larger wheel, slowing a little towards the end.
Samples gears() {
    Samples out = silence(1.5);
    Noise noise;
    double at = 0.03;
    for (int tooth = 0; tooth < 14; ++tooth) {
        const auto start = static_cast<std::size_t>(at * kRate);
        for (std::size_t i = 0; i < kRate / 100 && start + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            out[start + i] += 0.6 * noise.next() * std::exp(-t / 0.0015);
        }
        ring(out, at, 2150 + 40 * (tooth % 3), 0.35, 0.012);
        ring(out, at, 3420, 0.18, 0.008);
        if (tooth % 4 == 0) ring(out, at, 170, 0.7, 0.045, 0.004);
        at += 0.085 + 0.004 * tooth;
    }
    normalise(out, 0.8);
    return out;
}

// Bell-like partials of a rising arpeggio with a slow shimmer.
Samples runes() {
    Samples out = silence(1.6);
    const double notes[] = {659.3, 880.0, 987.8, 1318.5, 1760.0};
    double at = 0.0;
    for (double hz : notes) {
        struct Partial {
            double ratio, amplitude, decay;
        };
        for (const Partial& p :
             {Partial{1.0, 0.5, 0.45}, Partial{2.76, 0.22, 0.25}, Partial{5.40, 0.1, 0.12}}) {
            const auto [ratio, amplitude, decay] = p;
            const auto start = static_cast<std::size_t>(at * kRate);
            for (std::size_t i = 0; start + i < out.size(); ++i) {
                const double t = static_cast<double>(i) / kRate;
                const double shimmer = 1 + 0.003 * std::sin(kTau * 5.5 * t);
                const double envelope = std::min(1.0, t / 0.006) * std::exp(-t / decay);
                if (envelope < 1e-4 && t > 0.01) break;
                out[start + i] += amplitude * envelope * std::sin(kTau * hz * ratio * shimmer * t);
            }
        }
        at += 0.075;
    }
    normalise(out, 0.7);
    return out;
}

// Paper: noise through a band-pass that sweeps upwards as the page lifts,
// swells and settles, with a few crinkles on the way.
Samples pageTurn() {
    Samples out = silence(0.6);
    Noise noise;
    double low = 0, band = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double centre = 900 + 3800 * std::min(1.0, t / 0.35);
        const double f = 2 * std::sin(std::numbers::pi * centre / kRate);
        const double q = 0.6;
        const double high = noise.next() - low - q * band;
        band += f * high;
        low += f * band;
        const double swell = t < 0.16 ? std::pow(t / 0.16, 1.5) : std::exp(-(t - 0.16) / 0.12);
        out[i] = band * swell;
    }
    for (double at : {0.07, 0.13, 0.21, 0.26}) {
        const auto start = static_cast<std::size_t>(at * kRate);
        for (std::size_t i = 0; i < kRate / 250 && start + i < out.size(); ++i) {
            out[start + i] += 0.5 * noise.next() * std::exp(-static_cast<double>(i) / kRate / 0.0008);
        }
    }
    normalise(out, 0.75);
    return out;
}

void put16(std::ofstream& file, std::uint16_t v) {
    file.put(char(v & 0xff)).put(char(v >> 8));
}
void put32(std::ofstream& file, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) file.put(char((v >> shift) & 0xff));
}

bool writeWav(const std::string& path, const Samples& samples) {
    std::ofstream file(path, std::ios::binary);
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    file.write("RIFF", 4);
    put32(file, 36 + bytes);
    file.write("WAVEfmt ", 8);
    put32(file, 16);
    put16(file, 1);  // PCM
    put16(file, 1);  // mono
    put32(file, kRate);
    put32(file, kRate * 2);
    put16(file, 2);
    put16(file, 16);
    file.write("data", 4);
    put32(file, bytes);
    for (double s : samples) {
        put16(file, static_cast<std::uint16_t>(
                        static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767))));
    }
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::pair<const char*, Samples> sounds[] = {
        {"Gears_snd", gears()}, {"Runes_snd", runes()}, {"Snd_PageTurn", pageTurn()}};
    for (const auto& [name, samples] : sounds) {
        const std::string path = folder + "/" + name + ".wav";
        if (!writeWav(path, samples)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
