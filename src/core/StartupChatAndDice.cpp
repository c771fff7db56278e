#include "core/Startup.h"

namespace vellane {

void Startup::buildChatAndDice() {}

}  // namespace vellane
