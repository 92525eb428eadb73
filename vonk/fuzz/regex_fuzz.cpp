// Fuzzing the regex engine: the first line is the pattern, the rest the subject.
#include "search.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    size_t nl = in.find('\n');
    std::string pat = in.substr(0, nl);
    std::string subj = nl == std::string::npos ? "" : in.substr(nl + 1);
    pat = pat.c_str(); // texts end at a NUL, as in the reader
    subj = subj.c_str();
    vonk::COMPEX c;
    vonk::init_compex(&c);
    if (!vonk::compile(&c, pat.c_str(), true, size & 1)) {
        vonk::execute(&c, subj.c_str());
        for (int i = 0; i <= 10; i++)
            vonk::getbracket(&c, i);
    }
    vonk::free_compex(&c);
    return 0;
}
