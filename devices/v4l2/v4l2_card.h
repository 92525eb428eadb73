// The real capture back end: a Video4Linux 2 device reached through libv4l2,
// answering the Video4Linux 1 requests of v4l1.h.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace v4l2_card {

// Opens the node and keeps it only when it answers QUERYCAP as a streaming
// capture device (else -1 with ENODEV). Answers the descriptor.
int open_card(const char* path, int flags);
bool owns(int fd);
int close_card(int fd);
int request(int fd, unsigned long req, void* arg);
ssize_t read_card(int fd, void* buf, std::size_t count);
void* map_card(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset);

} // namespace v4l2_card
