// The simulated cards and mixers a test program runs against: the program
// runs once more with the simulator preloaded and these devices listed;
// that run removes the files when it ends.
#pragma once

#include "devsim_preload.h"
#include "exec_self.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace simulatedDevices {

inline const char* const cards[][2] = {
    {"plain", "fbuf 1024x768x24\n"},
    {"noclip", "type 11\nfbuf 1024x768x24\n"},
    {"three", "inputs Television,Composite1,S-Video\nfbuf 1024x768x24\n"},
    {"busy", "fail VIDIOCMCAPTURE EAGAIN once\nfbuf 1024x768x24\n"},
    {"stuck", "fail VIDIOCCAPTURE EINVAL\nfbuf 1024x768x24\n"},
    {"nosync", "fail VIDIOCSYNC EIO\nfbuf 1024x768x24\n"},
    // One station, on E7 of the European table (189.25 MHz).
    {"e7", "station 3028 200\nfbuf 1024x768x24\n"},
    // E5, E7 and E11 send; E10 is there without a signal.
    {"stations", "station 2804 100\nstation 3028 100\nstation 3364 0\nstation 3476 50\n"
                 "fbuf 1024x768x24\n"},
    // Mixers: Line In (6), Microphone (7) and CD (8) can record.
    {"mixer", ""},
    {"mixer-cdmono",
     "channel 0 stereo\nchannel 6 stereo rec\nchannel 7 mono rec\nchannel 8 mono rec\n"},
    {"mixer-allmono", "channel 6 mono rec\nchannel 7 mono rec\nchannel 8 mono rec\n"},
    {"mixer-notreble", "channel 0 stereo\nchannel 6 stereo rec\nchannel 8 stereo rec\n"},
    // Sound cards: both sample formats, 8 bits only, and one whose reads fail.
    {"dsp", ""},
    {"dsp-u8", "formats u8\n"},
    {"dsp-broken", "fail read EIO\n"},
};

struct simulated {
    std::string dir;
    simulated() {
        if (const char* d = std::getenv("RAVTEL_TEST_CARDS")) {
            dir = d;
            std::atexit(cleanup);
            return;
        }
        // The cards' files live under TMPDIR like every test's own files;
        // they go with the test program (cleanup), not with one test.
        const char* tmp = std::getenv("TMPDIR");
        std::string where = std::string(tmp && *tmp ? tmp : "/tmp") + "/ravtel_tests.XXXXXX";
        if (!mkdtemp(where.data())) return;
        const std::string tmpl = where;
        std::string map;
        for (auto& c : cards) {
            std::ofstream(tmpl + "/" + c[0]) << c[1];
            // Mixers and sound cards are told by their names' beginnings.
            std::string n = c[0];
            std::string dev =
                n.rfind("mixer", 0) == 0 || n.rfind("dsp", 0) == 0 ? "/dev/" : "/dev/rv-";
            map += std::string(map.empty() ? "" : ",") + dev + c[0] + "=" + tmpl + "/" + c[0];
        }
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS",
               (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
        zarntest::devsimPreload(DEVSIM_LIB);
        setenv("DEVSIM_MAP", map.c_str(), 1);
        setenv("RAVTEL_TEST_CARDS", tmpl.c_str(), 1);
        // exec keeps the process id; death tests' children must not clean up.
        setenv("RAVTEL_TEST_OWNER", std::to_string(getpid()).c_str(), 1);
        zarntest::execSelf();
    }
    static void cleanup() {
        const char* d = std::getenv("RAVTEL_TEST_CARDS");
        const char* owner = std::getenv("RAVTEL_TEST_OWNER");
        if (!d || !owner || std::to_string(getpid()) != owner) return;
        for (auto& c : cards)
            std::remove((std::string(d) + "/" + c[0]).c_str());
        std::remove((std::string(d) + "/trace").c_str());
        rmdir(d);
    }
};

// One per program, however many files include this.
inline simulated sim;

} // namespace simulatedDevices
