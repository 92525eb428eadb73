// Fuzzing the %-escape interpreter: the first line is a template, the next
// lines the headers of the current article. Commands go to a stand-in, and
// the overflow path comes back here.
#include "common.h"
#include "final.h"
#include "intrp.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

struct Overflow {};

std::map<std::string, std::string> headers;

bool fetch(const char* name, std::string& v) {
    auto it = headers.find(name);
    if (it == headers.end()) return false;
    v = it->second;
    return true;
}

// What would go to the shell comes back as the output, so that it flows on
// into the rest of the template.
std::string stand_in(const char* command) {
    return command;
}

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    (void)!std::freopen("/dev/null", "w", stdout);
    (void)!std::freopen("/dev/null", "r", stdin);
    char scratch[1024];
    vonk::intrp_init(scratch);
    vonk::upper.fetch_header = fetch;
    // The overflow path ends the program through the fatal path, whose
    // first hook is this one.
    vonk::upper.filter_quit = [] { throw Overflow{}; };
    vonk::interp_state().interp_command = stand_in;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    std::string in(reinterpret_cast<const char*>(data), size);
    in = in.c_str(); // texts end at a NUL, as in the reader
    size_t nl = in.find('\n');
    std::string templ = in.substr(0, nl);
    static const char* const names[] = {"Subject", "From", "References", "Newsgroups",
                                        "Message-ID"};
    headers.clear();
    size_t at = nl == std::string::npos ? in.size() : nl + 1;
    for (const char* name : names) {
        if (at >= in.size()) break;
        size_t end = in.find('\n', at);
        if (end == std::string::npos) end = in.size();
        headers[name] = in.substr(at, end - at);
        at = end + 1;
    }
    vonk::reader_state().in_ng = true;
    char out[4096];
    try {
        vonk::interp(out, sizeof out, templ.c_str());
        vonk::skipinterp(templ.c_str(), ":)");
    } catch (const Overflow&) {
        vonk::panic = false;
    }
    return 0;
}
