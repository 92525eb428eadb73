// Shared reader state and the defaults of later modules' entry points.
#include "common.h"

namespace vonk {

static ReaderState the_reader;
ReaderState& reader_state() {
    return the_reader;
}
UpperHooks upper;

void setngtodo(const char* pattern) {
    if (upper.setngtodo) {
        upper.setngtodo(pattern);
        return;
    }
    if (reader_state().ngtodo.size() < 512) reader_state().ngtodo.emplace_back(pattern);
}

} // namespace vonk
