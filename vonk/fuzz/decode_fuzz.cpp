// Fuzzing the in-place decoders and the name and subject compression with
// header texts: nothing may write past the text or grow it, and a cut name
// or subject takes at most the columns it is given (on a UTF-8 terminal a
// character may take more than one byte).
#include "charsubst.h"
#include "cmpr.h"
#include "utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size) return 0;
    int width = data[0] % 80;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t n = strlen(text.c_str());
    for (void (*f)(char*) : {vonk::decode_qp, vonk::decode_b64, vonk::decode_1522}) {
        std::vector<char> buf(text.c_str(), text.c_str() + n + 1);
        f(buf.data());
        if (strlen(buf.data()) > n) abort();
    }
    std::string s = text.c_str();
    if (vonk::text_width(vonk::compress_name(s, width)) > width && width >= 2) abort();
    if (vonk::text_width(vonk::compress_from_text(s, width)) != width) abort();
    if (vonk::text_width(
            vonk::compress_subj_text(vonk::get_subject_start(s.c_str()), true, width)) > width)
        abort();
    if (vonk::Latin1toASCII(s.c_str(), 2).size() > 4 * n) abort();
    return 0;
}
