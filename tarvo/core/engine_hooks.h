// What the copy and delete engines show while they run: the monitors of the
// front end.  Tests and headless tools leave them empty.
#pragma once
#include <functional>
#include <string>

namespace tarvo {

struct EngineHooks {
    std::function<void(const std::string& relative_path)> monitor_begin_file;
    std::function<void()> monitor_started;
    std::function<void()> monitor_progress;
    std::function<void(const std::string& relative_path)> mp_monitor_set_path;
};

EngineHooks& engine_hooks();

} // namespace tarvo
