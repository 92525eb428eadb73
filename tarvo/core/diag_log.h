// The diagnostics log: fixed line formats and the level that selects them.
// The text is kept here; the main window's text area mirrors it.
#pragma once
#include <functional>
#include <string>

namespace tarvo {

enum DiagLevel { DIAG_QUIET = 0, DIAG_NORMAL = 1, DIAG_VERBOSE = 2, DIAG_DEBUG = 3 };

int diagnostics_level();
const char* pane_tag(int pane);

void set_log_sink(std::function<void(const std::string&)> append, std::function<void()> clear);
void append_to_log(const std::string& text);
const std::string& log_text();
void clear_log_text();

// Uses errno as it is on entry.
void log_local_error(int pane, const std::string& message);
void log_reply(int pane, const std::string& reply);
void log_command(int pane, const std::string& command);
// The note for a server reply that did not come in time (Verbose and up).
void log_timeout(int pane);
// The echo of a command with any password or account argument cut away.
std::string hide_secret(const std::string& command);

// Writes the whole log to a file; false when it cannot be written.
bool write_log_file(const std::string& path);

} // namespace tarvo
