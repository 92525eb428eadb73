// Real back end: no kernel of today has the buffer-flush call.
#include "FlushCall.h"

#include <cerrno>
#include <unistd.h>

namespace tarnwick {

int flushCall(int, long) {
    errno = ENOSYS;
    return -1;
}

void syncAll() {
    ::sync();
}

} // namespace tarnwick
