// What the protocol and login code needs from the window system.  The Motif
// front end fills these in; tests and headless tools leave the defaults.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace tarvo {

struct UiHooks {
    std::function<void()> set_status_error;
    std::function<void()> ring_bell;
    std::function<void()> push_busy_cursor;
    std::function<void()> push_normal_cursor;
    std::function<void()> pop_cursor;
    // Descriptor of the X connection (-1 when there is none) and a routine
    // that handles one pending X event, for waits that keep the window alive.
    std::function<int()> x_fd;
    std::function<void()> process_x_event;
    // Handles pending exposures only: waits that lock the interface still
    // repaint the window, without acting on the user's input.
    std::function<void()> process_exposures;
    // Modal password and account questions; `over` is the dialog to centre on.
    std::function<std::optional<std::string>(void* over)> ask_password;
    std::function<std::optional<std::string>(void* over)> ask_account;
};

UiHooks& ui_hooks();

} // namespace tarvo
