/*
 * Reaches from high down into low; the type is empty.
 */
#pragma once

#include "low/Low.h"

struct High {};
