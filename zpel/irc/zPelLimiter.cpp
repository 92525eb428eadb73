// The answer limiter (see zPelLimiter.h): a token bucket.
#include "zPelLimiter.h"

#include <algorithm>

zPelLimiter& zPelLimiter::instance() {
    static zPelLimiter limiter;
    return limiter;
}

bool zPelLimiter::allow() {
    using namespace std::chrono;
    auto now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return allowAt(std::int64_t(now));
}

bool zPelLimiter::allowAt(std::int64_t nowMs) {
    // The first call just sets the clock; the bucket is full already.
    if (!started_) {
        started_ = true;
        last_ = nowMs;
    }
    if (nowMs > last_) {
        // Refill by elapsed time: 3000 ms after running empty the bucket holds 1.5, so one answer
        // goes and 0.5 stays; a long pause still stops at 5.
        tokens_ = std::min<double>(burst, tokens_ + double(nowMs - last_) / double(intervalMs));
        last_ = nowMs;
    }
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}
