// libFuzzer target: arbitrary bytes through the scanner and parser; every
// value that parses is written in its text form, read back once and
// compared with the first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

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
    // Small inputs also go the ways values come from files and from other
    // programs: a stream that can seek (read in blocks and sought back), a
    // pipe (looked into before it is read) and a stream on a pipe (read a
    // byte per call).
    if (size <= 4096) {
        auto drain = [&](ZSLParser& p, FILE* f) {
            for (size_t i = 0; i <= size && !(f && feof(f)); ++i)
                receiver.sink += p.parse().isNull();
        };
        if (FILE* f = fmemopen(text.data(), size, "r")) {
            ZSLParser fromStream(f, "fuzz");
            drain(fromStream, f);
            fclose(f);
        }
        for (bool asStream : {false, true}) {
            int fds[2];
            if (pipe(fds) != 0) break;
            bool written = write(fds[1], data, size) == static_cast<ssize_t>(size);
            close(fds[1]);
            FILE* f = asStream ? fdopen(fds[0], "r") : nullptr;
            if (written && (f || !asStream)) {
                ZSLParser fromPipe;
                if (f)
                    fromPipe.setInput(f, "fuzz");
                else
                    fromPipe.setInput(fds[0], "fuzz");
                drain(fromPipe, f);
            }
            if (f)
                fclose(f);
            else
                close(fds[0]);
        }
    }
    return 0;
}
