// The process's end stops the outside programs, also one the worker is
// just starting: reading it must come back at once, not when it ends.
#include "outside_program.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(OutsideProgram, OneStartedAfterTheStopIsStoppedToo) {
    // The stop holds for the rest of the process: it runs in a child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        outside_program_stop_all();
        outside_program p;
        auto began = std::chrono::steady_clock::now();
        if (p.start({"sleep", "60"}) != 0) _exit(3);
        while (p.get() != EOF) {
        }
        p.wait();
        auto took = std::chrono::steady_clock::now() - began;
        _exit(took < std::chrono::seconds(30) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: not started, 4: read until the program ended";
}

} // namespace
