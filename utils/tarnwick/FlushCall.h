// The kernel's buffer-flush system call and sync, behind one interface: the
// call no longer exists (and its old i386 number names another call on
// today's kernels), so the real back end reports it as not implemented and
// the recording back end of the tests logs every call instead.
#pragma once

namespace tarnwick {

// Function 0: become the flush daemon; 1: flush dirty buffers once;
// 2N+2: store parameter N at the address arg; 2N+3: set parameter N to arg.
// Returns 0 on success, else -1 with errno set.
int flushCall(int func, long arg);

// Writes all file-system buffers to disk.
void syncAll();

} // namespace tarnwick
