// Simulated VGA DAC for tests: the palette lives in the file named by
// DIMVANE_SIM_PALETTE (256 lines "r g b"), rewritten after every palette
// write; DIMVANE_SIM_DENY lists ports (hex, comma separated) to refuse.
#include "PortIO.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dimvane {

namespace {
class SimPortIO : public PortIO {
  public:
    SimPortIO() {
        const char* path = std::getenv("DIMVANE_SIM_PALETTE");
        if (path) path_ = path;
        FILE* f = path ? std::fopen(path, "r") : nullptr;
        // Runs over all 256 entries whether or not the file opened, so a missing file, or one that
        // ends early, leaves the rest black.
        for (auto& e : palette_) {
            unsigned r = 0, g = 0, b = 0;
            if (f && std::fscanf(f, "%u %u %u", &r, &g, &b) != 3) r = g = b = 0;
            e = {static_cast<uint8_t>(r & 63), static_cast<uint8_t>(g & 63),
                 static_cast<uint8_t>(b & 63)};
        }
        if (f) std::fclose(f);
    }
    bool permit(unsigned port) override {
        const char* deny = std::getenv("DIMVANE_SIM_DENY");
        if (!deny) return true;
        // Commas at both ends make only whole items match: "3c8,3c9" becomes ",3c8,3c9,", which
        // holds ",3c9," but not ",3c,". Items must be in lowercase hex without 0x or blanks, as %x
        // writes the key.
        std::string list = std::string(",") + deny + ",";
        char key[16];
        std::snprintf(key, sizeof key, ",%x,", port);
        return list.find(key) == std::string::npos;
    }
    uint8_t in(unsigned port) override {
        if (port != 0x3C9) return 0xFF;
        uint8_t v = palette_[readIndex_][readPhase_];
        // The 8-bit index wraps from 255 to 0, which keeps it inside the 256 entries.
        if (++readPhase_ == 3) readPhase_ = 0, ++readIndex_;
        return v;
    }
    void out(unsigned port, uint8_t value) override {
        // Choosing an entry also restarts its component count, so an unfinished triple before it
        // can't shift the colours that follow.
        if (port == 0x3C7) readIndex_ = value, readPhase_ = 0;
        if (port == 0x3C8) writeIndex_ = value, writePhase_ = 0;
        if (port != 0x3C9) return;
        pending_[writePhase_] = value & 63;
        // The entry changes only when its third component arrives; one or two leave the old colour
        // in place.
        if (++writePhase_ == 3) writePhase_ = 0, palette_[writeIndex_++] = pending_;
    }
    void flush() override {
        if (path_.empty()) return;
        // The text goes to a second file that then replaces the first by rename, so a reader
        // opening path_ doesn't meet one still being written.
        std::string tmp = path_ + ".new";
        FILE* f = std::fopen(tmp.c_str(), "w");
        if (!f) return;
        for (const auto& e : palette_)
            std::fprintf(f, "%u %u %u\n", e[0], e[1], e[2]);
        std::fclose(f);
        std::rename(tmp.c_str(), path_.c_str());
    }

  private:
    std::string path_;
    std::array<std::array<uint8_t, 3>, 256> palette_{};
    std::array<uint8_t, 3> pending_{};
    uint8_t readIndex_ = 0, writeIndex_ = 0;
    int readPhase_ = 0, writePhase_ = 0;
};
} // namespace

std::unique_ptr<PortIO> makePortIO() {
    return std::make_unique<SimPortIO>();
}

} // namespace dimvane
