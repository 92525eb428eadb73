// Remote commands wrapped with the retry rule for transient replies
// (450..459, at most Max_Ftp_Retries repeats), and the local operations
// that match them.  0 success, -3 lost, -1 else.
#pragma once
#include <string>
#include <sys/types.h>

namespace tarvo {

int change_remote_dir(int pane, const std::string& path, bool keep_interface, bool log_failure);
int print_working_dir(int pane, std::string* path);
int make_remote_dir(int pane, const std::string& path);
int delete_remote_file(int pane, const std::string& path, bool keep_interface);
int remove_remote_dir(int pane, const std::string& path, bool keep_interface);
int rename_remote(int pane, const std::string& old_path, const std::string& new_path);
int send_quoted_command(int pane, const std::string& text);
// SIZE of a file in the current remote directory: 0 with the size, -3 lost,
// -1 else.  A server that does not know SIZE is not asked again.
int remote_file_size(int pane, const std::string& name, long long* size);

int change_local_dir(int pane, const std::string& path, bool log_failure);
int get_local_dir(std::string* path);
int make_local_dir(int pane, const std::string& path, mode_t mode);
int delete_local_entry(int pane, const std::string& path);
int rename_local(int pane, const std::string& old_path, const std::string& new_path);

} // namespace tarvo
