/*
 * Scales draws from a random source to number ranges and capital letters.
 */
#include "FWS/FwsMath.h"

#include <cmath>

namespace vellane::fws {

RandomSource& fwsMath::source() {
    static SeededRandom shared{std::random_device{}()};
    return shared;
}

double fwsMath::getRand(RandomSource& random, double high, double low) {
    return std::floor(random.next() * (high - low + 1)) + low;
}

QString fwsMath::fwsRandSTR(RandomSource& random, int length) {
    QString letters;
    letters.reserve(length);
    // A draw of 0.5 gives floor(0.5 × 26) + 65 = 78, the letter N.
    for (int i = 0; i < length; ++i) letters += QChar(static_cast<char16_t>(getRand(random, 'Z', 'A')));
    return letters;
}

}  // namespace vellane::fws
