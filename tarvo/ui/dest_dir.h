// The destination-directory chooser that Move and the viewer's Save run.
#pragma once
#include <X11/Intrinsic.h>
#include <optional>
#include <string>

namespace tarvo {

// Browses the pane's host (remote) or the local host from start_dir, or
// fallback_dir when that cannot be entered; the directory chosen, or none
// after Cancel or a lost connection.
std::optional<std::string> get_destination_dir(int pane, bool remote,
                                               const std::optional<std::string>& start_dir,
                                               const std::optional<std::string>& fallback_dir,
                                               Widget centre);

} // namespace tarvo
