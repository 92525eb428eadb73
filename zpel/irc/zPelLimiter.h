// The one process-wide limit on answers the client sends by itself (CTCP
// replies, kick responses, DCC and notify greetings), so a flood of requests
// cannot make it flood the server: a burst, then one answer per interval.
#pragma once

#include <chrono>
#include <cstdint>

class zPelLimiter {
  public:
    static constexpr int burst = 5;
    static constexpr std::int64_t intervalMs = 2000;

    static zPelLimiter& instance();

    // True when an answer may go now (and counts it); false: drop it.
    bool allow();
    // For tests: the clock in milliseconds, monotonic.
    bool allowAt(std::int64_t nowMs);

  private:
    double tokens_ = burst;
    std::int64_t last_ = 0;
    bool started_ = false;
};
