// Standard output goes on after a signal interrupts a write that waits for
// a slow reader: nothing printed is lost.
#include "wholeout.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "wait_scale.h"

namespace {

constexpr int lineCount = 40000;
// The child's catcher says on this pipe that it ran: by then the write it
// interrupted has ended with EINTR.
int caught = -1;

std::string line(int i) {
    char text[32];
    snprintf(text, sizeof text, "line %06d\n", i);
    return text;
}

// In the child: prints every line to the pipe, which nobody reads yet, so
// that a write waits until the parent's signal interrupts it.
[[noreturn]] void printer(int out, int told) {
    dup2(out, STDOUT_FILENO);
    close(out);
    caught = told;
    struct sigaction sa {};
    sa.sa_handler = [](int) {
        ssize_t r = write(caught, "!", 1);
        (void)r;
    };
    sa.sa_flags = 0; // as vonk's catchers: no restart
    sigaction(SIGUSR1, &sa, nullptr);
    vonk::keep_output_whole();
    for (int i = 0; i < lineCount; ++i)
        fputs(line(i).c_str(), stdout);
    _exit(fflush(stdout) == 0 && !ferror(stdout) ? 0 : 2);
}

// The child waits in a write: the pipe is full and the child sleeps.
bool blockedInWrite(pid_t child, int in) {
    int queued = 0;
    if (ioctl(in, FIONREAD, &queued) != 0 || queued < fcntl(in, F_GETPIPE_SZ)) return false;
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return state == "S";
}

} // namespace

TEST(WholeOutput, ASignalDuringAWriteToASlowReaderLosesNothing) {
    int p[2], told[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(pipe(told), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(p[0]);
        close(told[0]);
        printer(p[1], told[1]);
    }
    close(p[1]);
    close(told[1]);
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(zarn_scaled(10000));
    while (!blockedInWrite(child, p[0]) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(blockedInWrite(child, p[0])) << "the printer never waited for its reader";
    kill(child, SIGUSR1);
    char mark;
    ASSERT_EQ(read(told[0], &mark, 1), 1) << "the printer's catcher never ran";
    close(told[0]);

    std::string got;
    char block[65536];
    ssize_t n;
    while ((n = read(p[0], block, sizeof block)) > 0)
        got.append(block, static_cast<size_t>(n));
    close(p[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    std::string want;
    for (int i = 0; i < lineCount; ++i)
        want += line(i);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got, want);
}
