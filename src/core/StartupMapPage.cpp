#include "core/Startup.h"

namespace vellane {

void Startup::buildMapPage() {}

}  // namespace vellane
