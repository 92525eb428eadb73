// Logging a pane in to an FTP server: USER, PASS, ACCT, SYST, an optional
// CWD to the last directory, and PWD.
#pragma once
#include "pane.h"

#include <optional>
#include <string>

namespace tarvo {

// 0 with the pane filled in and remote, or -1 with the connection closed.
int do_connect(int pane, const std::string& host_field, const std::string& user,
               const std::optional<MaskedPassword>& masked,
               const std::optional<std::string>& account, void* dialog);

// None when the name does not fit in 64 bytes.
std::optional<std::string> local_host_name();

} // namespace tarvo
