#include "core/Startup.h"

namespace vellane {

void Startup::buildTokenPages() {}

}  // namespace vellane
