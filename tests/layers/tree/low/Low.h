#pragma once

// Beside the file, an installed header and a generated one: all allowed.
#include "Beside.h"
#include "generated/Missing.h"

#include <vector>

struct Low {};
