// The steps of a tessick run between the command line and the check.
#pragma once

#include "Options.h"
#include "RaidConfig.h"

namespace tessick {

// Each returns false after its message; the caller aborts.
bool parseArguments(int argc, char** argv, Options& opt);
bool analyzeDevices(SetEntry& set);
bool readSuperblocks(SetEntry& set);
bool refuseRunningSet(const SetEntry& set);
bool writeSuperblocks(SetEntry& set);

} // namespace tessick
