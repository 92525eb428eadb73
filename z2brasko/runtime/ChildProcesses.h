// The child processes z2brasko starts (component programs, Shell commands,
// external programs), each leading a process group of its own, so that a
// signal that ends z2brasko ends them and whatever they started too.
#pragma once

#include <sys/types.h>

// In a child just forked: lead a new process group (before exec).
void becomeGroupLeader();
// In the parent: `pid` leads its own group (also set here, since the parent
// may signal it before the child has run) and is ended with z2brasko.
void registerChild(pid_t pid);
// After the child has been waited for.
void forgetChild(pid_t pid);
// SIGTERM, SIGHUP, SIGINT and SIGQUIT, unless ignored at start, end the
// children's groups (SIGTERM, then SIGKILL after 5 s), wait for them, and
// then end z2brasko by the same signal.
void endChildrenOnSignals();
