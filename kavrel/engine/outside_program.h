// An outside program run by argument vector, without a shell, whose
// standard output and standard error arrive joined on one pipe.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

// Where a program is looked for when PATH does not have it: the library
// directory the adapters are installed in.
std::string outside_program_path(const std::string& name);

// Ends every outside program still running, and any started after, so
// that a worker reading one of them comes back; for the process's end,
// safe from any thread.
void outside_program_stop_all();

class outside_program {
  public:
    outside_program() = default;
    outside_program(const outside_program&) = delete;
    outside_program& operator=(const outside_program&) = delete;
    ~outside_program();

    // Starts the program; answers 0 or the errno of the failed start.
    int start(const std::vector<std::string>& argv);
    // The next byte of its output, or EOF.
    int get();
    // Waits for the program to end (its output need not be drained) and
    // answers whether it ended with status 0.
    bool wait();
    // Ends a program left running by an error.
    void stop();

  private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};
