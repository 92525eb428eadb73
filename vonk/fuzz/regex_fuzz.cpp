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
    // backtracking is exponential in the number of repeats of the user's own
    // pattern; keep the fuzzer to inputs that end
    size_t stars = 0;
    for (char ch : pat)
        stars += ch == '*';
    if (pat.size() > 64 || subj.size() > 256 || stars > 3) return 0;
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
