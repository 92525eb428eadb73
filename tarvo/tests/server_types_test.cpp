// Classifying the remote host by its greeting and its SYST reply.
#include "pane.h"
#include "server_types.h"

#include <gtest/gtest.h>

using namespace tarvo;

// Plays the greeting and then the SYST reply of various servers into the classifiers and checks
// the system and server codes they leave in the record of pane 1. The order matters: the greeting
// gives a first guess, which the reply may confirm, refine or overturn. The second test checks the
// printable names of the codes.
TEST(ServerTypes, GreetingThenSyst) {
    struct Case {
        const char* greeting;
        const char* syst; // nullptr: SYST failed
        int system, server;
    } cases[] = {
        {"220 UniTree FTP ready\n", "215 UNIX Type: L8\n", SYS_UNIX, SRV_UNIX_UNITREE},
        {"220 hello\n", "215 VMS\n", SYS_VMS, SRV_VMS_MULTINET},
        {"220 hello\n", "200 VMS system\n", SYS_VMS, SRV_VMS_3_0},
        {"220 hello\n", "215 VMS MultiNet V4\n", SYS_VMS, SRV_VMS_MULTINET},
        {"220 Windows NT FTP Server (Version 3.5)\n", "215 UNIX emulated\n", SYS_UNIX, SRV_UNKNOWN},
        {"220 Windows NT FTP Server\n", "215 Windows_NT version 4.0\n", SYS_NT, SRV_NT},
        {"220 Windows NT FTP Server\n", "215 something else\n", SYS_NT, SRV_NT},
        {"220 Windows NT FTP Server\n", nullptr, SYS_NT, SRV_NT},
        {"220 MultiNet FTP Server Process V3\n", "215 unix\n", SYS_VMS, SRV_VMS_MULTINET},
        {"220 VersaTerm FTP Server\n", nullptr, SYS_MAC, SRV_MAC_VERSATERM},
        {"220 Macintosh Resident FTP server\n", nullptr, SYS_MAC, SRV_MAC_NCSATELNET},
        {"220 Quelm's Macintosh FTP daemon\n", "215 MACOS Quelm's Server\n", SYS_MAC, SRV_MAC_FTPD},
        {"220 WinQVT/Net\n", nullptr, SYS_DOS, SRV_DOS_WINQVT},
        {"220-first\n220 ProFTPD\n", "215 UNIX Type: L8\n", SYS_UNIX, SRV_UNKNOWN},
    };
    for (const auto& c : cases) {
        PaneRecord& p = pane(1);
        // The record outlives a row, so it goes back to the defaults first; otherwise a row whose
        // texts decide nothing would pass on the previous result.
        p.system = SYS_UNIX;
        p.server = SRV_UNKNOWN;
        classify_by_greeting(1, c.greeting);
        // Without a reply the greeting's guess stands. After the NT greeting "215 UNIX emulated"
        // changes the system to UNIX, while "215 something else" leaves NT in place.
        if (c.syst) classify_by_syst(1, c.syst);
        EXPECT_EQ(p.system, c.system) << c.greeting << " / " << (c.syst ? c.syst : "-");
        EXPECT_EQ(p.server, c.server) << c.greeting << " / " << (c.syst ? c.syst : "-");
    }
}

TEST(ServerTypes, Names) {
    EXPECT_STREQ(system_name(SYS_NT), "NT");
    EXPECT_STREQ(server_name(SRV_UNIX_UNITREE), "UNIX_UNITREE");
    EXPECT_STREQ(server_name(SRV_UNKNOWN), "UNKNOWN");
    // Code 5 is tried only as a system; the server check swaps it for 9.
    for (int code : {-1, 5, 9, 1000}) {
        EXPECT_STREQ(system_name(code), "UNKNOWN") << code;
        EXPECT_STREQ(server_name(code == 5 ? 9 : code), "UNKNOWN") << code;
    }
}
