// libFuzzer target: arbitrary bytes as typed text through the escape
// translation in all four modes, and as received text through the markup
// translation; nothing may read past the text.
#include <cstddef>
#include <cstdint>

#include "zPelAttributes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    size_t sink = 0;
    for (int mode = 0; mode < 4; ++mode)
        sink += size_t(translateEscapes(text, mode & 1, mode & 2).size());
    sink += size_t(translateAttributes(decodeReceived(text)).size());
    return sink == size_t(-1);
}
