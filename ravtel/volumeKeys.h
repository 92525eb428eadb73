// The volume keys' levels and the status bar's volume field.
#pragma once

#include <QString>
#include <utility>

// (right, left) after one step of `delta`, each kept within 0 to 100; the
// right level comes first as the mixer window expects.
inline std::pair<int, int> volumeStep(int right, int left, int delta) {
    auto clamp = [](int v) { return v < 0 ? 0 : v > 100 ? 100 : v; };
    return {clamp(right + delta), clamp(left + delta)};
}

// The mean of the two channels, rounded down, with "%".
inline QString volumeText(int left, int right) {
    return QString::number((left + right) / 2) + "%";
}
