// Number conversion for install's owner and group texts.
#include "xstrtol.h"

#include <cerrno>
#include <cstdlib>

namespace install {

strtol_error xstrtol(const char* text, int base, long* value, const char** end) {
    char* stop = nullptr;
    errno = 0;
    long converted = std::strtol(text, &stop, base);
    if (end) *end = stop;
    if (stop == text) return LONGINT_INVALID;
    if (errno == ERANGE) return LONGINT_OVERFLOW;
    *value = converted;
    return LONGINT_OK;
}

} // namespace install
