#pragma once

// Failures name a page by its key text, not by its number.

#include "core/pages/PageKey.h"

#include <ostream>

namespace vellane::core {
inline void PrintTo(PageKey key, std::ostream* os) {
    *os << '"' << pageText(key).toStdString() << '"';
}
}  // namespace vellane::core
