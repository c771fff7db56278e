#include "platform/io/Memory.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator stands in for the C library's; this is
// its own way of handing back what is free, its quarantine of freed blocks too.
extern "C" void __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vellane::io {

void giveBackFreedMemory() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace vellane::io
