// Close of standard output with a check.
#include "closeout.h"

#include "report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace install {

bool close_stdout() {
    if (std::ferror(stdout)) {
        report(0, "%s", _("write error"));
        return false;
    }
    if (std::fclose(stdout) != 0) {
        // stdout is gone now, so report without the usual flush of it.
        int saved = errno;
        std::fprintf(stderr, "%s: %s: %s\n", program_name, _("write error"), std::strerror(saved));
        return false;
    }
    return true;
}

} // namespace install
