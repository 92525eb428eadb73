// Process titles written over the memory of the argument vector.
#pragma once

namespace tarnwick {

// Notes where argv[0] and the strings that follow it lie.
void initProcTitle(int argc, char** argv);
// Overwrites that memory; the environment goes with it when argv[0] is short.
void setProcTitle(const char* title);

} // namespace tarnwick
