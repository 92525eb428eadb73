// One setting for every wait limit of the C++ tests: ZARN_WAIT_SCALE (a
// positive number, default 1) multiplies the limits, so that a slow
// sanitizer build or a loaded machine gets more time without a test changing.
#pragma once

#include <cstdlib>

inline double zarn_wait_scale() {
  static const double scale = [] {
    const char* text = std::getenv("ZARN_WAIT_SCALE");
    double value = text ? std::strtod(text, nullptr) : 1.0;
    return value > 0 ? value : 1.0;
  }();
  return scale;
}

// A limit in milliseconds (or any unit), scaled.
inline int zarn_scaled(int limit) { return static_cast<int>(limit * zarn_wait_scale() + 0.5); }
