// Pane records (see pane.h).
#include "pane.h"

#include <unistd.h>

namespace tarvo {

namespace {
// Keeps the two pane records in one static array, reached through pane(), which maps every index
// but 1 to the first record.
PaneRecord records[2];
}

PaneRecord& pane(int index) {
    return records[index == 1 ? 1 : 0];
}

void init_pane_records() {
    for (auto& r : records) {
        if (r.control >= 0) ::close(r.control);
        r = PaneRecord{};
    }
}

std::string pane_label_text(int index) {
    const PaneRecord& r = pane(index);
    return r.host_kind == HOST_NONE ? "Not Connected" : r.host_text;
}

void close_control(int index) {
    PaneRecord& r = pane(index);
    if (r.control >= 0) ::close(r.control);
    r.control = -1;
    r.control_broken = false;
    // Drops bytes buffered from the old connection, which would otherwise be taken for replies on
    // the next one.
    r.control_in_head = r.control_in_tail = 0;
}

} // namespace tarvo
