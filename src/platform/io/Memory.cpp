#include "platform/io/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vellane::io {

void giveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace vellane::io
