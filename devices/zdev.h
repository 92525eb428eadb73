/* The six calls through which every program reaches a capture card, a DSP
 * or a mixer. The library answers them from a real back end; the test
 * simulator replaces all six when it is preloaded. */
#pragma once

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

int zdev_open(const char* path, int flags);
int zdev_close(int fd);
int zdev_ioctl(int fd, unsigned long request, void* arg);
ssize_t zdev_read(int fd, void* buf, size_t count);
void* zdev_mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset);
int zdev_munmap(void* addr, size_t length);

#ifdef __cplusplus
}
#endif
