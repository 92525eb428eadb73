// The two pane records every part of the client reads and writes: what each
// pane is connected to and where it stands.
#pragma once
#include <array>
#include <optional>
#include <string>

namespace tarvo {

enum HostKind { HOST_LOCAL = 0, HOST_REMOTE = 1, HOST_NONE = 2 };

using MaskedPassword = std::array<unsigned char, 101>;

struct PaneRecord {
    int host_kind = HOST_NONE;
    int control = -1; // FTP control connection (remote panes)
    // Set when the connection can no longer be trusted (a reply without a
    // code left unknown bytes on it); it then counts as lost.
    bool control_broken = false;
    // Bytes already read from the control connection and not yet taken by a
    // reply: replies are read a block at a time, not a byte at a time.
    std::array<char, 4096> control_in{};
    size_t control_in_head = 0, control_in_tail = 0;
    // The line of the last reply that carries its final code, whole, also
    // when the reply did not fit the caller's buffer.
    std::string final_reply_line;
    // The server answered SIZE with "not implemented": it is not asked again.
    bool size_unknown = false;
    int system = 0;
    int server = 0;
    std::string current_dir;
    std::string host_text;
    std::string user;
    std::optional<std::string> last_move;
    std::optional<MaskedPassword> masked_password;
    std::optional<std::string> account;
};

PaneRecord& pane(int index);
void init_pane_records();
// "Not Connected" or the host text.
std::string pane_label_text(int index);
// Closes the control connection, if any.
void close_control(int index);

} // namespace tarvo
