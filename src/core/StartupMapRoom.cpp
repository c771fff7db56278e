#include "core/Startup.h"

namespace vellane {

void Startup::buildMapRoom() {}

}  // namespace vellane
