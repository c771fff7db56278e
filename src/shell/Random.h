#pragma once

#include "FWS/Random.h"

#include <QString>
#include <vector>

namespace vellane::shell {

// One entry of a list of alternative texts, uniformly at random.
inline const QString& pickOne(fws::RandomSource& random, const std::vector<QString>& list) {
    return list.at(static_cast<std::size_t>(fws::pickIndex(random, static_cast<int>(list.size()))));
}

}  // namespace vellane::shell
