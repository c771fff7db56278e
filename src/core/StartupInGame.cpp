#include "core/Startup.h"

namespace vellane {

void Startup::buildInGame() {}

}  // namespace vellane
