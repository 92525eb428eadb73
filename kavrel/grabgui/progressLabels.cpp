// The progress window's label arithmetic.
#include "progressLabels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns frame counts, a destination text and elapsed seconds into label values, without any state,
// so the calls can come in any order.
int lostFrames(int n, const char* dest) {
    int last = n - 1;
    if (const char* open = std::strrchr(dest, '[')) last = std::atoi(open + 1);
    return last - n;
}

QString fpsText(int n, long elapsed) {
    if (elapsed <= 0) return "0.0";
    char text[64];
    std::snprintf(text, sizeof text, "%2.01f", static_cast<double>(n) / elapsed);
    return text;
}

QString timeText(long e) {
    char text[64];
    // 3661 seconds give "1:01.01".
    std::snprintf(text, sizeof text, "%li:%02li.%02li", e / 3600, (e / 60) % 60, e % 60);
    return text;
}
