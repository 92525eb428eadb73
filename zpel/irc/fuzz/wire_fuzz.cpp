// libFuzzer target: arbitrary bytes as what a server sends, fed to the line
// assembly in chunks whose sizes the first byte picks; every record is
// parsed, its text translated and its CTCP segments split off.
#include <cstddef>
#include <cstdint>

#include "zPelParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int chunk = 1 + data[0] % 16;
    size_t sink = 0;
    zPelParser parser([&sink](zPelMessage* m) {
        sink += size_t(m->msgStr.size() + m->dstStr.size() + m->srcAddr.size() + m->ctcpRaw.size());
        sink += size_t(zPelParser::formatLine(*m).size());
    });
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const int n = int(size - 1);
    for (int i = 0; i < n; i += chunk)
        parser.rawData(bytes + i, n - i < chunk ? n - i : chunk);
    return sink == size_t(-1);
}
