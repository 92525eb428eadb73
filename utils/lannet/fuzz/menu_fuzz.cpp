// libFuzzer target: a help file and a menu script from one input, split at
// the first zero byte.  Scripts that source other files are left out: they
// would read files of the machine or standard input.
#include "Lannet.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string help = split == std::string::npos ? std::string() : input.substr(0, split);
    std::string script = split == std::string::npos ? input : input.substr(split + 1);
    if (script.find("source") != std::string::npos) return 0;

    static FILE* sink = std::fopen("/dev/null", "w");
    lannet::Translator t(sink);
    lannet::FileHandle h(fmemopen(help.data(), help.size() + 1, "r"));
    lannet::FileHandle s(fmemopen(script.data(), script.size() + 1, "r"));
    if (!h || !s) return 0;
    try {
        t.readHelp(h.get());
        t.convert(s.get(), "fuzz");
    } catch (const lannet::SyntaxError&) {
    }
    return 0;
}
