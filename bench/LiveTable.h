#pragma once

// A player's game as the player meets it: the whole application at
// 1920 × 1080 on a game of the real service under realistic fog, the map
// dragged about while the host moves foes live; every frame timed on the
// real clock, the stage's events and its painting of the whole window.

#include "Bench.h"

namespace bench::live {

// The step's name for the child process that plays the table.
inline constexpr const char* kTableStep = "table";

// In the child: the table played and its figures printed; 0 when measured.
int playTable();

// In the parent: the child run and its figures reported; 0 when measured.
int tableFrames(const bench::Report& report);

}  // namespace bench::live
