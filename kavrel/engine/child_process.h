// Starting an outside program by argument vector, without a shell, so that
// it never outlives the process that started it: the kernel sends it a
// signal when its parent ends, however that end comes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// What a standard descriptor of the child is, besides a descriptor to
// duplicate onto it.
constexpr int child_dev_null = -1;
constexpr int child_inherit = -2;

struct child_setup {
    int in = child_dev_null;
    int out = child_inherit;
    int err = child_inherit;
    // Sent to the child when the thread that started it ends.
    int parent_death_signal = 0;
};

// Starts path with argv (argv[0] included); answers 0 with pid set, or the
// errno of the failed start (a program that cannot be run included).
int spawn_child(pid_t& pid, const std::string& path, const std::vector<std::string>& argv,
                const child_setup& setup);

// The first runnable name/dir in PATH, or the empty text.
std::string find_in_path(const std::string& name);

// Whether path names a regular file this process may run.
bool runnable_file(const std::string& path);
