// The four transfer methods (local and remote, each way), each a start, a
// step and an abort routine working on the one transfer context, plus the
// ASCII conversions and the rate line written after each file.
#pragma once
#include "data_port.h"

#include <string>
#include <vector>

namespace tarvo {

enum Operation { OP_COPY = 0, OP_RCOPY = 1, OP_VIEW = 2 };
enum TransferMode { MODE_ASCII = 0, MODE_BINARY = 1 };

struct TransferContext {
    int operation = OP_COPY;
    int mode = MODE_BINARY;
    int src = 0, dst = 1;
    int src_system = 0, dst_system = 0;
    std::string src_path, dst_path, entry_name;
    Fd data;
    Fd file_in, file_out;
    std::string target; // the local file written
    long long size = -1, moved = -1;
    bool src_finished = false;
    bool pending_cr = false; // ASCII download: a CR ended the last chunk
    std::vector<char> buf, netbuf;
};

TransferContext& transfer_context();

// Start: 0, -1, -3 (source lost), -4 (destination lost), -5 (both).
// Step: 0 done, 1 again, -1, -6 (552, worth retrying), -3, -4, -5.
// Abort: -1 or a lost-connection result.
struct TransferMethod {
    int (*start)();
    int (*step)();
    int (*abort)();
};
const TransferMethod& transfer_method(int source_kind, int destination_kind);

// Network ASCII to local text: a CR directly before a LF is dropped; a CR
// that ends the input is held in `pending_cr` until the next call decides.
size_t ascii_to_local(const char* in, size_t n, char* out, bool& pending_cr);
// Local text to network ASCII: every LF becomes CR LF.
size_t local_to_ascii(const char* in, size_t n, char* out);

void report_transfer_rate(double seconds, long long size);

// The percentage a monitor shows for the figures of the context: -1 when it
// stays as it is (size known, bytes unknown).
int monitor_percentage(long long size, long long moved);

} // namespace tarvo
