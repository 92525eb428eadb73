// Classification tables for greetings and SYST replies.
#include "server_types.h"

#include "fatal.h"
#include "pane.h"

namespace tarvo {

namespace {

struct Row {
    const char* text;
    int system;
    int server;
};

// find_row takes the first row whose text occurs anywhere in the greeting, so order matters when
// two rows could match.
const Row greeting_rows[] = {
    {"MultiNet FTP Server Process", SYS_VMS, SRV_VMS_MULTINET},
    {"VersaTerm FTP Server", SYS_MAC, SRV_MAC_VERSATERM},
    {"Macintosh Resident FTP server", SYS_MAC, SRV_MAC_NCSATELNET},
    {"Quelm's Macintosh FTP daemon", SYS_MAC, SRV_MAC_FTPD},
    {"WinQVT", SYS_DOS, SRV_DOS_WINQVT},
    {"Windows NT FTP Server", SYS_NT, SRV_NT},
    {"UniTree", SYS_UNIX, SRV_UNIX_UNITREE},
};

// More specific texts stand first: a reply with both "UniTree" and "UNIX" must give the UniTree
// server, not SRV_UNKNOWN.
const Row syst_rows[] = {
    {"UniTree", SYS_UNIX, SRV_UNIX_UNITREE},
    {"UNIX", SYS_UNIX, SRV_UNKNOWN},
    {"215 VMS MultiNet", SYS_VMS, SRV_VMS_MULTINET},
    {"215 VMS", SYS_VMS, SRV_VMS_MULTINET},
    {"200 VMS", SYS_VMS, SRV_VMS_3_0},
    {"215 MACOS Quelm's Server", SYS_MAC, SRV_MAC_FTPD},
    {"Windows_NT", SYS_NT, SRV_NT},
};

template <size_t N> const Row* find_row(const Row (&rows)[N], const std::string& text) {
    for (const Row& r : rows)
        if (text.find(r.text) != std::string::npos) return &r;
    return nullptr;
}

// Indexed by the SystemType and ServerType values, so a new enum value needs its name at the same
// position and a higher bound in the lookup below.
const char* const system_names[] = {"UNIX", "VMS", "MAC", "DOS", "NT"};
const char* const server_names[] = {"UNKNOWN",        "VMS_3_0",  "VMS_MULTINET", "MAC_VERSATERM",
                                    "MAC_NCSATELNET", "MAC_FTPD", "DOS_WINQVT",   "NT",
                                    "UNIX_UNITREE"};

} // namespace

void classify_by_greeting(int index, const std::string& greeting) {
    if (const Row* r = find_row(greeting_rows, greeting)) {
        pane(index).system = r->system;
        pane(index).server = r->server;
    }
}

void classify_by_syst(int index, const std::string& reply) {
    const Row* r = find_row(syst_rows, reply);
    if (!r) return;
    PaneRecord& p = pane(index);
    // A reply that names just the system does not erase what the greeting told: after a "UniTree"
    // greeting, "215 UNIX" keeps SRV_UNIX_UNITREE. If the system differs, the old server type no
    // longer fits and is replaced. The comparison needs the old p.system, so that is set last.
    if (r->system != p.system || r->server != SRV_UNKNOWN) p.server = r->server;
    p.system = r->system;
}

const char* system_name(int code) {
    if (code < 0 || code > 4) return "UNKNOWN";
    return system_names[code];
}

const char* server_name(int code) {
    if (code < 0 || code > 8) return "UNKNOWN";
    return server_names[code];
}

} // namespace tarvo
