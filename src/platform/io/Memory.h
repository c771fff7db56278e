#pragma once

namespace vellane::io {

// Hands the memory that the allocator holds free back to the system. The
// allocator keeps what was freed for later use, so a page or an answer of
// many megabytes left a process as large as at its peak, until it ended.
void giveBackFreedMemory();

}  // namespace vellane::io
