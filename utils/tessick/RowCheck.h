// The row-by-row check and repair of one set.
#pragma once

#include "MemberDevice.h"
#include "Options.h"
#include "RaidConfig.h"

#include <functional>

namespace tessick {

// Result codes of the check; any non-zero one aborts the run.
enum CheckResult : int {
    CHECK_OK = 0,
    CHECK_OPEN = 1,
    CHECK_FAILED_MEMBERS = 2,
    CHECK_READ = 3,
    CHECK_PARITY_WRITE = 4,
    CHECK_MIRROR_WRITE = 5,
    CHECK_RECOVER_SEEK = 6,
    CHECK_SKIP_SEEK = 7,
};

// Whole seconds since the check began; the default clock when empty.
using ElapsedClock = std::function<long()>;

int checkSet(SetEntry& set, const Options& opt, const MemberIoFactory& makeIo,
             ElapsedClock elapsed = {});

} // namespace tessick
