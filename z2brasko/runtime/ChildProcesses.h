// The child processes z2brasko starts (component programs, Shell commands,
// external programs), each leading a process group of its own, so that a
// signal that ends z2brasko ends them and whatever they started too.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The standard descriptors a child gets: one of z2brasko's descriptors,
// childKeeps (z2brasko's own of that number) or childNull (/dev/null).
constexpr int childKeeps = -1;
constexpr int childNull = -2;
struct ChildDescriptors {
    int in = childNull;
    int out = childKeeps;
    int err = childKeeps;
};

// What a child runs, beyond its argument vector.
struct ChildProgram {
    // The file to run, as given (never searched in PATH); a component
    // program, whose argv[0] is its name.  Null runs argv[0], searched in
    // PATH when it holds no "/".
    const char* path = nullptr;
    // "NAME=VALUE" entries the child's environment gets, each replacing an
    // inherited NAME.
    std::vector<std::string> environment;
};

// The one way z2brasko starts a program: a child that leads its own process
// group, is registered (every ending signal ends it), gets `fds`, SIGPIPE at
// its default and execs what `program` says.  An exec failure is logged in
// the child, which ends with status 5.  The child's process id, or -1
// (logged) when fork failed.
pid_t startChild(char* const argv[], const ChildDescriptors& fds, const ChildProgram& program = {});
// Waits for a child of startChild to end and forgets it: its wait status,
// or -1.
int waitChild(pid_t pid);
// Both in one: the wait status of the finished program, or -1 when it could
// not be started.
int runChild(char* const argv[], const ChildDescriptors& fds);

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
// What those signals do to the children, without ending z2brasko (when it
// cannot go on for another reason).
void endChildren();
