#include "FWS/Random.h"

#include <cmath>

namespace vellane::fws {

double SeededRandom::next() {
    // The top 53 bits make every double in [0, 1) that a step of 2^-53 reaches,
    // the same on every standard library.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

int rollDie(RandomSource& random, int sides) {
    return static_cast<int>(std::floor(random.next() * sides)) + 1;
}

bool flipCoin(RandomSource& random) {
    return std::round(random.next()) != 0;
}

int pickIndex(RandomSource& random, int count) {
    return static_cast<int>(std::floor(random.next() * count));
}

}  // namespace vellane::fws
