// An interactive program for the partitioning agent: commands go to its
// standard input, and each is followed by a wait for an expected prompt in
// what it writes to its capture files.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "SystemCmd.h"

class InterCmd : public SystemCmd {
  public:
    // Starts argv[0] with the other words as its arguments; no shell.
    explicit InterCmd(const std::vector<std::string>& argv);
    ~InterCmd() override;

    // Writes text and a line feed, then waits as waitFor does (an empty
    // pattern does not wait).  Answers false when there is no program.
    bool send(const std::string& text, const std::string& pattern, int seconds);
    // "a|b": true at the first line holding a, false at the first holding b
    // (a tested first); "a|b|c" is false at b or c alike.  Ends early once the program has ended
    // and nothing more is to be read.
    bool waitFor(const std::string& pattern, int seconds);

    // The standard output line that decided the last wait, or -1.
    int decidingLine() const { return deciding_; }
    // Whether a line after the deciding one (already read) holds text.
    bool seenAfterDeciding(const std::string& text) const;

    bool started() const { return pid_ > 0; }

  private:
    void start(const std::vector<std::string>& argv);
    bool programEnded();
    void reap(int seconds);

    pid_t pid_ = -1;
    int pipe_ = -1;
    bool ended_ = false;
    int deciding_ = -1;
};

// Sleeps for the given number of microseconds.
void interSleep(long microseconds);
