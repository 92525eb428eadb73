// libFuzzer target: arbitrary bytes read as a defaults file; every value is
// expanded and run through the typed-text macro expansion, and each line is
// also typed as text.  Self-naming values must end at the bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "xDefaults.h"
#include "xEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xDefaults table;
    if (size > 0) {
        FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
        if (!f) return 0;
        table.load(f, nullptr);
        std::fclose(f);
    }
    size_t sink = 0;
    for (int i = 0; i < table.count(); ++i) {
        const xDefltEntry& e = table.entry(i);
        QByteArray out;
        if (table.get(e.tag, out, true)) sink += size_t(out.size());
        sink += size_t(xEdit::macroReplace(e.value.constData()).size());
    }
    QByteArray typed(reinterpret_cast<const char*>(data), int(size));
    sink += size_t(xEdit::macroReplace(typed.constData()).size());
    return sink == size_t(-1);
}
