// Fuzzing the lines of topic, help-topic and virtual-group files. The first
// byte picks the reader; every name a fetched file gets accepted is then
// expanded, and a command escape reaching the shell stand-in is a crash.
#include "intrp.h"
#include "scanfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string no_command(const char*) {
    __builtin_trap();
}

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    (void)!std::freopen("/dev/null", "w", stdout);
    char scratch[1024];
    vonk::intrp_init(scratch);
    vonk::interp_state().interp_command = no_command;
}

// The reader's chunks: lines of at most 1019 characters.
template <class F> void each_line(const std::string& text, F line) {
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        size_t len = (nl == std::string::npos ? text.size() : nl + 1) - at;
        if (len > 1019) len = 1019;
        std::string l = text.substr(at, len);
        at += len;
        std::vector<char> buf(l.begin(), l.end());
        buf.push_back('\0');
        if (!line(buf.data())) return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    if (size == 0) return 0;
    unsigned pick = data[0];
    std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
    in = in.c_str(); // lines end at a NUL, as fgets leaves them
    static const std::vector<std::string> groups{"comp.lang.c", "comp.os.linux", "alt.test",
                                                 "news.answers"};
    std::string path;
    switch (pick % 3) {
    case 0: {
        vonk::sg_reader r(pick & 4, pick & 8 ? "sources" : "");
        r.groups = &groups;
        each_line(in, [&](char* l) { return r.sg_do_line(l); });
        r.finish();
        if (r.fetched)
            for (const vonk::sg_ent& e : r.ents)
                if ((e.type == 4 || e.type == 5) && e.target.find(' ') == std::string::npos)
                    (void)vonk::scan_filexp(e.target, true, path);
        break;
    }
    case 1: {
        std::vector<vonk::sh_ent> ents;
        each_line(in, [&](char* l) {
            vonk::sh_do_line(l, ents);
            return true;
        });
        break;
    }
    default: {
        vonk::sv_reader r;
        r.from_outside = pick & 4;
        each_line(in, [&](char* l) {
            vonk::sv_line got = r.sv_do_line(l);
            if (r.from_outside && got.kind == vonk::sv_line::include &&
                got.arg.compare(0, 4, "URL:") != 0 && got.arg.compare(0, 4, "url:") != 0)
                (void)vonk::scan_filexp(got.arg, true, path);
            return true;
        });
        break;
    }
    }
    return 0;
}
