// The scan engine's contexts emptied between tests.
#pragma once

#include "scan.h"

inline void reset_scan_contexts() {
    vonk::s_contexts.clear();
    vonk::s_num_contexts = 0;
    vonk::s_cur_context = -1;
    vonk::s_cur = vonk::scan_context_rec{};
    vonk::s_order_changed = false;
}
