// The line-position file: one signed 32-bit offset per screen line, read
// and written through a one-page cache of 256 entries.
#include "backpage.h"

#include "final.h"
#include "intrp.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vonk {

namespace {

constexpr int page_entries = 256;
constexpr long page_bytes = page_entries * sizeof(int32_t);

int varyfd = -1;
int32_t varybuf[page_entries];
long oldoffset = -1;
bool dirty = false;

struct CloseAtExit {
    ~CloseAtExit() {
        if (varyfd >= 0) close(varyfd);
    }
} close_at_exit;

void load_page(int line) {
    long want = static_cast<long>(line & ~(page_entries - 1)) * static_cast<long>(sizeof(int32_t));
    if (want == oldoffset) return;
    if (oldoffset >= 0 && dirty)
        (void)!pwrite(varyfd, varybuf, page_bytes, static_cast<off_t>(oldoffset));
    memset(varybuf, 0, sizeof varybuf);
    // a page never written reads as zeros (a short read leaves them)
    (void)!pread(varyfd, varybuf, page_bytes, static_cast<off_t>(want));
    oldoffset = want;
    dirty = false;
}

} // namespace

void backpage_init() {
    if (varyfd >= 0) return;
    const char* name = filexp("%y/ruvvary.%$");
    // a fresh file of our own: an existing name or a planted link is refused
    varyfd = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (varyfd < 0) {
        printf("Can't open %s\n", name);
        sig_catcher(0);
    }
    unlink(name);
    oldoffset = -1;
}

long vrdary(int line) {
    if (line < 0 || varyfd < 0) return 0;
    load_page(line);
    return varybuf[line % page_entries];
}

void vwtary(int line, long offset) {
    if (line < 0 || varyfd < 0) return;
    load_page(line);
    varybuf[line % page_entries] = static_cast<int32_t>(offset);
    dirty = true;
}

} // namespace vonk
