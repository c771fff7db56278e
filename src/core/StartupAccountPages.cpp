#include "core/Startup.h"

namespace vellane {

void Startup::buildAccountPages() {}

}  // namespace vellane
