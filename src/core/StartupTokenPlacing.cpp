#include "core/Startup.h"

namespace vellane {

void Startup::buildTokenPlacing() {}

}  // namespace vellane
