// The scan engine's state made fresh between tests.
#pragma once

#include "scan.h"

inline void reset_scan_contexts() {
    vonk::scan_state() = vonk::ScanState{};
}
