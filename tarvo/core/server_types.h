// The remote system and server types, and how greetings and SYST replies
// set them.
#pragma once
#include <string>

namespace tarvo {

enum SystemType { SYS_UNIX = 0, SYS_VMS = 1, SYS_MAC = 2, SYS_DOS = 3, SYS_NT = 4 };
enum ServerType {
    SRV_UNKNOWN = 0,
    SRV_VMS_3_0 = 1,
    SRV_VMS_MULTINET = 2,
    SRV_MAC_VERSATERM = 3,
    SRV_MAC_NCSATELNET = 4,
    SRV_MAC_FTPD = 5,
    SRV_DOS_WINQVT = 6,
    SRV_NT = 7,
    SRV_UNIX_UNITREE = 8
};

void classify_by_greeting(int pane, const std::string& greeting);
void classify_by_syst(int pane, const std::string& reply);
// "UNKNOWN" for a code that names none.
const char* system_name(int code);
const char* server_name(int code);

} // namespace tarvo
