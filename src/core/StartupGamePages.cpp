#include "core/Startup.h"

namespace vellane {

void Startup::buildGamePages() {}

}  // namespace vellane
