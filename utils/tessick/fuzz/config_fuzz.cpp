// libFuzzer target: the input as a RAID configuration file, and as a
// superblock read from a member (printed the way tessick shows it).  The
// device analysis is left out: it would open the machine's devices.
#include "RaidConfig.h"
#include "Superblock.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = std::fopen("/dev/null", "w");
    std::vector<uint8_t> copy(data, data + size);
    copy.push_back(0);
    if (FILE* in = fmemopen(copy.data(), size, "r")) {
        tessick::SetList sets;
        tessick::parseConfig(in, sets);
        std::fclose(in);
    }
    std::vector<uint8_t> raw(tessick::kSuperblockBytes, 0);
    std::memcpy(raw.data(), data, size < raw.size() ? size : raw.size());
    tessick::Superblock sb;
    sb.fromBytes(raw.data());
    tessick::printSuperblock(sb, sink);
    return 0;
}
