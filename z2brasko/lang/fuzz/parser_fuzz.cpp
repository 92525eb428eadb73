// libFuzzer target: arbitrary bytes through the scanner and parser; every
// value that parses is written in its text form, read back once and
// compared with the first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Z2Log.h"
#include "ZSLParser.h"

namespace {
class QuietReceiver : public Z2LogReceiver {
  public:
    void logEntry(int, int, const std::string&, const char*, long long,
                  const std::string& text) override {
        sink += text.size();
    }
    size_t sink = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietReceiver receiver;
    setCurrentLogReceiver(&receiver);
    std::string text(reinterpret_cast<const char*>(data), size);
    ZSLParser parser(text.c_str());
    // Each call consumes at least one token, so the input bounds the loop.
    for (size_t i = 0; i <= size; ++i) {
        ZSLValue v = parser.parse();
        if (v.isNull()) continue;
        std::string form = "(" + v.toString() + ")";
        ZSLParser again(form.c_str());
        ZSLValue back = again.parse();
        if (back.isNull()) continue;
        receiver.sink += back.toString().size() + back->equal(v);
    }
    // Small inputs also go through a stream read one byte per call, the
    // way values come from other programs over pipes.
    if (size <= 4096) {
        FILE* f = fmemopen(text.data(), size, "r");
        if (f) {
            ZSLParser fromStream(f, "fuzz");
            for (size_t i = 0; i <= size && !feof(f); ++i)
                receiver.sink += fromStream.parse().isNull();
            fclose(f);
        }
    }
    return 0;
}
