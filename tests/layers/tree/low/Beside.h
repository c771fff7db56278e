/*
 * An empty type that Low.h includes from its own directory.
 */
#pragma once

struct Beside {};
