// Fuzzes what the server sends: status and data lines through the line
// layer, date replies, and an active list indexed and looked up.
#include "ngdata.h"
#include "nntp.h"
#include "rcstuff.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

using namespace vonk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    // The stream never ends inside the exchange: a reply that starts with no
    // status line is read away to its "." and the next status line, so the
    // input ends with both (a server that closes instead ends the reader).
    text += "\r\n.\r\n200 end\r\n";
    server_state().handling_timeout = true; // a 503 time-out is not replayed here
    server_state().ser_rd_fp = fmemopen(text.data(), text.size(), "r");
    if (!server_state().ser_rd_fp) return 0;
    bool status = true;
    while (ftell(server_state().ser_rd_fp) < static_cast<long>(text.size())) {
        if (status) {
            nntp_check(false);
            (void)parse_date_reply(server_state().ser_line);
        } else {
            char line[512];
            nntp_gets(line, sizeof line);
            (void)nntp_at_end(line);
        }
        status = !status;
    }
    fclose(server_state().ser_rd_fp);
    server_state().ser_rd_fp = nullptr;

    // the same bytes as an active list
    static FILE* dummy = fopen("/dev/null", "r");
    active_state().actfile.assign(reinterpret_cast<const char*>(data), size);
    active_state().actfp = dummy;
    index_active();
    rc_reset();
    size_t blank = active_state().actfile.find_first_of(" \n");
    std::string first = active_state().actfile.substr(0, blank == std::string::npos ? 0 : blank);
    for (const std::string& name : {first, std::string("control"), std::string("a.b")}) {
        if (name.empty() || name.find('\0') != std::string::npos) continue;
        int r = add_newsgroup(name.c_str(), ':');
        (void)getngsize(r);
    }
    active_state().actfp = nullptr;
    return 0;
}
