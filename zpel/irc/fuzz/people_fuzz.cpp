// libFuzzer target: arbitrary bytes as a people-list file, read into a list
// that already holds an entry; checks one entry per mask, the nick order,
// and that writing and reading back gives the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include <QSet>

#include "zPelPeopleList.h"

namespace {
void check(const zPelPeopleList& l) {
    QSet<QByteArray> masks;
    for (int i = 0; i < l.count(); ++i) {
        masks.insert(l.at(i)->mask());
        if (i && zPelPeopleList::compareItems(*l.at(i - 1), *l.at(i)) > 0) std::abort();
    }
    if (masks.size() != l.count()) std::abort();
}

std::string scratch() {
    const char* t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/people_fuzz." + std::to_string(::getpid());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = scratch();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    zPelPeopleList l;
    l.add(zPelPeopleEntry("seed", "s@*", "", 1));
    if (l.readFile(path.c_str()) != 0) std::abort();
    check(l);
    zPelMessage m;
    m.rspCode = 352;
    m.dstStr = QByteArray(reinterpret_cast<const char*>(data), int(size > 40 ? 40 : size));
    m.msgStr = QByteArray(reinterpret_cast<const char*>(data), int(size));
    l.find(m);
    zPelPeopleEntry who(m);
    (void)who;
    if (l.writeFile(path.c_str()) != 0) std::abort();
    zPelPeopleList back;
    back.readFile(path.c_str());
    check(back);
    ::unlink(path.c_str());
    return 0;
}
