// Remote commands wrapped with the retry rule for transient replies
// (450..459, at most Max_Ftp_Retries repeats).  0 success, -3 lost, -1 else.
#pragma once
#include <string>

namespace tarvo {

int change_remote_dir(int pane, const std::string& path, bool keep_interface, bool log_failure);
int print_working_dir(int pane, std::string* path);

} // namespace tarvo
