#include "core/Startup.h"

namespace vellane {

void Startup::buildTileEditing() {}

}  // namespace vellane
