// libFuzzer target: arbitrary bytes as a ".servers" file and as the lines
// of a servers.ini section, into one list each; the first line of the
// input is also a filter mask.  Checks that a server name is never listed
// twice and that the list stays sorted.
#include <QByteArray>
#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "zPelServerList.h"

namespace {
void check(const zPelServerList& l) {
    QSet<QByteArray> seen;
    int named = 0;
    const zPelServerEntry* prev = nullptr;
    for (const zPelServerEntry& e : l) {
        if (!e.server().isEmpty()) {
            seen.insert(e.server());
            ++named;
        }
        if (prev && zPelServerList::compareItems(*prev, e) > 0) std::abort();
        prev = &e;
    }
    if (named != seen.size()) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray all(reinterpret_cast<const char*>(data), int(size));
    const QList<QByteArray> lines = all.split('\n');
    zPelServerList servers, imported;
    for (const QByteArray& line : lines) {
        servers.addLine(line);
        imported.add(zPelServerEntry(line));
    }
    check(servers);
    check(imported);
    zPelServerEntry mask(QByteArray("k=") + lines.value(0));
    zPelServerList filtered(imported, &mask);
    check(filtered);
    return 0;
}
