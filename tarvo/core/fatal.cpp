// Warnings and the process-wide hook table.
#include "fatal.h"

#include "diag_log.h"
#include "ui_hooks.h"

namespace tarvo {

UiHooks& ui_hooks() {
    static UiHooks hooks;
    return hooks;
}

void report_warning(const std::string& message) {
    append_to_log("*** WARNING: " + message + "\n");
    auto& h = ui_hooks();
    if (h.set_status_error) h.set_status_error();
    if (h.ring_bell) h.ring_bell();
}

} // namespace tarvo
