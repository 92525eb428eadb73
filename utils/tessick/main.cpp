// tessick: checks, and with --fix repairs, RAID sets of level 1, 4 and 5
// while they are not running.
#include "MemberDevice.h"
#include "RowCheck.h"
#include "Tessick.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

using namespace tessick;

namespace {

// Returns the exit status, so a caller can write "return aborted()". Flushing stdout first keeps
// the buffered progress lines ahead of this message when both streams go to one place.
int aborted() {
    std::fflush(stdout);
    std::fprintf(stderr, "tessick: aborted\n");
    return 1;
}

// Each preparing step runs over every set before the next step starts, so a bad device or
// superblock in the last set aborts before the first set is checked or repaired.
int run(int argc, char** argv) {
    Options opt;
    if (!parseArguments(argc, argv, opt)) return aborted();
    FILE* conf = std::fopen(opt.confFile.c_str(), "r");
    if (conf == nullptr) {
        std::fprintf(stderr, "Couldn't open %s -- %s\n", opt.confFile.c_str(),
                     std::strerror(errno));
        return aborted();
    }
    std::printf("tessick version %d.%d.%d\n", kMajorVersion, kMinorVersion, kPatchVersion);
    SetList sets;
    bool parsed = parseConfig(conf, sets);
    // Taken before fclose, which ends the stream and may change errno.
    const int readError = std::ferror(conf) ? errno : 0;
    std::fclose(conf);
    if (readError != 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "Couldn't read %s -- %s\n", opt.confFile.c_str(),
                     std::strerror(readError));
    }
    if (!parsed) return aborted();
    for (SetEntry& set : sets)
        if (!analyzeDevices(set)) return aborted();
    for (SetEntry& set : sets)
        if (!readSuperblocks(set)) return aborted();

    MemberIoFactory makeIo = makeFileMemberIo;
    for (SetEntry& set : sets) {
        // Tested set by set: with --fix, an earlier set may already have been repaired when a
        // later one is refused.
        if (!refuseRunningSet(set)) return aborted();
        if (checkSet(set, opt, makeIo) != CHECK_OK) return aborted();
    }

    if (!opt.fix) {
        std::fflush(stdout);
        std::fprintf(stderr, "not fixing RAID superblock\n");
    } else {
        // A clean superblock would hide rows that are still wrong.
        bool unfixed = false;
        // The loop goes on after the first hit so that each affected set is named. One such set
        // withholds the new superblocks from all sets.
        for (const SetEntry& set : sets) {
            if (!set.rowsLeftUnfixed) continue;
            std::fprintf(stderr, "%s: rows left unfixed -- not writing RAID superblock\n",
                         set.mdName.c_str());
            unfixed = true;
        }
        if (unfixed) return aborted();
        for (SetEntry& set : sets)
            if (!writeSuperblocks(set)) return aborted();
    }
    std::printf("tessick: completed\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "out of memory\n");
        return aborted();
    }
}
